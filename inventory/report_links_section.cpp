// The links, as netinv's link pass decides each one, and the grid maps.
#include <cstdio>

#include "inventory/report_sections.h"
#include "number_text/number_text.h"

namespace inventory {

namespace {

// Limits the table of bypassed and stopped links, which could otherwise swamp the page; links
// beyond it are counted but not listed.
constexpr std::size_t kMostRows = 200;

// The name is escaped here, so callers pass it raw.
std::string count_row(std::string_view name, long count) {
  return "<tr><th scope=\"row\">" + html(name) + "</th><td class=\"n\">" + std::to_string(count) +
         "</td></tr>\n";
}

// Title and description are passed raw, as inline_svg and the caption escape them. The prefix must
// differ for each figure on the page, because it is what keeps the ids of the drawings apart. A
// missing drawing costs one note and leaves the rest of the section standing.
std::string figure(const std::string& svg, const std::string& prefix, const std::string& title,
                   const std::string& description) {
  if (svg.empty())
    return "<p class=\"note\">" + html(title) + ": the picture could not be drawn.</p>\n";
  return "<figure>\n" + inline_svg(svg, prefix, title, description) + "\n<figcaption>" +
         html(title) + "</figcaption>\n</figure>\n";
}

}  // namespace

std::string links_section(const ReportData& d) {
  std::string s = "<section id=\"links\">\n<h2>The links</h2>\n";
  // The links are null when the pass was not run again. Everything below relies on this return,
  // both the totals and the row loop that dereferences d.links.
  if (!d.links) return s + "<p class=\"note\">" + html(d.links_note) + "</p>\n</section>\n";
  const LinkTotals& t = d.link_totals;
  // Counted by subtraction: 1000 link records with 3 dropped and 2 not stored give 995. Bypassed
  // and stopped links therefore still count as stored here.
  const long stored = t.rows - t.status[static_cast<int>(RowStatus::dropped)] -
                      t.status[static_cast<int>(RowStatus::not_stored)];
  s += "<p>Every link record of " + html(d.cards) +
       " after the node cards and what netinv's link pass makes of it (run again here on the "
       "run's inputs; docs/links.md tells the statuses and reasons).</p>\n";
  s += "<table id=\"link-status\">\n<caption>Link records by status</caption>\n<thead><tr>"
       "<th scope=\"col\">status</th><th scope=\"col\">records</th></tr></thead>\n<tbody>\n";
  s += count_row("link records", t.rows);
  s += count_row("stored (RECORDS READ)", stored);
  // Statuses with a count of zero are listed too, so the table has the same rows for every run.
  // The cast needs the enumeration to run from 0 without gaps.
  for (int i = 0; i < kRowStatuses; ++i)
    s += count_row(status_token(static_cast<RowStatus>(i)), t.status[i]);
  s += "</tbody>\n</table>\n";
  s += "<table id=\"link-reasons\">\n<caption>Links not accepted, by reason</caption>\n<thead><tr>"
       "<th scope=\"col\">reason</th><th scope=\"col\">records</th></tr></thead>\n<tbody>\n";
  // Reason 0 is passed over, since the table is about links not accepted, and reasons that did not
  // occur are left out to keep it short.
  for (int i = 1; i < kRowReasons; ++i)
    if (t.reason[i] != 0) s += count_row(reason_token(static_cast<RowReason>(i)), t.reason[i]);
  s += "</tbody>\n</table>\n";
  s += "<table id=\"link-classes\">\n<caption>What the links wrote: " + std::to_string(t.records) +
       " VMT records, " + std::to_string(t.outside_grid_records) +
       " of them outside the 33 x 41 grid (of " + std::to_string(t.outside_grid_links) +
       " links; emisinv refuses them)</caption>\n<thead><tr><th scope=\"col\">functional class</th>"
       "<th scope=\"col\">daily VMT (vehicle-miles)</th><th scope=\"col\">vehicle-hours</th>"
       "</tr></thead>\n<tbody>\n";
  // Indexed by the functional class code, with the total at 0; the loop takes 0 last to put the
  // total row at the bottom.
  static constexpr const char* kClass[4] = {"all classes", "1 freeway", "2 arterial", "3 local"};
  for (int c : {1, 2, 3, 0}) {
    // put_hundredths returns the end of what it wrote, where the terminator goes. The limit passed
    // is one short of the buffer, which keeps room for that terminator.
    char vmt[40];
    *number_text::put_hundredths(vmt, vmt + sizeof vmt - 1, t.pvmt_by_class[c]) = '\0';
    char hours[40];
    // The hours are floating point and are rounded to two places here, unlike the VMT, which goes
    // through the hundredths writer.
    std::snprintf(hours, sizeof hours, "%.2f", t.hours_by_class[c]);
    s += std::string(c == 0 ? "<tr class=\"total\">" : "<tr>") + "<th scope=\"row\">" + kClass[c] +
         "</th><td class=\"n\">" + vmt + "</td><td class=\"n\">" + hours + "</td></tr>\n";
  }
  s += "</tbody>\n</table>\n";
  // The counts are repeated in the description so that a reader who cannot see the map still gets
  // its main result.
  s += figure(d.links_svg, "links-map", "The links by status",
              "Each link with both node cards drawn on the 5-km grid: accepted links coloured by "
              "functional class, bypassed and stopped ones in warning colours, cells with travel "
              "shaded. " +
                  std::to_string(t.status[static_cast<int>(RowStatus::accepted)]) + " accepted, " +
                  std::to_string(t.status[static_cast<int>(RowStatus::bypassed)]) + " bypassed, " +
                  std::to_string(t.status[static_cast<int>(RowStatus::stopped)]) +
                  " stopped; the tables above give the counts.");

  // The links that did not go through, in file order.
  std::size_t shown = 0, more = 0;
  // Collected apart from the page, because the caption that stands before the rows needs their
  // number first.
  std::string rows;
  for (const LinkRow& r : d.links->rows) {
    // Dropped and not stored records are skipped as well as accepted ones; they show only in the
    // status counts.
    if (r.status != RowStatus::bypassed && r.status != RowStatus::stopped) continue;
    // The loop goes on past the limit to count the rest: with 230 such links, shown ends at 200
    // and more at 30, the caption says 230 and the note says 30 more.
    if (shown == kMostRows) {
      ++more;
      continue;
    }
    ++shown;
    // Stays empty for a link that was not stored, so its cell is blank and cannot be taken for a
    // VMT of zero.
    char vmt[40] = "";
    if (r.stored) *number_text::put_hundredths(vmt, vmt + sizeof vmt - 1, r.pvmt) = '\0';
    // The facility and zone are printed for each row, but the county and class only when they were
    // derived; otherwise their cells are blank, since the numbers would mean nothing.
    rows += "<tr><th scope=\"row\">" + std::to_string(r.record) + "</th><td class=\"n\">" +
            std::to_string(r.anode) + "</td><td class=\"n\">" + std::to_string(r.bnode) +
            "</td><td>" + std::string(status_token(r.status)) + "</td><td>" +
            std::string(reason_token(r.reason)) + "</td><td class=\"n\">" +
            std::to_string(r.facility_read) + "</td><td class=\"n\">" + std::to_string(r.zone) +
            "</td><td class=\"n\">" + (r.derived ? std::to_string(r.county) : "") +
            "</td><td class=\"n\">" + (r.derived ? std::to_string(r.fclass) : "") +
            "</td><td class=\"n\">" + vmt + "</td></tr>\n";
  }
  s += "<table id=\"link-problems\">\n<caption>Links bypassed or stopped (" +
       std::to_string(shown + more) +
       ")</caption>\n<thead><tr><th scope=\"col\">record</th>"
       "<th scope=\"col\">A node</th><th scope=\"col\">B node</th><th scope=\"col\">status</th>"
       "<th scope=\"col\">reason</th><th scope=\"col\">facility</th><th scope=\"col\">zone</th>"
       "<th scope=\"col\">county</th><th scope=\"col\">class</th><th scope=\"col\">daily VMT "
       "written</th></tr></thead>\n<tbody>\n" +
       rows + "</tbody>\n</table>\n";
  // Written only when the table was cut, so its absence tells the reader that the list is
  // complete.
  if (more > 0)
    s += "<p class=\"note\" id=\"link-problems-more\">and " + std::to_string(more) +
         " more bypassed or stopped links (inventory links lists every one).</p>\n";
  return s + "</section>\n";
}

std::string grid_section(const ReportData& d) {
  std::string s = "<section id=\"grid\">\n<h2>The grid</h2>\n";
  // The maps and the peak hour belong to the emissions pass. Without it nox_peak may still be its
  // initial 0, which is no hour of the day, so the note is shown instead.
  if (!d.have_emissions)
    return s + "<p class=\"note\">" + html(d.emissions_note) + "</p>\n</section>\n";
  s += "<p>The travel emisinv counts by 5-km grid cell (east 1-33, north 1-41), from the same "
       "record figures as the tables.</p>\n";
  // The three maps are checked one by one in figure, so one that failed leaves the others in
  // place. Each has its own prefix, as the ids inside the drawings may be the same.
  s += figure(d.map_vmt, "map-vmt", "Daily VMT by grid cell",
              "Each cell with travel coloured by its daily VMT in vehicle-miles; the legend gives "
              "the scale and each cell's figure shows on hover.");
  s += figure(d.map_nox, "map-nox", "Daily NOX by grid cell",
              "Each cell with travel coloured by its daily NOX in kilograms.");
  // The hour is written into both the title and the description, which keeps the caption and the
  // text alternative in step with the drawing.
  s += figure(d.map_nox_peak, "map-nox-peak",
              "NOX by grid cell at its peak hour, hour " + std::to_string(d.nox_peak),
              "Each cell coloured by its NOX in kilograms in hour " + std::to_string(d.nox_peak) +
                  ", the hour of the day with the most NOX.");
  return s + "</section>\n";
}

}  // namespace inventory
