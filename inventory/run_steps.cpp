/*
 * Runs the programs of the chain and turns what each leaves behind into a Step. start launches the
 * child with its answers, judge_end derives message and exit status from the way it ended, and the
 * run function then searches console output or the written file for figures and problem lines. A
 * good exit is not enough for netinv, whose listing must also hold the run summary. The check and
 * emisinv name the VMT file that netinv is told to write, so netinv comes first.
 */
#include "inventory/run_steps.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace inventory {

namespace {

// Lines shown (and recorded) as the reason of a failure; a listing can
// hold one per bad record.
constexpr std::size_t kReasonLines = 20;

// Leading blanks stay, and a blank line stays as an empty string, so callers must expect empty
// lines. A last line without a line feed counts too.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A file that cannot be opened gives an empty string, like an empty file; run_netinv then finds no
// summary and fails the step.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The problem lines of a program's file, by kind; `all` gets each line.
std::vector<ProblemCount> problems_of(const std::string& text, const ProblemKind* kinds,
                                      std::size_t count, std::vector<std::string>& all) {
  return count_problems(lines_of(text), kinds, count, &all);
}

// ", 3 problem lines in INVENT.PRT" when there are any.
std::string problem_words(const Step& step, const std::string& file) {
  const std::size_t n = problem_line_total(step.problems);
  if (n == 0) return "";
  return ", " + std::to_string(n) + (n == 1 ? " problem line in " : " problem lines in ") + file;
}

// The limit holds for the step, not for each call, so lines added first are the ones kept: 25
// lines given to a fresh step leave 20 reasons and a reasons_left_off of 5.
void add_reasons(Step& step, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (step.reasons.size() < kReasonLines)
      step.reasons.push_back(line);
    else
      ++step.reasons_left_off;
  }
}

// The console lines that are neither a prompt nor a stop text: the
// messages a program stops with.
std::vector<std::string> console_messages(const std::string& out) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(out)) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    const std::string text = line.substr(at);
    // rfind with position 0 tests for a prefix. Leading blanks are ignored in the test but kept in
    // the line that is returned.
    if (text.rfind("Please enter the", 0) == 0 || text == "Stop - Program terminated." ||
        text.rfind("Return code ", 0) == 0 || text.rfind("TVMT=", 0) == 0)
      continue;
    found.push_back(line);
  }
  return found;
}

// The last answer gets its line feed too, so each one reaches the program as a complete line.
std::string answer_text(const std::vector<std::string>& answers) {
  std::string text;
  for (const std::string& a : answers) text += a + "\n";
  return text;
}

Step start(const std::string& name, const std::string& program, std::vector<std::string> arguments,
           std::vector<std::string> answers, const RunPlan& plan) {
  Step step;
  step.name = name;
  step.program = program;
  step.arguments = std::move(arguments);
  step.answers = std::move(answers);
  // Uses the step's own copies, as the parameters have been moved from; the record thus shows what
  // the child was given.
  step.end = run_child(program, step.arguments, answer_text(step.answers), plan.dir);
  return step;
}

// Judges the way the child ended; true when it exited with status 0.
bool judge_end(Step& step) {
  const ChildEnd& end = step.end;
  // Stands for a child that could not be run or died by a signal; a nonzero status replaces it, so
  // status 3 gives 3 and signal 9 gives 1.
  step.exit_status = 1;
  if (!end.failure.empty()) {
    step.message = end.failure;
  } else if (end.signal != 0) {
    step.message = step.name + " was ended by signal " + std::to_string(end.signal) + " (" +
                   strsignal(end.signal) + ")";
  } else if (end.status != 0) {
    step.message = step.name + " ended with status " + std::to_string(end.status);
    step.exit_status = end.status;
  } else {
    step.exit_status = 0;
    return true;
  }
  // The child's error output comes first among the reasons, ahead of what the caller adds.
  add_reasons(step, lines_of(end.err));
  return false;
}

}  // namespace

