/*
 * Turns the text of --crs into a PROJ object, or into a sentence saying why it could not. ProjLog
 * receives what the context logs, what_proj_says trims the last message or falls back on the
 * context's error class, and create_user_crs wraps the result for the user. ProjLog::listen has to
 * run on the context before the first attempt, or only the error class is left to report.
 */
#include "inventory/user_crs.h"

#include <cstring>
#include <string_view>

namespace inventory {

namespace {

// "proj_create: Error 1027 (Invalid value for an argument): utm: Invalid
// value for zone" as "utm: Invalid value for zone": the function's name and
// the error's number and class are PROJ's, the rest is about the text.
std::string detail_of(std::string_view message) {
  // Only a first word without spaces is cut, so a colon later in the prose stays.
  if (const std::size_t colon = message.find(": ");
      message.rfind("proj_", 0) == 0 && colon != std::string_view::npos &&
      message.substr(0, colon).find(' ') == std::string_view::npos)
    message.remove_prefix(colon + 2);
  if (message.rfind("Error ", 0) == 0)
    if (const std::size_t close = message.find("): "); close != std::string_view::npos)
      message.remove_prefix(close + 3);
  return std::string(message);
}

std::string refusal_reason(PJ_CONTEXT* ctx, const ProjLog& log) {
  const std::string says = what_proj_says(ctx, log);
  if (says == "crs not found") return "PROJ knows no such CRS";
  return says.empty() ? std::string("PROJ makes no CRS of it")
                      : "PROJ makes no CRS of it (" + says + ")";
}

}  // namespace

void ProjLog::listen(PJ_CONTEXT* ctx) {
  proj_log_func(ctx, this, &ProjLog::take);
  proj_log_level(ctx, PJ_LOG_ERROR);
}

void ProjLog::take(void* log, int, const char* message) {
  if (message == nullptr) return;
  ProjLog& self = *static_cast<ProjLog*>(log);
  // At most 255 bytes are copied, so the last byte keeps its initial zero and last() finds an end.
  // The search below reads the whole message, as the words may lie past the cut.
  std::strncpy(self.last_, message, sizeof self.last_ - 1);
  // Its database's "out of memory", among others.
  if (std::strstr(message, "out of memory") != nullptr) self.out_of_memory_ = true;
}

std::string what_proj_says(PJ_CONTEXT* ctx, const ProjLog& log) {
  if (std::string detail = detail_of(log.last()); !detail.empty()) return detail;
  // No message: the error's class is all PROJ tells, unless it is "other"
  // ("Unknown error (code 4096)").
  const int error = proj_context_errno(ctx);
  const char* text =
      error != 0 && error != PROJ_ERR_OTHER ? proj_context_errno_string(ctx, error) : nullptr;
  return text != nullptr ? text : "";
}

// The caller owns the CRS returned and must destroy it; on success `why` is left as it was.
PJ* create_user_crs(PJ_CONTEXT* ctx, const ProjLog& log, const std::string& text,
                    std::string& why) {
  PJ* crs = proj_create(ctx, text.c_str());
  if (crs != nullptr && proj_is_crs(crs)) return crs;
  if (crs != nullptr) proj_destroy(crs);
  crs = nullptr;
  // PROJ reads "+proj=utm +zone=33" as a conversion, not a CRS, so the first object is dropped;
  // with +type=crs appended the same text makes a projected CRS.
  if (!text.empty() && text[0] == '+' && text.find("+type=crs") == std::string::npos) {
    crs = proj_create(ctx, (text + " +type=crs").c_str());
    if (crs != nullptr && !proj_is_crs(crs)) {
      proj_destroy(crs);
      crs = nullptr;
    }
  }
  if (crs == nullptr) why = crs_problem(text, refusal_reason(ctx, log));
  return crs;
}

// Expects a CRS already found to have no projected part: only the type is looked at, and a
// compound CRS is not opened.
std::string not_projected(const PJ* crs) {
  const char* kind = "not a projected CRS";
  switch (proj_get_type(crs)) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_GEOGRAPHIC_CRS:
      kind = "a geographic CRS, not a projected one";
      break;
    case PJ_TYPE_GEOCENTRIC_CRS:
      kind = "a geocentric CRS, not a projected one";
      break;
    case PJ_TYPE_VERTICAL_CRS:
      kind = "a vertical CRS, not a projected one";
      break;
    case PJ_TYPE_COMPOUND_CRS:
      kind = "a compound CRS without a projected part";
      break;
    default:
      break;
  }
  return std::string(kind) + " (the grid's kilometres are an easting and a northing)";
}

std::string crs_problem(const std::string& text, const std::string& reason) {
  return "--crs '" + text + "': " + reason;
}

}  // namespace inventory
