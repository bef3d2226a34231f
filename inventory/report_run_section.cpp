// The top of the page, the run and its problems: all from run.json and the
// inputs' digests now.
#include <algorithm>
#include <filesystem>

#include "inventory/report_sections.h"

namespace inventory {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// Reads a member as text whatever its type: a string as it is, a number or other value as its JSON
// text (13 becomes "13"). A missing key, a null and a value that is no object all give "", so
// callers can't tell them apart. The key is tested first because operator[] on a const object
// requires it to exist.
std::string str(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return "";
  const Json& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  // With the replace handler, bytes that are not valid UTF-8 are substituted; the default handler
  // would throw and lose the whole page.
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Serves both the run record and a single step, which each keep their time under the same key. A
// missing or non-numeric time gives an empty cell, not 0 s.
std::string seconds_text(const Json& j) {
  return j.is_object() && j.contains("seconds") && j["seconds"].is_number()
             ? fixed(j["seconds"].get<double>(), 2) + " s"
             : "";
}

// Both arguments are passed through html() here, so callers hand over raw text; escaping it
// beforehand would escape it twice.
std::string row(std::string_view head, std::string_view value) {
  return "<tr><th scope=\"row\">" + html(head) + "</th><td>" + html(value) + "</td></tr>\n";
}

// Joins a step's figures as "key value" pairs in the order of the record, which ordered_json
// keeps: {"a": 12, "b": "x"} becomes "a 12, b x". The result is still raw text, for the caller to
// escape.
std::string figures_text(const Json& figures) {
  if (!figures.is_object()) return "";
  std::string s;
  for (const auto& [key, value] : figures.items()) {
    if (!s.empty()) s += ", ";
    s += key + " " +
         (value.is_string() ? value.get<std::string>()
                            : value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  return s;
}

// Shared by inputs and outputs: the caller passes one pointer and leaves the other null. Whether
// inputs is set also picks the last heading, "now" for a comparison with the files of today or
// "note" for the record's remark.
std::string files_table(const std::string& caption, const std::vector<InputState>* inputs,
                        const Json* outputs) {
  std::string s = "<table>\n<caption>" + html(caption) +
                  "</caption>\n<thead><tr><th scope=\"col\">file</th><th scope=\"col\">bytes</th>"
                  "<th scope=\"col\">SHA-256</th><th scope=\"col\">" +
                  (inputs ? "now" : "note") + "</th></tr></thead>\n<tbody>\n";
  if (inputs)
    for (const InputState& f : *inputs) {
      // The order of the tests matters: an input without a recorded digest has nothing to compare
      // with, and one that can't be read has no present state, so changed() is asked only when
      // both exist.
      const std::string now = !f.recorded   ? "not recorded"
                              : !f.now      ? "cannot be read"
                              : f.changed() ? "CHANGED since the run"
                                            : "as the run read it";
      s += "<tr><th scope=\"row\">" + html(f.name) + "</th><td class=\"n\">" +
           (f.recorded ? grouped(static_cast<long long>(f.size)) : "") +
           "</td><td class=\"hash\">" + html(f.sha256) + "</td><td>" + now + "</td></tr>\n";
    }
  // Outputs come straight from the JSON, so each member is checked: an entry without an integer
  // size gets a blank cell, and an outputs value that is no array leaves the table body empty.
  if (outputs && outputs->is_array())
    for (const Json& f : *outputs)
      s +=
          "<tr><th scope=\"row\">" + html(str(f, "name")) + "</th><td class=\"n\">" +
          (f.contains("size") && f["size"].is_number_integer() ? grouped(f["size"].get<long long>())
                                                               : "") +
          "</td><td class=\"hash\">" + html(str(f, "sha256")) + "</td><td>" + html(str(f, "note")) +
          "</td></tr>\n";
  return s + "</tbody>\n</table>\n";
}

}  // namespace

std::string top_of_page(const ReportData& d, bool with_baseline) {
  std::string s = "<header>\n<h1>Inventory run in " + html(d.dir) + "</h1>\n";
  // Three cases: no usable record, a run recorded as done, and every other result, which is shown
  // as a failure. The first must be tested before the others, since value() below throws on JSON
  // that is not an object.
  if (!d.record.is_object()) {
    s += "<p class=\"alert\">" + html(d.record_problem) + " The page shows what exists.</p>\n";
  } else if (str(d.record, "result") == "done") {
    s += "<p class=\"ok\">The run is <strong>done</strong>: every step succeeded (started " +
         html(str(d.record, "started")) + ", " + seconds_text(d.record) + ").</p>\n";
  } else {
    // Stays empty when no step failed by itself, as when the failed step is "inputs" or --strict
    // failed a run whose steps succeeded; the sentence then ends after the exit status.
    std::string why;
    for (const Json& step : d.record.value("steps", Json::array()))
      if (step.is_object() && !step.value("succeeded", true)) why = str(step, "message");
    s += "<p class=\"alert\">The run <strong>failed</strong> at <strong>" +
         html(str(d.record, "failed_step")) + "</strong> (exit status " +
         html(str(d.record, "exit_status")) + ")" + (why.empty() ? "" : ": " + html(why)) +
         ". The page shows what exists.</p>\n";
  }
  if (!d.changed.empty()) {
    s += "<div class=\"alert\" id=\"changed-inputs\"><p><strong>Inputs changed since the "
         "run</strong>: the figures below are those of the files as they are now, not of the "
         "run.</p><ul>\n";
    for (const std::string& line : d.changed) s += "<li class=\"mono\">" + html(line) + "</li>\n";
    s += "</ul></div>\n";
  }
  // These links work only while each target equals the id of its section; "run" and "problems" are
  // set by the two functions below. The baseline entry is added only on request, so that it
  // doesn't point at a section left out.
  s += "<nav aria-label=\"sections\"><ol>\n<li><a href=\"#run\">The run</a></li>\n"
       "<li><a href=\"#problems\">Problems and warnings</a></li>\n"
       "<li><a href=\"#tables\">County and state tables</a></li>\n"
       "<li><a href=\"#day\">The day</a></li>\n<li><a href=\"#links\">The links</a></li>\n"
       "<li><a href=\"#grid\">The grid</a></li>\n";
  if (with_baseline) s += "<li><a href=\"#baseline\">Against the baseline</a></li>\n";
  return s + "</ol></nav>\n</header>\n";
}

std::string run_section(const ReportData& d) {
  std::string s = "<section id=\"run\">\n<h2>The run</h2>\n";
  const Json& r = d.record;
  if (r.is_object()) {
    // The arguments are joined by single spaces without quoting, so the line is for reading: an
    // argument that holds a space can't be told from two.
    std::string command;
    for (const Json& a : r.value("command", Json::array()))
      command += (command.empty() ? "" : " ") + (a.is_string() ? a.get<std::string>() : a.dump());
    s += "<table>\n<caption>The run record (run.json)</caption>\n<tbody>\n";
    s += row("result", str(r, "result"));
    s += row("failed step", str(r, "failed_step").empty() ? "none" : str(r, "failed_step"));
    s += row("exit status", str(r, "exit_status"));
    s += row("started (UTC)", str(r, "started"));
    s += row("wall time", seconds_text(r));
    s += row("version", str(r, "tool") + " " + str(r, "version"));
    s += row("command", command);
    s += row("directory", str(r, "directory"));
    s += "</tbody>\n</table>\n";
    s += "<table>\n<caption>The steps</caption>\n<thead><tr><th scope=\"col\">step</th>"
         "<th scope=\"col\">program</th><th scope=\"col\">version</th><th scope=\"col\">status</th>"
         "<th scope=\"col\">time</th><th scope=\"col\">figures</th></tr></thead>\n<tbody>\n";
    for (const Json& step : r.value("steps", Json::array())) {
      // A step that doesn't say it succeeded is shown as FAILED. Status and signal are appended
      // when present, a null status being passed over: a failed step with status 13 reads "FAILED,
      // status 13".
      std::string status = step.value("succeeded", false) ? "succeeded" : "FAILED";
      if (step.contains("status") && !step["status"].is_null())
        status += ", status " + str(step, "status");
      if (step.contains("signal")) status += ", signal " + str(step, "signal");
      s += "<tr><th scope=\"row\">" + html(str(step, "step")) + "</th><td class=\"mono\">" +
           html(str(step, "program")) + "</td><td>" + html(str(step, "version")) + "</td><td>" +
           html(status) + "</td><td class=\"n\">" + seconds_text(step) + "</td><td>" +
           html(figures_text(step.value("figures", Json::object()))) + "</td></tr>\n";
    }
    // The run stops at the first failure, so later steps have no entry in the record. Each of the
    // three names not found gets a "not run" row: after a failed netinv, these are check and
    // emisinv.
    std::vector<std::string> ran;
    for (const Json& step : r.value("steps", Json::array())) ran.push_back(str(step, "step"));
    for (const char* name : {"netinv", "check", "emisinv"})
      if (std::find(ran.begin(), ran.end(), name) == ran.end())
        s += std::string("<tr><th scope=\"row\">") + name +
             "</th><td></td><td></td><td>not run</td><td></td><td></td></tr>\n";
    s += "</tbody>\n</table>\n";
  }
  // Printed even without a record, since the inputs' states come from the report data and not from
  // the JSON.
  s += files_table("The inputs, as the run read them and as they are now", &d.inputs, nullptr);
  if (r.is_object() && r.contains("outputs"))
    s += files_table("The outputs of the run", nullptr, &r["outputs"]);
  // What the directory holds, for a run without a record.
  if (!r.is_object()) {
    s += "<table>\n<caption>What the directory holds</caption>\n<thead><tr><th scope=\"col\">"
         "file</th><th scope=\"col\">bytes</th></tr></thead>\n<tbody>\n";
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::error_code ec;
    // If the directory can't be opened, the error code keeps the constructor from throwing and the
    // loop has nothing to visit, which leaves an empty table.
    for (const auto& e : fs::directory_iterator(d.dir, ec))
      if (e.is_regular_file(ec)) files.emplace_back(e.path().filename().string(), e.file_size(ec));
    // Directory order is unspecified; sorting by name makes the listing the same each time.
    std::sort(files.begin(), files.end());
    for (const auto& [name, size] : files)
      s += "<tr><th scope=\"row\">" + html(name) + "</th><td class=\"n\">" +
           grouped(static_cast<long long>(size)) + "</td></tr>\n";
    s += "</tbody>\n</table>\n";
  }
  return s + "</section>\n";
}

std::string problems_section(const ReportData& d) {
  std::string s = "<section id=\"problems\">\n<h2>Problems and warnings</h2>\n";
  const Json& r = d.record;
  // Set by each entry written below, not by the tables: empty problem and warning lists still
  // print their headings, and the closing sentence then says there was nothing.
  bool any = false;
  if (r.is_object() && r.contains("problems") && r["problems"].is_array()) {
    s += "<table id=\"problem-table\">\n<caption>Problems the steps listed</caption>\n<thead><tr>"
         "<th scope=\"col\">step</th><th scope=\"col\">kind</th><th scope=\"col\">count</th>"
         "<th scope=\"col\">first lines</th></tr></thead>\n<tbody>\n";
    for (const Json& p : r["problems"]) {
      std::string lines;
      // One listed line per text line, kept apart on the page by the pre element around them.
      for (const Json& l : p.value("first_lines", Json::array()))
        lines += (lines.empty() ? "" : "\n") + (l.is_string() ? l.get<std::string>() : l.dump());
      s += "<tr><th scope=\"row\">" + html(str(p, "step")) + "</th><td>" + html(str(p, "kind")) +
           "</td><td class=\"n\">" + html(str(p, "count")) + "</td><td><pre>" + html(lines) +
           "</pre></td></tr>\n";
      any = true;
    }
    s += "</tbody>\n</table>\n";
  }
  if (r.is_object() && r.contains("warnings") && r["warnings"].is_array()) {
    s += "<table id=\"warning-table\">\n<caption>Warnings</caption>\n<thead><tr><th scope=\"col\">"
         "kind</th><th scope=\"col\">details</th></tr></thead>\n<tbody>\n";
    for (const Json& w : r["warnings"]) {
      std::string details;
      // The members of a warning vary with its kind, so all but the kind, which has its own
      // column, are joined as "key value" pairs.
      if (w.is_object())
        for (const auto& [key, value] : w.items())
          if (key != "kind")
            details += (details.empty() ? "" : ", ") + key + " " +
                       (value.is_string() ? value.get<std::string>() : value.dump());
      s += "<tr><th scope=\"row\">" + html(str(w, "kind")) + "</th><td>" + html(details) +
           "</td></tr>\n";
      any = true;
    }
    s += "</tbody>\n</table>\n";
  }
  if (r.is_object())
    for (const Json& step : r.value("steps", Json::array())) {
      // Problem lines are reported for successful steps too, so this comes before the test that
      // skips them. The count must be a number above 0; a missing count or 0 writes nothing.
      const Json figures = step.value("figures", Json::object());
      if (figures.is_object() && figures.contains("listing_problem_lines") &&
          figures["listing_problem_lines"].is_number() &&
          figures["listing_problem_lines"].get<double>() > 0) {
        s += "<p>" + html(str(step, "step")) + " listed " +
             html(str(figures, "listing_problem_lines")) +
             " problem lines in INVENT.PRT (the links section tells each link's fate).</p>\n";
        any = true;
      }
      if (step.value("succeeded", true)) continue;
      std::string reasons;
      for (const Json& l : step.value("reasons", Json::array()))
        reasons += (l.is_string() ? l.get<std::string>() : l.dump()) + "\n";
      // The record may hold only part of the reasons; the number left off closes the list, so 12
      // gives "(and 12 more lines)".
      if (step.contains("reasons_left_off"))
        reasons += "(and " + str(step, "reasons_left_off") + " more lines)\n";
      s += "<h3>" + html(str(step, "step")) + " failed: " + html(str(step, "message")) + "</h3>\n";
      if (!reasons.empty()) s += "<pre class=\"reasons\">" + html(reasons) + "</pre>\n";
      any = true;
    }
  // The same lines as at the top of the page, repeated so that this section is complete by itself;
  // one changed input is enough to suppress the sentence that there is no problem.
  for (const std::string& line : d.changed) {
    s += "<p class=\"alert mono\">" + html(line) + "</p>\n";
    any = true;
  }
  if (!any) s += "<p>No problem and no warning.</p>\n";
  return s + "</section>\n";
}

}  // namespace inventory
