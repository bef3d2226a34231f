/*
 * Turns a RunRecord into JSON and places it in the run directory as run.json. record_json builds
 * the whole from helpers for inputs, outputs, steps, problems and warnings; it only reads the
 * record, which must be filled in by then. Ordered JSON keeps keys as they were inserted, so the
 * order of the assignments is the order in the file. write_record dumps that value to text and
 * takes it through open, put, finish and place, in that order.
 */
#include "inventory/run_record.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "outputs/output_file.h"
#include "project_version.h"

namespace inventory {

namespace {

void put_digest(nlohmann::ordered_json& j, const std::optional<FileDigest>& digest) {
  // No digest leaves both keys out, so a reader can tell an unread file from an empty one.
  if (!digest) return;
  j["size"] = digest->size;
  j["sha256"] = digest->sha256;
}

nlohmann::ordered_json input_json(const TakenInput& f) {
  // The double braces make an object: a list made up of pairs that start with a string is read as
  // keys and values.
  nlohmann::ordered_json j = {{"name", f.name}};
  put_digest(j, f.digest);
  // Only a changed input gets at_end: the second digest, or null when none could be taken.
  if (!f.change.empty()) {
    j["changed"] = f.change;
    nlohmann::ordered_json end = nlohmann::ordered_json::object();
    put_digest(end, f.digest_end);
    j["at_end"] = f.digest_end ? end : nlohmann::ordered_json();
  }
  return j;
}

nlohmann::ordered_json output_json(const RunFile& f) {
  nlohmann::ordered_json j = {{"name", f.name}};
  put_digest(j, f.digest);
  j["complete"] = f.complete;
  if (!f.note.empty()) j["note"] = f.note;
  return j;
}

nlohmann::ordered_json step_json(const Step& s, const std::string& version) {
  nlohmann::ordered_json j = {{"step", s.name},       {"program", s.program},
                              {"version", version},   {"arguments", s.arguments},
                              {"answers", s.answers}, {"seconds", s.end.seconds},
                              {"figures", s.figures}, {"succeeded", s.ok}};
  // A negative status means there is no exit status to report; null keeps it from being read as a
  // code.
  j["status"] = s.end.status >= 0 ? nlohmann::ordered_json(s.end.status) : nlohmann::ordered_json();
  if (s.end.signal != 0) j["signal"] = s.end.signal;
  if (!s.ok) {
    j["message"] = s.message;
    j["reasons"] = s.reasons;
    if (s.reasons_left_off > 0) j["reasons_left_off"] = s.reasons_left_off;
  }
  return j;
}

// Every step's problem lines by kind, in step order.
nlohmann::ordered_json problems_json(const std::vector<Step>& steps) {
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const Step& s : steps)
    for (const ProblemCount& p : s.problems)
      j.push_back({{"step", s.name},
                   {"kind", p.kind->token},
                   {"count", p.count},
                   {"first_lines", p.first_lines}});
  return j;
}

nlohmann::ordered_json warnings_json(const OffnetCheck& check) {
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  // When the check itself failed, its one entry gives the reason; an empty array therefore means
  // that the check was made and found nothing.
  if (!check.failure.empty()) {
    j.push_back({{"kind", "offnetwork_not_checked"}, {"reason", check.failure}});
    return j;
  }
  for (const OffnetWarning& w : check.warnings) {
    nlohmann::ordered_json one = {
        {"kind", offnet_kind_token(w.kind)}, {"county", w.county}, {"daily_vmt", w.daily_vmt}};
    if (w.kind == OffnetKind::partly_placed) one["placed_vmt"] = w.placed_vmt;
    j.push_back(one);
  }
  return j;
}

}  // namespace

std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // With a four-digit year the text has 20 characters, 21 bytes with its terminating null.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

nlohmann::ordered_json record_json(const RunRecord& r) {
  nlohmann::ordered_json j;
  j["tool"] = "inventory run";
  j["version"] = PROJECT_VERSION;
  j["started"] = r.started;
  j["command"] = r.command;
  j["directory"] = r.dir;
  j["options"] = {{"cards", r.options.cards},
                  {"vmt", r.options.vmt},
                  {"report", r.options.report},
                  {"replace", r.options.replace},
                  {"strict", r.options.strict}};
  j["inputs"] = nlohmann::ordered_json::array();
  for (const TakenInput& f : r.inputs) j["inputs"].push_back(input_json(f));
  j["steps"] = nlohmann::ordered_json::array();
  for (const Step& s : r.steps) {
    // Stays empty when the program has no entry in versions; with two entries the later one wins.
    std::string version;
    for (const auto& [program, v] : r.versions)
      if (program == s.program) version = v;
    j["steps"].push_back(step_json(s, version));
  }
  j["outputs"] = nlohmann::ordered_json::array();
  for (const RunFile& f : r.outputs) j["outputs"].push_back(output_json(f));
  j["problems"] = problems_json(r.steps);
  // The key is left out when no check was recorded, which differs from an empty list.
  if (r.offnet) j["warnings"] = warnings_json(*r.offnet);
  // A signal outranks a failed step: with both, the result is "interrupted" and failed_step still
  // names the step. is_interrupted_record in the planning looks for this very word, so the two
  // must change together.
  j["result"] = r.signal != 0 ? "interrupted" : r.failed_step.empty() ? "done" : "failed";
  j["failed_step"] =
      r.failed_step.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(r.failed_step);
  if (r.signal != 0) j["signal"] = r.signal;
  j["exit_status"] = r.exit_status;
  j["seconds"] = r.seconds;
  return j;
}

std::string write_record(const std::string& dir, const nlohmann::ordered_json& record) {
  const std::string path = (std::filesystem::path(dir) / kRunRecord).string();
  // Listing lines may hold any bytes; they are kept as U+FFFD.
  const std::string text =
      record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  // Whatever is named run.json is replaced, never written through: a link
  // of that name must not lead the record out of the run directory.
  outputs::OutputFile out;
  std::string why;
  if (!out.open(path, why, outputs::Entry::replace)) return path + ": " + why;
  out.put(text);
  // Only text that finish has accepted goes on to place, which gives it the name run.json.
  if (!out.finish(why, true)) return path + ": " + why;
  if (!out.place(why)) return std::string(kRunRecord) + ": " + why;
  return "";
}

}  // namespace inventory
