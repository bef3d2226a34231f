/*
 * Recognises the problem messages among printed lines and counts them by kind. Two tables pair a
 * token with the words a message begins with, one for the listing and one for the report; the
 * caller passes the table that suits its lines. count_problems looks up each line with
 * problem_kind and gathers the matches, and problem_line_total adds up the counts.
 */
#include "inventory/problem_lines.h"

#include <cstring>

namespace inventory {

// The texts are compared character by character, so they must repeat the printed words exactly,
// down to the two blanks in "ERROR  GRID". No text is the beginning of another, so the order of
// entries does not affect the match.
const ProblemKind kListingProblems[] = {
    {"vehfact_bad_key", "VEHFACT RECORD IGNORED - BAD FACILITY OR AREA TYPE"},
    {"offnet_bad_county", "OFFNET RECORD IGNORED - BAD COUNTY CODE"},
    {"hourpct_bad_key", "MHOURPCT.FAC RECORD IGNORED - BAD CLASS OR AREA TYPE"},
    {"zfact_bad_zone_key", "ZFACT RECORD IGNORED - BAD ZONE KEY"},
    {"node_card_bad_number", "NODE CARD IGNORED - NODE NUMBER OUT OF RANGE"},
    {"no_node_card", "NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ"},
    {"no_record_after_node_cards", "NO RECORD AFTER THE NODE CARDS - NO LINKS READ"},
    {"link_bypassed_node_without_card", "LINK BYPASSED - NODE WITHOUT NODE CARD"},
    {"link_bypassed_too_many_grid_lines", "LINK BYPASSED - CROSSES MORE THAN 98 GRID LINES"},
    {"link_bypassed_far_off_grid", "LINK BYPASSED - NODE FAR OFF THE GRID"},
    {"link_outside_grid_tables", "LINK OUTSIDE GRID TABLES"},
    // Its second line, the link's nodes and figures, is part of the one problem.
    {"link_stopped_fourth_county", "ERROR  GRID"},
};
const std::size_t kListingProblemCount = std::size(kListingProblems);

const ProblemKind kReportProblems[] = {
    {"seasonal_bad_factor", "BAD SEASONAL VMT FACTOR"},
    {"seasonal_bad_county", "BAD SEASONAL COUNTY CODE"},
    {"emission_factor_missing", "MISSING EMISSIONS FACTOR"},
    {"stopped_emission_factor_errors", "EXECUTION TERMINATED BECAUSE OF EMISSIONS FACTOR ERRORS"},
    {"vmt_bad_county", "BAD COUNTY DESIGNATION IN VMT DATA"},
    {"vmt_bad_x_grid", "BAD X GRID DESIGNATION IN VMT DATA"},
    {"vmt_bad_y_grid", "BAD Y GRID DESIGNATION IN VMT DATA"},
    {"vmt_bad_state", "BAD STATE DESIGNATION IN VMT DATA"},
    {"vmt_bad_functional_class", "BAD FUNCTIONAL CLASS IN VMT DATA"},
    {"vmt_bad_operating_speed", "BAD OPERATING SPEED IN VMT DATA"},
    {"stopped_vmt_data_errors", "EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS"},
};
const std::size_t kReportProblemCount = std::size(kReportProblems);

// Skips leading blanks, then takes the first kind whose text begins the rest; what follows, such
// as figures, is ignored. Null for a blank line or an unknown one. The result points into kinds.
const ProblemKind* problem_kind(std::string_view line, const ProblemKind* kinds,
                                std::size_t count) {
  const std::size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos) return nullptr;
  const std::string_view text = line.substr(at);
  for (std::size_t k = 0; k < count; ++k)
    if (text.substr(0, std::strlen(kinds[k].text)) == kinds[k].text) return &kinds[k];
  return nullptr;
}

// The kinds come out in the order they first appear in lines, not in the table's order. They are
// told apart by address, and the result keeps pointers into kinds, so the table must outlive it.
std::vector<ProblemCount> count_problems(const std::vector<std::string>& lines,
                                         const ProblemKind* kinds, std::size_t count,
                                         std::vector<std::string>* all) {
  std::vector<ProblemCount> found;
  for (const std::string& line : lines) {
    const ProblemKind* kind = problem_kind(line, kinds, count);
    if (kind == nullptr) continue;
    if (all) all->push_back(line);
    ProblemCount* of = nullptr;
    for (ProblemCount& p : found)
      if (p.kind == kind) of = &p;
    if (of == nullptr) of = &found.emplace_back(ProblemCount{kind, 0, {}});
    ++of->count;
    // Only the first kFirstLines lines of a kind are kept as samples, while its count goes on
    // rising.
    if (of->first_lines.size() < kFirstLines) of->first_lines.push_back(line);
  }
  return found;
}

std::size_t problem_line_total(const std::vector<ProblemCount>& problems) {
  std::size_t total = 0;
  for (const ProblemCount& p : problems) total += p.count;
  return total;
}

}  // namespace inventory
