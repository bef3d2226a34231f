// The command line of inventory links.
#pragma once

#include <optional>
#include <string>

#include "inventory/commands.h"
#include "inventory/links_map.h"

namespace inventory {

struct LinksOptions {
  std::string dir = ".";
  std::string cards = "TRNPLN.IN";
  std::string csv;  // empty: standard output
  std::string map;
  std::string geojson;
  std::string summary;
  std::optional<std::string> crs;
  std::optional<LinksMapExtent> extent;  // given with --map; full when not
};

extern const char* const kLinksHelp;

// 0 when parsed, else the exit status; after the help, 0 with `done`.
int parse_links_options(Args args, LinksOptions& options, bool& done);

}  // namespace inventory
