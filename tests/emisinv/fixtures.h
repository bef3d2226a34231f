// Small inputs for the emissions inventory: emission-factor files, seasonal
// records and listing lines. Each test makes a fresh emisinv::RunState.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emisinv/emission_factors.h"
#include "emisinv/run_state.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"

namespace emisinv_test {

// Lines joined as records of a file: each followed by CR LF.
inline std::string records(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// `text` padded with blanks (or cut) to `width` characters.
inline std::string pad(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// A data record of an emission-factor file: speed in columns 11-14, CO in
// 24-33, NMHC in 40-49, NOX in 56-65.
inline std::string factor_line(int speed, double co, double nmhc, double nox) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%10s%4d%9s%10.3f%6s%10.3f%6s%10.3f", "", speed, "", co, "", nmhc,
                "", nox);
  return buf;
}

// One block: its title, a second record, then speeds 1 to 55.
inline std::string factor_block(std::string_view title, double co = 10.0, double nmhc = 1.0,
                                double nox = 2.0) {
  std::string text = std::string(title) + "\n   MPH\n";
  for (int s = 1; s <= emisinv::kTopSpeed; ++s) text += factor_line(s, co, nmhc, nox) + "\n";
  return text;
}

// A whole file of three blocks with the same factors at every speed.
inline std::string factor_file(std::string_view title, double co = 10.0, double nmhc = 1.0,
                               double nox = 2.0) {
  return factor_block(std::string(title) + " FREEWAY", co, nmhc, nox) +
         factor_block(std::string(title) + " ARTERIAL", co, nmhc, nox) +
         factor_block(std::string(title) + " LOCAL", co, nmhc, nox);
}

// Replaces the first occurrence of `from` in `text`.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A county VMT or state VMT row, or a pollutant row, with every field zero.
inline std::string zero_vmt_row(std::string_view label) {
  std::string row = " " + std::string(label);
  for (int c = 0; c < 4; ++c) row += "        .0     .0";
  return row;
}
inline std::string zero_pollutant_row(std::string_view label) {
  return " " + std::string(label) + "        .0        .0        .0";
}

}  // namespace emisinv_test

namespace emisinv_test {

// The printed tables of the reports, given their rows (a row is the whole
// record; the record of two blanks and the total row come last).
inline std::vector<std::string> vmt_table(bool county, const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {
      "",
      "",
      "",
      "",
      county ? "                  COUNTY VMT AND AVERAGE SPEED BY FUNCTIONAL CLASS"
             : "                  STATE VMT AND AVERAGE SPEED BY FUNCTIONAL CLASS",
      "",
      "           ]----FREEWAY----]-----ARTERIAL---]------LOCAL-----]-----TOTAL------]",
      "              VEH.    AVG.     VEH.    AVG.     VEH.    AVG.     VEH.    AVG.",
      "             MILES   SPEED    MILES   SPEED    MILES   SPEED    MILES   SPEED",
      county ? "   COUNTY    (000)   (MPH)    (000)   (MPH)    (000)   (MPH)    (000)   (MPH)"
             : "    STATE    (000)   (MPH)    (000)   (MPH)    (000)   (MPH)    (000)   (MPH)",
      " " + std::string(78, '-')};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

inline std::vector<std::string> pollutant_table(bool county, const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {
      "",
      "",
      "",
      "",
      county ? "         COUNTY TOTALS BY POLLUTANT" : "        STATE TOTALS BY POLLUTANT",
      "",
      "             ]-----DAILY KILOGRAMS-----]",
      std::string(43, ' ')};
  if (county) {
    lines.push_back("   COUNTY       CO      NMHC       NOX      ");
  } else {
    lines.push_back("    STATE       CO      NMHC       NOX      ");
    lines.push_back("");
  }
  lines.push_back("   " + std::string(37, '-') + "  ");
  lines.insert(lines.end(), rows.begin(), rows.end());
  return lines;
}

// The area title page for the five titles (as kept, 80 characters or less).
inline std::vector<std::string> title_page(const std::vector<std::string>& titles) {
  const char* labels[] = {"1PHILA. ;", " SUB.PA.;", " N.J.   ;", " DEL.   ;", " M.D.   ;"};
  std::vector<std::string> lines;
  for (int a = 0; a < 5; ++a) lines.push_back(labels[a] + pad(titles[a], 72));
  lines.push_back("");
  lines.push_back("");
  return lines;
}

}  // namespace emisinv_test
