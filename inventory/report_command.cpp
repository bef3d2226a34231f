// inventory report: one self-contained HTML page of a finished run, its
// figures computed again by the programs' own code, optionally against a
// baseline run of the same region.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "inventory/commands.h"
#include "inventory/program_ends.h"
#include "inventory/report_baseline.h"
#include "inventory/report_data.h"
#include "inventory/report_options.h"
#include "inventory/report_sections.h"
#include "outputs/output_file.h"

namespace inventory {

namespace {

namespace fs = std::filesystem;

int fail(const std::string& why) {
  std::fprintf(stderr, "inventory report: %s\n", why.c_str());
  return 1;
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "inventory report: %s\n", why.c_str());
  return 2;
}

// The page of the run o.dir to o.page; `quiet`: no line on standard output.
int make_page(const ReportOptions& o, bool quiet) {
  std::error_code ec;
  if (!fs::is_directory(o.dir, ec)) return refuse("no directory " + o.dir);
  if (!o.baseline.empty() && !fs::is_directory(o.baseline, ec))
    return refuse("no baseline directory " + o.baseline);
  const std::string dir = fs::absolute(o.dir, ec).lexically_normal().string();
  const std::string page = fs::absolute(o.page, ec).string();
  const std::string baseline_dir =
      o.baseline.empty() ? "" : fs::absolute(o.baseline, ec).lexically_normal().string();

  auto data = std::make_unique<ReportData>();
  read_run(dir, *data);
  // The page must not take the place of a file of the run.
  std::vector<std::string> files{data->vmt, data->report, "INVENT.PRT", "run.json"};
  for (const InputState& s : data->inputs) files.push_back(s.name);
  for (const std::string& name : files)
    if (outputs::identity_of(page) == outputs::identity_of(dir + "/" + name))
      return refuse(o.page + " is a file of the run (" + name + "); it would be overwritten");
  for (const std::string& line : data->changed)
    std::fprintf(stderr, "inventory report: %s\n", line.c_str());

  PictureDir pictures;
  // netinv's files are the fixed names it looks up in its working directory.
  if (::chdir(dir.c_str()) != 0) return fail(dir + ": " + std::strerror(errno));
  // A file the passes cannot read ends them as it ends the programs (their
  // report on standard error); the page then says so and is written.
  if (with_program_ends_returned([&] { return gather_links(*data, pictures), 0; }) != 0) {
    data->links = nullptr;
    data->links_note =
        "netinv's link pass ended early on the files as they are now (see its "
        "report on standard error).";
  }
  if (with_program_ends_returned([&] { return gather_emissions(*data, pictures), 0; }) != 0) {
    data->have_emissions = false;
    data->emissions_note =
        "emisinv's VMT pass ended early on the files as they are now (see its "
        "report on standard error).";
  }
  auto baseline = std::make_unique<Baseline>();
  if (!baseline_dir.empty()) gather_baseline(baseline_dir, *data, pictures, *baseline);

  std::string body = top_of_page(*data, !baseline_dir.empty());
  body += "<main>\n";
  body += run_section(*data);
  body += problems_section(*data);
  body += tables_section(*data);
  body += day_section(*data);
  body += links_section(*data);
  body += grid_section(*data);
  if (!baseline_dir.empty()) body += baseline_section(*data, *baseline);
  body += "</main>\n";
  const std::string text = page_html("Inventory run: " + dir, body);

  outputs::OutputFile out;
  std::string why;
  if (!out.open(page, why)) return fail(page + ": cannot create: " + why);
  out.put(text);
  if (!out.finish(why) || !out.place(why)) return fail(page + ": " + why);
  if (!quiet) std::printf("%s: the page of the run in %s\n", o.page.c_str(), dir.c_str());
  return 0;
}

}  // namespace

int report_command(Args args) {
  ReportOptions o;
  if (const int parsed = parse_report_options(args, o); parsed != 0) return parsed < 0 ? 0 : parsed;
  return make_page(o, false);
}

int write_report_page(const std::string& dir) {
  ReportOptions o;
  o.dir = dir;
  o.page = (std::filesystem::path(dir) / kRunPage).string();
  return make_page(o, true) == 0 ? 0 : 1;
}

}  // namespace inventory