Step run_netinv(const RunPlan& plan, const RunOptions& options) {
  Step step = start("netinv", plan.programs.netinv, {}, {options.cards, options.vmt}, plan);
  const bool exited_well = judge_end(step);
  // Read even after a bad end, since the lines written by then may explain it.
  const std::string listing = file_text(in_dir(plan, kListing));
  std::vector<std::string> problems;
  step.problems = problems_of(listing, kListingProblems, kListingProblemCount, problems);
  step.figures["listing_problem_lines"] = problems.size();

  // The run summary: "1  INPUT FILE READ - RECORDS READ -     700  RECORDS BYPASSED =       8".
  static const std::regex summary(
      R"(RECORDS READ -\s*(\d{1,18})\s*RECORDS\s*BYPASSED =\s*(\d{1,18}))");
  bool summed = false;
  for (const std::string& line : lines_of(listing)) {
    std::smatch m;
    if (line.find("INPUT FILE READ") == std::string::npos || !std::regex_search(line, m, summary))
      continue;
    summed = true;
    // The pattern takes at most 18 digits, which a 64-bit integer holds, so stoll does not throw.
    step.figures["records_read"] = std::stoll(m[1]);
    step.figures["records_bypassed"] = std::stoll(m[2]);
    // The line quoted above gives "700 links read, 8 bypassed", followed by the problem count if
    // there is one. A later summary line would replace the figure.
    step.figure = m[1].str() + " links read, " + m[2].str() + " bypassed";
    step.figure += problem_words(step, kListing);
  }
  if (exited_well && !summed) {
    // netinv ends every stop it makes itself with status 0: without the run
    // summary in the listing it did not get through its network.
    step.exit_status = 1;
    step.message = "netinv stopped before the run summary of its listing";
  }
  step.ok = exited_well && summed;
  if (!step.ok) {
    // The listing's problem lines come last because they can be many and would crowd the console
    // messages out of the limit.
    add_reasons(step, console_messages(step.end.out));
    add_reasons(step, problems);
  }
  return step;
}

Step run_check(const RunPlan& plan, const RunOptions& options) {
  // A name that begins with '-' would read as an option.
  const std::string file = options.vmt[0] == '-' ? "./" + options.vmt : options.vmt;
  Step step = start("check", plan.programs.vmtfile, {"check", file}, {}, plan);
  const bool exited_well = judge_end(step);
  std::string result;
  std::vector<std::string> findings;
  // The offsets 9, 10 and 8 are the prefix lengths. lines_of has cut trailing blanks, so a line
  // that matches a prefix with its blank has at least one character after it.
  for (const std::string& line : lines_of(step.end.out)) {
    std::uint64_t records = 0;
    if (line.rfind("records: ", 0) == 0 &&
        std::from_chars(line.data() + 9, line.data() + line.size(), records).ec == std::errc{}) {
      step.figures["records"] = records;
    } else if (line.rfind("end mark: ", 0) == 0) {
      // The word ends at the next colon or blank; with neither, the length is huge and substr
      // takes the rest of the line.
      const std::string word = line.substr(10, line.find_first_of(": ", 10) - 10);
      step.figures["end_mark"] = word;
    } else if (line.rfind("result: ", 0) == 0) {
      result = line.substr(8);
      step.figures["result"] = result;
      // Keeps the result out of the findings, as the failure message quotes it.
      continue;
    }
    if (line.rfind("file: ", 0) != 0 && line.rfind("file mark: present", 0) != 0)
      findings.push_back(line);
  }
  // Both must be there: operator[] would insert a null for a missing one, and get would throw on
  // it.
  if (step.figures.contains("records") && step.figures.contains("end_mark"))
    step.figure = std::to_string(step.figures["records"].get<std::uint64_t>()) +
                  " records, end mark " + step.figures["end_mark"].get<std::string>();
  step.ok = exited_well;
  if (!step.ok) {
    step.exit_status = 1;  // whatever the check's status, the run failed
    // Status 1 with a result line gets this clearer message; any other bad end keeps the one from
    // judge_end.
    if (step.end.status == 1 && !result.empty())
      step.message = "the check finds the VMT file unfit: " + result;
    add_reasons(step, findings);
  }
  return step;
}

Step run_emisinv(const RunPlan& plan, const RunOptions& options) {
  Step step = start("emisinv", plan.programs.emisinv, {}, {options.vmt, options.report}, plan);
  step.ok = judge_end(step);
  for (const std::string& line : lines_of(step.end.out)) {
    const std::size_t at = line.find("TVMT=");
    // Skips the five characters of TVMT= and the blanks after them; npos stands both for a line
    // without the mark and for one with nothing behind it.
    const std::size_t from = at == std::string::npos ? at : line.find_first_not_of(' ', at + 5);
    if (from == std::string::npos) continue;
    const std::string text = line.substr(from);
    char* stop = nullptr;
    // strtod leaves stop at the start when it reads no number: "1234.5" is recorded as a number,
    // "****" as text.
    const double value = std::strtod(text.c_str(), &stop);
    // An overflow mark of asterisks is kept as text.
    step.figures["tvmt"] =
        stop != text.c_str() ? nlohmann::ordered_json(value) : nlohmann::ordered_json(text);
    step.figure = "TVMT " + text;
  }
  std::vector<std::string> problems;
  step.problems = problems_of(file_text(in_dir(plan, options.report)), kReportProblems,
                              kReportProblemCount, problems);
  // The words begin with a comma and need a figure before them; without one the counts are still
  // in step.problems.
  if (!step.figure.empty()) step.figure += problem_words(step, options.report);
  if (!step.ok) add_reasons(step, problems);
  return step;
}

}  // namespace inventory
