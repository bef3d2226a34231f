// vmtfile's command line end to end: the help byte for byte, each misuse
// in its own words, and the one-line errors of the files it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch.h"
#include "test_records.h"
#include "text_split.h"

namespace {

using test_support::Scratch;
using vmtfile_test::split;
using vmtfile_test::vmt_file;

// VMTFILE_BIN must be supplied by the build as a string naming the built program. The tests run
// that program itself and judge it by its exit status, its two output streams and the files it
// leaves in a scratch directory.
const std::string kVmtfile = VMTFILE_BIN;

// Splits on runs of whitespace and knows no quoting, so it cannot make an empty argument or one
// that holds a space; tests that need those pass a vector instead. An empty line gives no
// arguments at all, which is how the "no command" row is run.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Status 1 stands for trouble with a file and 2 for misuse, except under diff, where a file error
// is 2 as well because 1 already means that the files differ. So a missing second file gives 2 for
// "diff good.vmt missing.vmt" but 1 for "map --diff good.vmt missing.vmt".
TEST(Errors, OneLineNamingTheFileAndAStatus) {
  struct Case {
    const char* args;
    int status;
    // Matched as a substring of the first error line, so a row may give only the part that
    // matters, such as "--hour" alone.
    const char* names;  // the text the message must hold
  };
  const Case cases[] = {
      {"csv missing.vmt", 1, "missing.vmt"},
      {"check missing.vmt", 1, "missing.vmt"},
      {"summary missing.vmt", 1, "missing.vmt"},
      {"map missing.vmt -o m.svg", 1, "missing.vmt"},
      {"csv text.vmt", 1, "text.vmt: not a VMT record file"},
      {"summary corrupt.vmt", 1, "corrupt.vmt: corrupt record 2"},
      {"map corrupt.vmt -o m.svg", 1, "corrupt.vmt: corrupt record 2"},
      {"csv short.vmt", 1, "short.vmt: record 1 at byte 1 holds 10 bytes"},
      {"csv good.vmt -o nodir/out.csv", 1, "nodir/out.csv: cannot create"},
      {"map good.vmt -o nodir/m.svg", 1, "nodir/m.svg: cannot create"},
      {"csv good.vmt -o /dev/full", 1, "/dev/full: cannot write"},
      {"csv good.vmt -o good.vmt", 1, "good.vmt: is the input file"},
      {"summary good.vmt -o ./good.vmt", 1, "./good.vmt: is the input file"},
      {"diff good.vmt good.vmt -o good.vmt", 2, "good.vmt: is the input file"},
      {"diff good.vmt missing.vmt", 2, "missing.vmt: cannot open"},
      {"diff good.vmt corrupt.vmt", 2, "corrupt.vmt: corrupt record 2"},
      {"diff good.vmt", 2, "diff needs two FILEs"},
      {"diff good.vmt good.vmt good.vmt", 2, "too many FILEs"},
      {"diff good.vmt good.vmt --format json", 2, "--format needs text or csv"},
      {"map --diff good.vmt -o m.svg", 2, "map needs two FILEs"},
      {"map --diff good.vmt missing.vmt -o m.svg", 1, "missing.vmt: cannot open"},
      {"map good.vmt -o m.png", 2, "must end in .svg"},
      {"map good.vmt -o svg", 2, "must end in .svg"},
      {"map good.vmt -o m.svg --scale cubic", 2, "--scale needs linear, log or quantile"},
      {"map good.vmt -o m.svg --extent some", 2, "--extent needs full or data"},
      {"summary good.vmt --format xml", 2, "--format needs text, csv or json"},
      {"check good.vmt --format csv", 2, "--format needs text or json"},
      {"csv good.vmt --format json", 2, "unknown option '--format'"},
      {"csv .", 1, ".: cannot read"},
      {"", 2, "no command"},
      {"frobnicate good.vmt", 2, "unknown command"},
      {"csv", 2, "csv needs a FILE"},
      {"map good.vmt", 2, "map needs -o"},
      {"map good.vmt -o m.svg --hour 25", 2, "--hour needs an hour from 1 to 24"},
      {"map good.vmt -o m.svg --hour 3x", 2, "--hour"},
      {"map good.vmt -o m.svg --what noise", 2, "--what needs vmt or speed"},
      {"check good.vmt -o x", 2, "unknown option '-o'"},
      {"csv good.vmt other.vmt", 2, "only one FILE"},
  };
  const std::string good = vmt_file({{1917, 7225, 123456, 2346, 8}, {101, 1111, 1, 400, 1}});
  std::string corrupt = good;
  // One opening byte and 14 bytes for each record (12 of data between two framing bytes) put
  // record 1 at bytes 1 to 14, so byte 15 is the leading framing byte of record 2. Overwriting it
  // leaves record 1 readable, which is why the message must say record 2.
  corrupt[15] = '\xF0';
  for (const Case& c : cases) {
    // A new directory for each case keeps an output left by one command from hiding or causing a
    // failure in the next.
    Scratch s;
    s.write("good.vmt", good);
    s.write("text.vmt", "hello\n");
    s.write("corrupt.vmt", corrupt);
    // The framing is sound but holds 10 bytes of data where a record needs 12, so this reaches the
    // length check and not the corrupt-record error.
    s.write("short.vmt", "\x4B" + vmtfile_test::framed(std::string(10, '\x01')) + "\x82");
    const auto r = s.run(kVmtfile, words(c.args));
    EXPECT_EQ(r.status, c.status) << c.args;
    const auto lines = split(r.err, '\n');
    // An ASSERT, since lines[0] below would be undefined on an empty vector; it ends the whole
    // test, so later rows are not run.
    ASSERT_FALSE(lines.empty()) << c.args;
    EXPECT_NE(lines[0].find(c.names), std::string::npos) << c.args << ": " << r.err;
    // The count is 1 although the message ends in a newline: split gives no empty piece after the
    // last separator.
    EXPECT_EQ(lines.size(), 1u) << c.args << ": " << r.err;
    // Matters most for the rows whose -o names the input. "./good.vmt" is there because comparing
    // the two names as text would miss that they are one file.
    EXPECT_EQ(s.read("good.vmt"), good) << "the input is never changed";
    // Holds also for rows where m.svg is a valid output name and the input is at fault: a failed
    // map leaves no partial picture behind.
    EXPECT_FALSE(s.exists("m.svg")) << c.args;
  }
}

// On Linux /dev/full opens normally and fails each write with "no space left", so the run gets
// past creating its output and fails while writing. Clearing away a half-written output must then
// spare anything that is not a regular file.
TEST(Errors, FailedWriteNeverRemovesADevice) {
  Scratch s;
  s.write("good.vmt", vmt_file({{1917, 7225, 123456, 2346, 8}}));
  EXPECT_EQ(s.run(kVmtfile, {"csv", "good.vmt", "-o", "/dev/full"}).status, 1);
  // False if the device was deleted, and also if a regular file took its place.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(Help, ExplainsEveryCommand) {
  Scratch s;
  for (const char* args : {"--help", "-h", "help", "map --help"}) {
    const auto r = s.run(kVmtfile, words(args));
    EXPECT_EQ(r.status, 0) << args;
    // Looks for single phrases, so a failure names the one that is gone, where the byte-for-byte
    // test can only show that the texts differ.
    for (const char* word :
         {"vmtfile csv FILE", "vmtfile check FILE [--format text|json]",
          "vmtfile summary FILE [-o OUT] [--format text|csv|json]", "vmtfile map FILE -o OUT.svg",
          "--hour H", "--what vmt|speed", "--scale linear|log|quantile", "--extent full|data",
          "vmtfile map --diff A B -o OUT.svg", "vmtfile diff A B [-o OUT] [--format text|csv]",
          "Average speed is the VMT of the records with a", "Exit status"})
      EXPECT_NE(r.out.find(word), std::string::npos) << args << ": " << word;
  }
}

// The help, byte for byte, however it is asked for and wherever it stands
// before a fault; a fault before it is reported instead.
TEST(Help, TheSameTextEveryWay) {
  // Binary mode keeps line ends as they are stored, as the comparison is by bytes.
  std::ifstream in(std::string(HELP_DIR) + "/vmtfile.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string help = text.str();
  // A help file that cannot be opened also reads as empty, so this stops the test before it
  // compares against nothing.
  ASSERT_FALSE(help.empty());
  Scratch s;
  // In the map row --help comes before "--hour 99", so the bad hour is never reported. In the last
  // row -o takes "-h" as its file name, and it is --help that asks for the text.
  for (const char* args :
       {"--help", "-h", "help", "help csv --frobnicate", "--help frobnicate", "csv --help",
        "check -h", "summary a.vmt --format csv --help",
        "map --diff -o m.svg --hour 3 --help --hour 99", "diff a b -h c", "csv -o -h --help"}) {
    const auto r = s.run(kVmtfile, words(args));
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.err, "") << args;
    EXPECT_EQ(r.out, help) << args;
  }
  // The directory is shared by all the runs above, so one check shows that none of them created an
  // output, be it m.svg or a file named "-h".
  EXPECT_TRUE(s.files().empty());
}

// The whole line of each misuse, status 2: the first fault in the order
// given; the forms vmtfile does not take (--name=value, -oVALUE, --) are
// unknown options; a value is taken whatever it looks like.
TEST(Errors, EachMisuseInItsOwnWords) {
  struct Case {
    // A vector and not a line to split, so that {} (no argument) and {""} (one empty argument)
    // stay distinct; they have different messages.
    std::vector<std::string> args;
    const char* problem;
  };
  // Arguments are judged from left to right, and what is missing only at the end. "csv a b c
  // --frobnicate" fails at c, the third FILE, while "csv a b" is refused once all is read. "map
  // a.vmt --hour 99 --frobnicate" reports the hour, though -o is missing too.
  const Case cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"-o"}, "unknown command '-o'"},
      {{"--version=1"}, "unknown command '--version=1'"},
      {{""}, "unknown command ''"},
      {{"csv"}, "csv needs a FILE"},
      {{"csv", ""}, "a FILE may not be an empty name"},
      {{"csv", "a.vmt", "-o"}, "-o needs a file name"},
      {{"csv", "a.vmt", "-o", ""}, "-o needs a file name"},
      {{"csv", "a.vmt", "-oout.csv"}, "unknown option '-oout.csv' for csv"},
      {{"csv", "a.vmt", "--"}, "unknown option '--' for csv"},
      {{"csv", "-5"}, "unknown option '-5' for csv"},
      {{"csv", "a.vmt", "--hour", "8"}, "unknown option '--hour' for csv"},
      {{"csv", "a", "b"}, "only one FILE may be given"},
      {{"csv", "a", "b", "c", "--frobnicate"}, "too many FILEs"},
      {{"csv", "a", "--frobnicate", "b", "c"}, "unknown option '--frobnicate' for csv"},
      {{"check", "a.vmt", "--format=json"}, "unknown option '--format=json' for check"},
      {{"check", "a.vmt", "--format"}, "--format needs text or json"},
      {{"summary", "a.vmt", "--format", "json", "--format", "xml"},
       "--format needs text, csv or json"},
      {{"diff", "a.vmt"}, "diff needs two FILEs, A and B"},
      {{"diff", "a", "b", "--diff"}, "unknown option '--diff' for diff"},
      {{"map", "a.vmt"}, "map needs -o OUT.svg"},
      {{"map", "--diff", "a.vmt", "-o", "m.svg"}, "map needs two FILEs, A and B"},
      {{"map", "a.vmt", "-o", "m.png"},
       "map writes SVG: the name after -o must end in .svg, not 'm.png'"},
      {{"map", "a.vmt", "-o", "--help"},
       "map writes SVG: the name after -o must end in .svg, not '--help'"},
      {{"map", "a.vmt", "-o", "m.svg", "--hour", "0"}, "--hour needs an hour from 1 to 24"},
      {{"map", "a.vmt", "-o", "m.svg", "--hour", "+8"}, "--hour needs an hour from 1 to 24"},
      {{"map", "a.vmt", "-o", "m.svg", "--hour"}, "--hour needs an hour from 1 to 24"},
      {{"map", "a.vmt", "--hour", "99", "--frobnicate"}, "--hour needs an hour from 1 to 24"},
      {{"map", "a.vmt", "--frobnicate", "--hour", "99"}, "unknown option '--frobnicate' for map"},
      {{"map", "a.vmt", "-o", "m.svg", "--what", "VMT"}, "--what needs vmt or speed"},
      {{"map", "a.vmt", "-o", "m.svg", "--scale"}, "--scale needs linear, log or quantile"},
      {{"map", "a.vmt", "-o", "m.svg", "--extent", ""}, "--extent needs full or data"},
      {{"check", "a.vmt", "--region", ""}, "--region needs a file name"},
      {{"summary", "a.vmt", "--region"}, "--region needs a file name"},
      {{"csv", "a.vmt", "--region", "REGION"}, "unknown option '--region' for csv"},
  };
  for (const Case& c : cases) {
    Scratch s;
    const auto r = s.run(kVmtfile, c.args);
    // Calling back() on an empty vector is undefined, and the first row has no arguments.
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    // Compares the whole of the error stream, so a second message or a missing newline fails too.
    EXPECT_EQ(r.err,
              "vmtfile: " + std::string(c.problem) + " (vmtfile --help explains the commands)\n")
        << what;
    // The inputs the rows name are never created here, so a run that opened its files before
    // checking its arguments would report a file error above; an output made too early shows up
    // here.
    EXPECT_TRUE(s.files().empty()) << what;
  }
}

}  // namespace
