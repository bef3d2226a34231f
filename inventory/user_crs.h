// The CRS a user names with --crs (inventory links, inventory grid), made by
// PROJ; when PROJ refuses it, why, in the user's terms: what was given and
// what PROJ made of it, never PROJ's bare error number.
#pragma once

#include <proj.h>

#include <string>
#include <string_view>

namespace inventory {

// PROJ's messages of one context, kept instead of shown: the last error
// message (its first 255 bytes, in place: PROJ may be out of memory when
// it logs), and whether one told of memory running out. It must outlive
// the context it listens to.
class ProjLog {
 public:
  ProjLog() = default;
  ProjLog(const ProjLog&) = delete;
  ProjLog& operator=(const ProjLog&) = delete;

  void listen(PJ_CONTEXT* ctx);  // becomes the context's logger
  std::string_view last() const { return last_; }
  bool out_of_memory() const { return out_of_memory_; }

 private:
  static void take(void* log, int level, const char* message);

  char last_[256] = {};
  bool out_of_memory_ = false;
};

// The CRS `text` names: an EPSG code, WKT, or a PROJ string (one without
// +type=crs is taken as a CRS). Null when PROJ makes no CRS of it; then
// `why` says so (see crs_problem).
PJ* create_user_crs(PJ_CONTEXT* ctx, const ProjLog& log, const std::string& text, std::string& why);

// What PROJ said of its last failure in `ctx`: the message it logged,
// without PROJ's function name and error number, or else the class of the
// error; empty when it says nothing useful.
std::string what_proj_says(PJ_CONTEXT* ctx, const ProjLog& log);

// Why a CRS that PROJ made is not a projected one: "a geographic CRS, not a
// projected one (...)".
std::string not_projected(const PJ* crs);

// The line of a refused --crs: "--crs 'TEXT': REASON".
std::string crs_problem(const std::string& text, const std::string& reason);

}  // namespace inventory
