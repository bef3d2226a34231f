// The baseline section of the page: vmtfile diff's tables and change map.
#include "inventory/report_baseline.h"

namespace inventory {

namespace {

// The rows of one of diff's tables, each key with its three measures.
struct Keyed {
  std::string key1, key2;
  // These point into Baseline::rows, so a Keyed may be used only while that vector lives
  // unchanged. A measure without a row stays null.
  const DiffRow* measure[3] = {};  // vmt, vehicle_hours, average_speed
};

// Gathers neighbouring rows: a new entry starts when the key differs from that of the last entry,
// so the rows of one key must follow each other in the diff. Rows of hour 1 for vmt, vehicle_hours
// and average_speed followed by one of hour 2 for vmt give two entries, the second with two null
// measures. The hour table has one key and leaves key2 empty.
std::vector<Keyed> keyed(const Baseline& b, std::string_view table) {
  std::vector<Keyed> out;
  for (const DiffRow& r : b.rows) {
    if (r.table != table) continue;
    const std::string k1 = table == "hour" ? r.hour : r.county;
    const std::string k2 = table == "hour" ? "" : r.fclass;
    if (out.empty() || out.back().key1 != k1 || out.back().key2 != k2) out.push_back({k1, k2});
    // Whatever is neither vmt nor vehicle_hours lands in slot 2, the average speed.
    const int m = r.measure == "vmt" ? 0 : r.measure == "vehicle_hours" ? 1 : 2;
    out.back().measure[m] = &r;
  }
  return out;
}

std::string td(const std::string& text) { return "<td class=\"n\">" + html(text) + "</td>"; }

std::string diff_table(const Baseline& b, const char* id, const char* caption,
                       std::string_view table) {
  // The hour table has one key column and the others two; this flag must steer the header and the
  // body alike, or the columns would shift against each other.
  const bool by_hour = table == "hour";
  std::string s = std::string("<table id=\"") + id + "\">\n<caption>" + caption +
                  "</caption>\n<thead>\n<tr>" +
                  (by_hour ? "<th scope=\"col\" rowspan=\"2\">hour</th>"
                           : "<th scope=\"col\" rowspan=\"2\">county</th><th scope=\"col\" "
                             "rowspan=\"2\">class</th>") +
                  "<th scope=\"colgroup\" colspan=\"4\">VMT (vehicle-miles)</th>"
                  "<th scope=\"colgroup\" colspan=\"4\">vehicle-hours</th>"
                  "<th scope=\"colgroup\" colspan=\"3\">average speed (mph)</th></tr>\n<tr>";
  // The second header row fills the column groups above: four columns each for VMT and
  // vehicle-hours, three for speed, which has no percentage. That makes 11 columns after the keys,
  // and the cells written below must match.
  for (int m = 0; m < 3; ++m) {
    s += "<th scope=\"col\">baseline</th><th scope=\"col\">this run</th><th scope=\"col\">"
         "change</th>";
    if (m < 2) s += "<th scope=\"col\">change %</th>";
  }
  s += "</tr>\n</thead>\n<tbody>\n";
  for (const Keyed& k : keyed(b, table)) {
    // In the county and class table both keys must be "all": a row for one county over all classes
    // is a subtotal and is not marked as the total.
    const bool total = k.key1 == "all" && (by_hour || k.key2 == "all");
    s += std::string(total ? "<tr class=\"total\">" : "<tr>") + "<th scope=\"row\">" +
         html(k.key1) + "</th>" + (by_hour ? "" : "<td>" + html(k.key2) + "</td>");
    for (int m = 0; m < 3; ++m) {
      // A missing measure still writes its four or three empty cells, so the measures after it
      // stay under their own headings.
      const DiffRow* r = k.measure[m];
      s += r ? td(r->a) + td(r->b) + td(r->change) + (m < 2 ? td(r->percent) : "")
             : std::string(m < 2 ? "<td></td><td></td><td></td><td></td>"
                                 : "<td></td><td></td><td></td>");
    }
    s += "</tr>\n";
  }
  return s + "</tbody>\n</table>\n";
}

}  // namespace

// Builds the section from what gather_baseline left: the inputs first, then either its note or the
// tables and the map. The section element is closed on both ways out.
std::string baseline_section(const ReportData& run, const Baseline& b) {
  std::string s = "<section id=\"baseline\">\n<h2>Against the baseline</h2>\n";
  s += "<p>This run: <span class=\"mono\">" + html(run.dir) +
       "</span>; the baseline: "
       "<span class=\"mono\">" +
       html(b.dir) +
       "</span>. The changes are vmtfile diff's: the "
       "baseline's VMT file as A, this run's as B, change = B - A (the VMT files as they hold "
       "it, before emisinv's seasonal factors and its choice of state and county).</p>\n";
  s += "<h3>Inputs that differ</h3>\n";
  if (b.differing_inputs.empty()) {
    s += "<p id=\"inputs-differ\">The two runs read the same inputs (by SHA-256).</p>\n";
  } else {
    s += "<ul id=\"inputs-differ\">\n";
    for (const std::string& line : b.differing_inputs)
      s += "<li class=\"mono\">" + html(line) + "</li>\n";
    s += "</ul>\n";
  }
  // A note means that gathering stopped before the diff was read, so same_records and rows hold
  // nothing to show; the section ends here, with the inputs already listed.
  if (!b.note.empty()) return s + "<p class=\"alert\">" + html(b.note) + "</p>\n</section>\n";
  s += std::string("<p>") +
       (b.same_records ? "The two VMT files hold the same records." : "The two VMT files differ.") +
       "</p>\n";
  s += diff_table(b, "diff-total", "In total", "total");
  s += diff_table(b, "diff-county-class", "By county and functional class", "county_class");
  s += diff_table(b, "diff-hour", "By hour of the day", "hour");
  // An empty picture is the sole sign that drawing failed, and it must not reach inline_svg as if
  // it were a drawing.
  if (b.change_svg.empty()) {
    s += "<p class=\"note\">The change map could not be drawn.</p>\n";
  } else {
    s += "<figure>\n" +
         inline_svg(b.change_svg, "map-change", "Change in daily VMT by grid cell",
                    "Each cell with travel in either run coloured by the change of its daily VMT "
                    "from the baseline to this run, on a scale centred on 0 (one hue for more, "
                    "another for less).") +
         "\n<figcaption>Change in daily VMT by grid cell, baseline to this run</figcaption>\n"
         "</figure>\n";
  }
  return s + "</section>\n";
}

}  // namespace inventory
