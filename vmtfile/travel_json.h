// A sum of travel as a JSON object: the exact VMT both as a number and as
// integer hundredths, vehicle-hours, average speed (null without one), the
// VMT of records without a speed.
#pragma once

#include <nlohmann/json.hpp>

#include "travel_sums.h"

namespace vmtfile {

inline nlohmann::json vmt_json(std::int64_t hundredths) {
  // A double holds the two-decimal figure exactly enough to print it back
  // (up to 15 digits); the integer is there for larger sums.
  return static_cast<double>(hundredths) / 100.0;
}

inline nlohmann::json travel_json(const TravelSum& s) {
  nlohmann::json j;
  j["records"] = s.records;
  j["vmt"] = vmt_json(s.vmt);
  j["vmt_hundredths"] = s.vmt;
  j["vehicle_hours"] = s.hours;
  j["average_speed"] = s.has_speed() ? nlohmann::json(s.speed()) : nlohmann::json();
  j["vmt_without_speed"] = vmt_json(s.vmt_without_speed());
  return j;
}

}  // namespace vmtfile

namespace vmtfile {

// The JSON text of a value; bytes of a file name that are not UTF-8 are
// replaced, never a reason to fail.
inline std::string json_text(const nlohmann::json& j, int indent = -1) {
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vmtfile
