// The control-card file read into the node coordinate table and the link
// table: node block, separator record, link records.
#pragma once

#include <cstdint>

#include "recio/files.h"
#include "recio/text_channel.h"

namespace netinv {

inline constexpr int kMaxNodes = 15000;
inline constexpr int kMaxLinks = 42000;

struct Link {
  std::int16_t anode = 0;
  std::int16_t bnode = 0;
  std::int16_t area = 0;      // area type
  float distance = 0;         // miles
  float speed_field = 0;      // read and stored, not used
  std::int16_t facility = 0;  // after the recoding of 8 and above to 5
  std::int16_t lanes = 0;
  std::int16_t zone = 0;  // factor zone
  float capacity = 0;     // hourly capacity of one lane when lanes > 0
  float volume = 0;       // vehicles per day
};

struct Network {
  // Hundredths of a mile, by node number 1 to 15000; entry 0 unused.
  float x[kMaxNodes + 1];
  float y[kMaxNodes + 1];
  bool has_card[kMaxNodes + 1];  // a node card gave the node its coordinates
  Link links[kMaxLinks];
  int link_count;
};

class LinkObserver;

// Reads the control-card file to its end into a fresh (zero) network. Node
// cards with numbers outside 1 to 15000 are listed and ignored; a file with
// no node card, or none after its last node card, gives a network without
// links and a line in the listing. More than 42000 stored links: a console
// message and a stop with status 1, since the inventory cannot be complete
// (unless the observer reads past the full table). The observer is told of
// every link record.
void read_network(recio::TextFile& cards, recio::TextChannel& listing, Network& network,
                  LinkObserver* observer = nullptr);

}  // namespace netinv
