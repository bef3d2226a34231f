#include "netinv/network.h"

#include <cstdint>

#include "netinv/input_layouts.h"
#include "netinv/link_observer.h"
#include "recio/console.h"
#include "recio/layout.h"
#include "recio/status.h"
#include "recio/text_word.h"
#include "recio/transfer.h"

namespace netinv {

const recio::RecordLayout kColumnOne("A1");
const recio::RecordLayout kNodeCard("A1,I5,T7,2(1X,F10.0)");
const recio::RecordLayout kLinkRecord("2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0");

namespace {

using recio::RecordLayout;
using recio::Status;

const RecordLayout kBadNodeNumber("'   NODE CARD IGNORED - NODE NUMBER OUT OF RANGE',I11");
const RecordLayout kNoNodeCard("'   NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ'");
const RecordLayout kNothingAfterNodes("'   NO RECORD AFTER THE NODE CARDS - NO LINKS READ'");
const RecordLayout kTooManyLinks("' More than 42000 links in the control-card file -- Must Abort'");

constexpr recio::TextWord kNodeMark = recio::TextWord::of("N");

// Reads the next record, looking only at its column 1.
Status peek(recio::TextFile& cards, bool& node_card, int& line) {
  recio::TextWord first;
  const Status s = recio::read(cards, kColumnOne, first);
  ++line;
  node_card = first == kNodeMark;
  return s;
}

// Stage 1: skip to the first node card and step back onto it.
bool find_node_block(recio::TextFile& cards, int& line) {
  bool node_card = false;
  do {
    if (peek(cards, node_card, line) != Status::ok) return false;
  } while (!node_card);
  recio::step_back(cards);
  --line;
  return true;
}

// Stage 2: node cards up to and including the separator record.
bool read_node_cards(recio::TextFile& cards, recio::TextChannel& listing, Network& network,
                     int& line) {
  for (;;) {
    // Column 1 first: the rest is read as a node card only when it is one,
    // so the record is read once.
    recio::Reader in(cards, kNodeCard);
    recio::TextWord mark;
    in(mark);
    if (in.status() != Status::ok) return false;
    ++line;
    if (mark != kNodeMark) {
      in.finish();
      return true;  // the separator, consumed
    }
    std::int32_t node = 0;
    float x = 0, y = 0;
    in(node)(x)(y);
    in.finish();
    if (node < 1 || node > kMaxNodes) {
      recio::write(listing, kBadNodeNumber, node);
      continue;
    }
    network.x[node] = x;
    network.y[node] = y;
    network.has_card[node] = true;
  }
}

// Stage 3: every following record is a link record.
void read_links(recio::TextFile& cards, Network& network, int line, LinkObserver* observer) {
  Link in;
  while (recio::read(cards, kLinkRecord, in.anode, in.bnode, in.area, in.distance, in.speed_field,
                     in.facility, in.lanes, in.zone, in.capacity, in.volume) == Status::ok) {
    ++line;
    const Link as_read = in;
    if (in.facility == 7 || in.facility == 9) {
      if (observer) observer->on_link_record({line, &as_read, LinkStorage::dropped, -1});
      continue;
    }
    if (in.facility > 6) in.facility = 5;
    if (in.lanes != 0) in.capacity = in.capacity / (in.lanes * 10.0f);
    if (network.link_count == kMaxLinks) {
      if (observer) observer->on_link_record({line, &as_read, LinkStorage::not_stored, -1});
      if (observer && observer->read_past_full_table()) continue;
      recio::write(recio::console(), kTooManyLinks);
      recio::stop(1);
    }
    if (observer)
      observer->on_link_record({line, &as_read, LinkStorage::stored, network.link_count});
    network.links[network.link_count++] = in;
  }
}

}  // namespace

void read_network(recio::TextFile& cards, recio::TextChannel& listing, Network& network,
                  LinkObserver* observer) {
  int line = 0;  // records read so far
  if (!find_node_block(cards, line)) {
    recio::write(listing, kNoNodeCard);
    return;
  }
  if (!read_node_cards(cards, listing, network, line)) {
    recio::write(listing, kNothingAfterNodes);
    return;
  }
  read_links(cards, network, line, observer);
}

}  // namespace netinv
