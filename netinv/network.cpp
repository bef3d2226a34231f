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

using Kind = recio::LayoutElement::Kind;

// Where the fields of the node cards and the link records stand. Most
// records hold plain numbers right-justified there and are read in one
// go; any other record is read field by field, which reports what is
// wrong with it.
constexpr recio::FixedField kNodeFields[] = {{0, 1, 0, Kind::text},
                                             {1, 5, 0, Kind::integer},
                                             {7, 10, 0, Kind::real},
                                             {18, 10, 0, Kind::real}};
constexpr recio::FixedField kLinkFields[] = {{0, 5, 0, Kind::integer},  {5, 5, 0, Kind::integer},
                                             {10, 1, 0, Kind::integer}, {11, 4, 2, Kind::real},
                                             {16, 4, 2, Kind::real},    {26, 2, 0, Kind::integer},
                                             {28, 2, 0, Kind::integer}, {30, 2, 0, Kind::integer},
                                             {32, 6, 0, Kind::real},    {38, 6, 0, Kind::real}};

// Where a table's fields end: the least length of a record read in one go.
template <std::size_t N>
constexpr std::size_t end_of(const recio::FixedField (&fields)[N]) {
  return fields[N - 1].column + static_cast<std::size_t>(fields[N - 1].width);
}

// Field `I` of a table, at its column and width. Inline, so that they fold
// into the masks.
template <const auto& kFields, std::size_t I, class Int>
RECIO_FIELD_INLINE bool fixed(std::string_view record, Int& v) {
  constexpr recio::FixedField f = kFields[I];
  constexpr std::int64_t high = sizeof(Int) == 2 ? 32767 : 2147483647;
  std::int64_t value = 0;
  if (!recio::detail::read_fixed_integer(record, f.column, f.width, -high, high, value))
    return false;
  v = static_cast<Int>(value);
  return true;
}

template <const auto& kFields, std::size_t I>
RECIO_FIELD_INLINE bool fixed(std::string_view record, float& v) {
  constexpr recio::FixedField f = kFields[I];
  return recio::detail::read_fixed_real(record, f.column, f.width, f.digits, v);
}

// The number and the coordinates of a node card in one go.
bool read_node_fields(std::string_view r, std::int32_t& node, float& x, float& y) {
  static const bool planned = recio::plan_is(kNodeCard, kNodeFields);
  std::int32_t n = 0;
  float nx = 0, ny = 0;
  if (!planned || r.size() < end_of(kNodeFields) || !fixed<kNodeFields, 1>(r, n) ||
      !fixed<kNodeFields, 2>(r, nx) || !fixed<kNodeFields, 3>(r, ny))
    return false;
  node = n;
  x = nx;
  y = ny;
  return true;
}

// A link record's fields in one go.
bool read_link_fields(std::string_view r, Link& link) {
  static const bool planned = recio::plan_is(kLinkRecord, kLinkFields);
  Link l;
  if (!planned || r.size() < end_of(kLinkFields) || !fixed<kLinkFields, 0>(r, l.anode) ||
      !fixed<kLinkFields, 1>(r, l.bnode) || !fixed<kLinkFields, 2>(r, l.area) ||
      !fixed<kLinkFields, 3>(r, l.distance) || !fixed<kLinkFields, 4>(r, l.speed_field) ||
      !fixed<kLinkFields, 5>(r, l.facility) || !fixed<kLinkFields, 6>(r, l.lanes) ||
      !fixed<kLinkFields, 7>(r, l.zone) || !fixed<kLinkFields, 8>(r, l.capacity) ||
      !fixed<kLinkFields, 9>(r, l.volume))
    return false;
  link = l;
  return true;
}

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
    if (read_node_fields(in.record(), node, x, y)) {
      in.take_planned_fields();
    } else {
      in(node)(x)(y);
    }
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
  for (;;) {
    // A record of plain numbers needs no transfer; any other is read by
    // one, which reports what is wrong with it.
    std::string_view record;
    if (cards.next_record(record) != Status::ok) break;
    if (!read_link_fields(record, in)) {
      recio::Reader fields(cards, kLinkRecord, record);
      fields(in.anode)(in.bnode)(in.area)(in.distance)(in.speed_field)(in.facility)(in.lanes)(
          in.zone)(in.capacity)(in.volume);
      if (fields.finish() != Status::ok) break;
    }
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
