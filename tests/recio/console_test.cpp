/*
 * Runs the RECIO_PROBE program as a child with a list of verbs, feeds it input, and compares the
 * exact bytes and, in most tests, the exit status that come back. The verbs share one child, so
 * what a later one shows depends on whether an earlier one left the output line open. A stop puts
 * a line end before its text and another after it when a line is open, and neither when none is.
 * Runs that pass true as the last argument act as a terminal, where a read also ends the open
 * line.
 */
#include <gtest/gtest.h>

#include <string>

#include "child.h"

namespace recio {
namespace {

using test_support::run_child;

const std::string kStop = "Stop - Program terminated.\r\n";

struct ControlCase {
  const char* record;     // the layout's one literal
  const char* from_none;  // bytes shown when no line is open
  const char* from_open;  // bytes shown after "&A" left its line open
};

// The first character of a non-empty record is its carriage control and is not shown. "0X" gives
// one line end when no line is open and two after an open one: the first ends that line, the
// second makes the empty line. "1" and "+" give the same bytes either way.
const ControlCase kControls[] = {
    {"&X", "X", "\r\nX"},         {" X", "X", "\r\nX"},
    {"0X", "\r\nX", "\r\n\r\nX"}, {"1X", "\r\n\f\b \rX", "\r\n\f\b \rX"},
    {"+X", "\rX", "\rX"},         {"", "", "\r\n"},
};

TEST(Console, CarriageControlBytes) {
  for (const ControlCase& c : kControls) {
    const std::string say = std::string("say:'") + c.record + "'";
    // The empty record shows nothing here yet counts as an open line, so the stop text still has a
    // line end before and after it.
    const auto first = run_child(RECIO_PROBE, {say, "stop"}, "");
    EXPECT_EQ(first.out, std::string(c.from_none) + "\r\n" + kStop + "\r\n") << c.record;
    const auto after = run_child(RECIO_PROBE, {"say:'&A'", say, "stop"}, "");
    EXPECT_EQ(after.out, "A" + std::string(c.from_open) + "\r\n" + kStop + "\r\n") << c.record;
    EXPECT_EQ(after.status, 0);
  }
}

TEST(Console, CarriageControlBytesOnATerminal) {
  // On a terminal a reply ends the open line, so the record after it is
  // shown as from no open line.
  for (const ControlCase& c : kControls) {
    const std::string say = std::string("say:'") + c.record + "'";
    const auto after_reply =
        run_child(RECIO_PROBE, {"say:'&A'", "ask", say, "stop"}, "r\n", ".", true);
    // The line end after "A" comes with the reply, so "0X" adds one more here but two in the run
    // below, which has no read.
    EXPECT_EQ(after_reply.out, "A\r\n" + std::string(c.from_none) + "\r\n" + kStop + "\r\n")
        << c.record;
    const auto open = run_child(RECIO_PROBE, {"say:'&A'", say, "stop"}, "", ".", true);
    EXPECT_EQ(open.out, "A" + std::string(c.from_open) + "\r\n" + kStop + "\r\n") << c.record;
  }
}

// The two literals join on one line. The closing slash starts an empty record, which ends that
// line and leaves the next one open; this is the line end in kShown.
const char* kPrompt = "say:'&Please enter the filename of the TRANPLAN',' control cards:',/";
const char* kShown = "Please enter the filename of the TRANPLAN control cards:\r\n";

TEST(Console, RedirectedReadsLeaveTheOutputLineOpen) {
  const auto r = run_child(RECIO_PROBE, {kPrompt, "ask", "stop"}, "  data.txt\n");
  EXPECT_EQ(r.out, std::string(kShown) + "\r\n" + kStop + "\r\n");
  EXPECT_EQ(r.err, "reply=[  data.txt                  ]\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Console, TerminalReadsEndAndClearTheSharedLine) {
  const auto r = run_child(RECIO_PROBE, {kPrompt, "ask", "stop"}, "data.txt\n", ".", true);
  // The line end after kShown comes with the reply. No line is open by then, so no empty line
  // follows the stop text, unlike in the redirected run.
  EXPECT_EQ(r.out, std::string(kShown) + "\r\n" + kStop);
  EXPECT_EQ(r.err, "reply=[data.txt                    ]\n");
  // After a read no line is open: a "1" record still clears the screen first.
  const auto page =
      run_child(RECIO_PROBE, {"say:'&Q'", "ask", "say:'1P'", "say:'0Z'", "stop"}, "x\n", ".", true);
  EXPECT_EQ(page.out, "Q\r\n\r\n\f\b \rP\r\n\r\nZ\r\n" + kStop + "\r\n");
}

TEST(Console, EndOfInputAndTheEndOfTextMark) {
  // The mark ends the input even after text: "abc" is not taken as a reply, and the verb after the
  // read is not reached.
  for (const char* input : {"", "\x1A\n", "abc\x1A\n"}) {
    const auto r = run_child(RECIO_PROBE, {"say:'&Name:'", "ask-or-stop", "say:' never'"}, input);
    EXPECT_EQ(r.out, "Name:\r\n" + kStop + "\r\n") << input;
    EXPECT_EQ(r.status, 0);
  }
  // A last reply without its line end is still a reply.
  const auto r = run_child(RECIO_PROBE, {"ask", "ask", "stop"}, "last");
  EXPECT_EQ(r.err, "reply=[last                        ]\nreply=EOF\n");
}

TEST(Console, ReplyLengthLimitOnlyOnATerminal) {
  const std::string longer(131, 'n');
  const auto typed = run_child(RECIO_PROBE, {"ask", "stop"}, longer + "\n", ".", true);
  EXPECT_EQ(typed.status, 1);
  EXPECT_EQ(
      typed.err,
      "\r\nrun-time error F6501: READ(CON)\r\n- console reply is longer than 130 characters\r\n");
  const auto piped = run_child(RECIO_PROBE, {"ask", "stop"}, std::string(5000, 'n') + "\n");
  EXPECT_EQ(piped.status, 0);
  const auto fits =
      run_child(RECIO_PROBE, {"ask", "stop"}, std::string(130, 'n') + "\n", ".", true);
  EXPECT_EQ(fits.status, 0);
}

TEST(Console, StopTextsAndExitStatuses) {
  // A code is both shown in the text and used as the exit status; "stop" and "stop-failed" differ
  // in the status alone.
  const struct {
    const char* verb;
    std::string out;
    int status;
  } cases[] = {
      {"stop", kStop, 0},
      {"stop-failed", kStop, 1},
      {"code:13", "Return code 13\r\n", 13},
      {"code:33", "Return code 33\r\n", 33},
  };
  for (const auto& c : cases) {
    const auto r = run_child(RECIO_PROBE, {c.verb}, "");
    EXPECT_EQ(r.out, c.out) << c.verb;
    EXPECT_EQ(r.status, c.status) << c.verb;
  }
  // After a message that left its line open: the message, the stop text on
  // the next line, one empty line.
  const auto r =
      run_child(RECIO_PROBE, {"say:' Output File Already Exists -- Must Abort'", "code:33"}, "");
  EXPECT_EQ(r.out, "Output File Already Exists -- Must Abort\r\nReturn code 33\r\n\r\n");
}

TEST(Console, StepBackOnTheConsoleIsFatal) {
  const auto r = run_child(RECIO_PROBE, {"backspace-console"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6502: BACKSPACE(CON)\r\n- the console cannot step back\r\n");
}

}  // namespace
}  // namespace recio
