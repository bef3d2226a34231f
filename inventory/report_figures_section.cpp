// The county and state tables, emisinv's sums formatted by the report's own
// edits, and the day by hour and class from the same pass's record figures.
#include <array>

#include "emisinv/region.h"
#include "emisinv/reports.h"
#include "inventory/report_charts.h"
#include "inventory/report_sections.h"
#include "recio/recio.h"

namespace inventory {

namespace {

// Takes the one record a field layout writes.
class FieldChannel final : public recio::TextChannel {
 public:
  // The channel serves writing alone, so a read through it finds the end of file at once.
  recio::Status next_record(std::string_view&) override { return recio::Status::end_of_file; }
  // The record is copied because the view may not outlive this call; a second record would replace
  // the first, so a layout used here must write just one.
  void put_record(std::string_view record) override { text_ = record; }
  std::string_view name() const override { return "a field of the report page"; }
  // A fixed-width edit pads on the left, as F10.1 writes 12.3 behind six blanks, and the page
  // wants the bare figure.
  std::string take() { return trimmed(text_); }

 private:
  std::string text_;
};

// The edits of the report's VMT and pollutant rows, one field each.
const recio::RecordLayout kThousands("-3P,F10.1");
const recio::RecordLayout kSpeed("F7.1");
const recio::RecordLayout kKg("F10.1");

// A fresh channel for each call keeps text from one field out of the next. T is deduced, so a
// float reaches recio::write as a float and is not widened to double first.
template <class T>
std::string field(const recio::RecordLayout& layout, T value) {
  FieldChannel channel;
  recio::write(channel, layout, value);
  return channel.take();
}

// The text goes in unescaped, so callers pass formatted numbers, not names or notes.
std::string cell(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }

// The rows of the region's `count` codes, then the total row (the last).
template <std::size_t Rows, std::size_t Slots, std::size_t Pollutants>
std::string summary_table(const char* id, const char* caption, const char* what,
                          const region::Label* labels, int count, const double (&vmt)[Rows][Slots],
                          const double (&hours)[Rows][Slots],
                          const double (&kg)[Rows][Pollutants]) {
  // The array bounds are template parameters, so one body serves both the county and the state
  // arrays and finds the total row from their size. Codes, slots and pollutants are read from
  // index 1; index 0 is not shown.
  std::string s = std::string("<table id=\"") + id + "\">\n<caption>" + caption +
                  "</caption>\n<thead>\n<tr><th scope=\"col\" rowspan=\"2\">" + what + "</th>";
  for (const char* c : {"Freeway", "Arterial", "Local", "Total"})
    s += std::string("<th scope=\"colgroup\" colspan=\"2\">") + c + "</th>";
  s += "<th scope=\"colgroup\" colspan=\"3\">Daily kilograms</th></tr>\n<tr>";
  // Four pairs of headings answer the four groups above them and the slots 1 to
  // emisinv::kTotalSlot below; the three have to change together or the columns shift.
  for (int c = 0; c < 4; ++c)
    s += "<th scope=\"col\">VMT (000)</th><th scope=\"col\">speed (mph)</th>";
  s += "<th scope=\"col\">CO</th><th scope=\"col\">NMHC</th><th scope=\"col\">NOX</th></tr>\n"
       "</thead>\n<tbody>\n";
  // The total sits in the last row of the array, not right after the last code in use. With Rows =
  // 11 and count = 3, rows 1, 2, 3 and 10 are printed and 4 to 9 are skipped.
  constexpr int total = static_cast<int>(Rows) - 1;
  for (int k = 1; k <= total; ++k) {
    if (k > count && k < total) continue;
    // The total row takes its label from emisinv and does not index labels there. The count must
    // stay below the total row's index, or the last code would appear under the total's label.
    const std::string_view label = k == total ? emisinv::kTotalLabel : region::view(labels[k]);
    s += std::string(k == total ? "<tr class=\"total\">" : "<tr>") + "<th scope=\"row\">" +
         html(trimmed(label)) + "</th>";
    // The speed of the total slot comes from its own VMT and hours, not from averaging the class
    // speeds: 60 miles in 1 hour and 60 in 2 hours give 120 / 3 = 40 mph, not 45.
    for (int c = 1; c <= emisinv::kTotalSlot; ++c)
      s += cell(field(kThousands, vmt[k][c])) +
           cell(field(kSpeed, emisinv::average_speed(vmt[k][c], hours[k][c])));
    for (int p = 1; p <= 3; ++p) s += cell(field(kKg, kg[k][p]));
    s += "</tr>\n";
  }
  return s + "</tbody>\n</table>\n";
}

// Slot 0 holds all classes together here, while the arrays of emisinv::Sums keep their total in
// the last slot, so indexes cannot be carried from one to the other.
constexpr const char* kClassName[kClasses + 1] = {"all classes", "freeway", "arterial", "local"};
// Indexed by Quantity, so the order must follow that enumeration.
constexpr const char* kUnit[kQuantities] = {"vehicle-miles", "vehicle-hours", "kg", "kg", "kg"};

std::string hour_chart(const ReportData& d, Quantity q) {
  HourChart c;
  c.id = std::string("chart-") + kQuantityName[q];
  c.title = std::string(kQuantityName[q]) + " by hour and functional class";
  c.unit = kUnit[q];
  // The search starts at hour 1 because row 0 of the hourly figures is no hour. The comparison is
  // strict, so the earliest of equal hours wins and a day of zeros reports hour 1.
  int peak = 1;
  double day = 0.0;
  for (int h = 1; h <= kHours; ++h) {
    day += d.hourly[h][kTotalSlot][q];
    if (d.hourly[h][kTotalSlot][q] > d.hourly[peak][kTotalSlot][q]) peak = h;
  }
  // Starting at slot 1 leaves out the sum of all classes, which appears just in the description's
  // total and peak.
  for (int slot = 1; slot <= kClasses; ++slot) {
    ChartSeries series;
    series.name = kClassName[slot];
    for (int h = 1; h <= kHours; ++h) series.value[h] = d.hourly[h][slot][q];
    c.series.push_back(series);
  }
  c.description = "Lines of " + std::string(kQuantityName[q]) +
                  " for each hour 1 to 24, one per functional class (freeway, arterial, local); "
                  "the day's total is " +
                  fixed(day, 1) + " " + kUnit[q] + ", the most in hour " + std::to_string(peak) +
                  " (" + fixed(d.hourly[peak][kTotalSlot][q], 1) + " " + kUnit[q] +
                  "). The table below gives every figure.";
  return "<figure>\n" + hour_chart_svg(c) + "\n<figcaption>" + html(c.title) + " (" + c.unit +
         ")</figcaption>\n</figure>\n";
}

}  // namespace

// Strips blanks at both ends but no tabs or other white space: "  12.3 " has from = 2 and to = 5,
// which gives the four characters "12.3".
std::string trimmed(std::string_view padded) {
  const std::size_t from = padded.find_first_not_of(' ');
  // An all-blank text must leave here, since substr throws when its start is past the end.
  if (from == std::string_view::npos) return "";
  const std::size_t to = padded.find_last_not_of(' ');
  return std::string(padded.substr(from, to - from + 1));
}

// The -3P scale divides by a thousand while writing, so the caller passes plain vehicle-miles:
// 12345.6 comes out as 12.3.
std::string report_thousands(double vmt) { return field(kThousands, vmt); }
std::string report_speed(float mph) { return field(kSpeed, mph); }
std::string report_kg(double kg) { return field(kKg, kg); }

std::string tables_section(const ReportData& d) {
  std::string s = "<section id=\"tables\">\n<h2>County and state tables</h2>\n";
  // Without the emissions the sums are still zero and would read as real results, so the note
  // replaces the tables. This return closes the section itself to keep the page well formed.
  if (!d.have_emissions)
    return s + "<p class=\"note\">" + html(d.emissions_note) + "</p>\n</section>\n";
  s += "<p>VMT in thousands of vehicle-miles, average speed (VMT over vehicle-hours) in miles per "
       "hour and daily kilograms, as " +
       html(d.report) +
       " prints them: emisinv's VMT pass run again on the run's VMT file and factor files, which "
       "counts " +
       counted_travel(d.region, " without ") + ", so the other rows print .0.</p>\n";
  const emisinv::Sums& m = d.sums;
  const region::Region& r = d.region;
  // The labels and the count come from the run's region, the figures from the pass, and both are
  // indexed by the same codes.
  s += summary_table("county-table", "By county", "County", r.county_label, r.counties,
                     m.county_vmt, m.county_hours, m.county_kg);
  s += summary_table("state-table", "By state", "State", r.state_label, r.states, m.state_vmt,
                     m.state_hours, m.state_kg);
  return s + "</section>\n";
}

std::string day_section(const ReportData& d) {
  std::string s = "<section id=\"day\">\n<h2>The day</h2>\n";
  if (!d.have_emissions)
    return s + "<p class=\"note\">" + html(d.emissions_note) + "</p>\n</section>\n";
  s += "<p>Each hour's VMT and kilograms of each pollutant by functional class: emisinv's record "
       "figures (seasonal VMT, vehicle-hours, kilograms) added by hour, the sums of the grid "
       "file.</p>\n";
  s += "<div class=\"charts\">\n";
  // Vehicle-hours get no chart; the table below is where they appear.
  for (const Quantity q : {kVmt, kCo, kNmhc, kNox}) s += hour_chart(d, q);
  s += "</div>\n";
  s += "<table id=\"hour-table\">\n<caption>By hour of the day</caption>\n<thead>\n<tr>"
       "<th scope=\"col\" rowspan=\"2\">hour</th><th scope=\"colgroup\" colspan=\"4\">VMT "
       "(vehicle-miles)</th><th scope=\"col\" rowspan=\"2\">vehicle-hours</th>"
       "<th scope=\"colgroup\" colspan=\"3\">kilograms</th></tr>\n<tr>";
  for (int slot : {1, 2, 3, 0}) s += std::string("<th scope=\"col\">") + kClassName[slot] + "</th>";
  s += "<th scope=\"col\">CO</th><th scope=\"col\">NMHC</th><th scope=\"col\">NOX</th></tr>\n"
       "</thead>\n<tbody>\n";
  // Gathers the day while the hours are printed. It adds unrounded figures, so two hours of 0.04
  // print as 0.0 each but as 0.1 together.
  double day[kClasses + 1][kQuantities] = {};
  // One turn more than there are hours: the last one prints the totals, which are complete by
  // then.
  for (int h = 1; h <= kHours + 1; ++h) {
    const bool total = h > kHours;
    // A reference to either array, without a copy. The condition also keeps hourly[kHours + 1],
    // one past the end, from being read.
    const auto& v = total ? day : d.hourly[h];
    s += std::string(total ? "<tr class=\"total\">" : "<tr>") + "<th scope=\"row\">" +
         (total ? std::string("day") : std::to_string(h)) + "</th>";
    // Slot 0 is taken last so that the total stands to the right of its classes, in the order of
    // the headings.
    for (int slot : {1, 2, 3, 0}) s += cell(fixed(v[slot][kVmt], 1));
    s += cell(fixed(v[kTotalSlot][kVht], 1));
    for (const Quantity q : {kCo, kNmhc, kNox}) s += cell(fixed(v[kTotalSlot][q], 2));
    s += "</tr>\n";
    // The total turn has no hour of its own to add, and its index lies outside the hourly array.
    if (!total)
      for (int slot = 0; slot <= kClasses; ++slot)
        for (int q = 0; q < kQuantities; ++q) day[slot][q] += d.hourly[h][slot][q];
  }
  return s + "</tbody>\n</table>\n</section>\n";
}

}  // namespace inventory
