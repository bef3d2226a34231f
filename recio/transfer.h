// Formatted transfers: one read or write of one or more records under a
// layout. Items may be given all at once or piece by piece:
//
//   if (recio::read(file, kLinkLayout, anode, bnode, area, dist) == Status::ok)
//
//   recio::Reader in(file, kHourLayout);
//   in(fcl)(at);
//   for (float& p : pct) in(p);
//   if (in.finish() == Status::end_of_file) ...
//
//   recio::write(listing, kEchoLayout, county, total);
//
// Item kinds: std::int16_t, std::int32_t, float, double, TextWord, and text
// of fixed length (std::span<char> / std::array<char, N> to read into,
// std::string_view to write from). An array of items stands for its elements.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "field_scan.h"
#include "layout.h"
#include "status.h"
#include "text_channel.h"
#include "text_word.h"
#include "walker.h"

namespace recio {

class Reader {
 public:
  // Starts the transfer: reads the first record.
  Reader(TextChannel& source, const RecordLayout& layout);
  Reader(TextChannel&, const RecordLayout&&) = delete;  // the layout must outlive the transfer
  // Starts the transfer on `record`, the record just read from `source`
  // (by a caller that looked at it first).
  Reader(TextChannel& source, const RecordLayout& layout, std::string_view record);
  // A transfer ends only through finish(); leaving one unfinished (other
  // than by the end of the file or an exception) is a fault of the caller.
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Reader& operator()(std::int16_t& v) { return integer(v, 32767); }
  Reader& operator()(std::int32_t& v) { return integer(v, 2147483647); }
  Reader& operator()(float& v) { return real(v); }
  Reader& operator()(double& v) { return real(v); }
  Reader& operator()(TextWord& v);
  Reader& operator()(std::span<char> text);
  template <std::size_t N>
  Reader& operator()(std::array<char, N>& text) {
    return (*this)(std::span<char>(text));
  }
  template <class T, std::size_t N>
  Reader& operator()(std::array<T, N>& items) {
    for (T& item : items) (*this)(item);
    return *this;
  }
  template <class T, std::size_t N>
  Reader& operator()(T (&items)[N]) {
    for (T& item : items) (*this)(item);
    return *this;
  }

  // Ends the transfer (the rest of the record is skipped) and says whether
  // it met the end of the file.
  Status finish();
  Status status() const { return status_; }

  // For a caller that reads the plan's fields at their fixed columns
  // itself (see plan_is): the record read, and the end of the plan, whose
  // fields the caller has taken from the record.
  std::string_view record() const { return record_; }
  void take_planned_fields() { end_plan(); }

 private:
  friend class detail::Walker;
  bool control(const LayoutElement& e);
  bool new_record();

  // While the first pass lasts, the layout's input plan gives the next
  // field edit, which must be of `kind`, and the column at its start;
  // nullptr once the plan is used up or the transfer has ended (either
  // empties the plan), when the walk through the layout decides.
  const InputStep* planned(LayoutElement::Kind kind) {
    if (step_ == plan_end_) return nullptr;
    const InputStep& s = *step_++;
    // Positions past the end of the record stop at its end, as X and T do.
    const std::size_t to = s.tab ? s.advance : column_ + s.advance;
    column_ = to < record_.size() ? to : record_.size();
    if (s.kind != kind) mismatch(s.kind);
    return &s;
  }
  const LayoutElement* field(LayoutElement::Kind kind) {
    if (const InputStep* s = planned(kind)) return elements_ + s->element;
    return walk_to_field(kind);
  }
  const LayoutElement* walk_to_field(LayoutElement::Kind kind);
  [[noreturn]] void mismatch(LayoutElement::Kind kind);
  void end_plan() { plan_end_ = step_; }

  // The characters the field at the column may hold: its width, or what
  // is left of the record.
  std::size_t room(std::int32_t width) const {
    const std::size_t left = record_.size() - column_;
    const std::size_t w = static_cast<std::size_t>(width);
    return w < left ? w : left;
  }
  // The usual numeric field read in one pass; anything else by the full
  // editors, which also report what is wrong.
  template <class Int>
  Reader& integer(Int& v, std::int64_t high) {
    if (const InputStep* s = planned(LayoutElement::Kind::integer)) {
      integer_field(s->width, v, high);
    } else if (const LayoutElement* e = walk_to_field(LayoutElement::Kind::integer)) {
      integer_field(e->width, v, high);
    }
    return *this;
  }
  template <class Int>
  void integer_field(std::int32_t width, Int& v, std::int64_t high) {
    std::int64_t value = 0;
    const std::ptrdiff_t used =
        detail::scan_integer(record_, column_, room(width), -high, high, value);
    if (used >= 0) {
      field_start_ = column_;
      column_ += static_cast<std::size_t>(used);
      v = static_cast<Int>(value);
    } else {
      store_integer(take(width, true), v, -high, high);
    }
  }
  template <class Real>
  Reader& real(Real& v) {
    if (const InputStep* s = planned(LayoutElement::Kind::real)) {
      real_field(s->width, s->digits, v);
    } else if (const LayoutElement* e = walk_to_field(LayoutElement::Kind::real)) {
      real_field(e->width, e->digits, v);
    }
    return *this;
  }
  template <class Real>
  void real_field(std::int32_t width, std::int32_t digits, Real& v) {
    const std::ptrdiff_t used = detail::scan_real(record_, column_, room(width), digits, v);
    if (used >= 0) {
      field_start_ = column_;
      column_ += static_cast<std::size_t>(used);
    } else {
      store_real(take(width, true), digits, v);
    }
  }
  std::string_view take(int width, bool numeric);
  void store_integer(std::string_view f, std::int16_t& v, std::int64_t low, std::int64_t high);
  void store_integer(std::string_view f, std::int32_t& v, std::int64_t low, std::int64_t high);
  void store_real(std::string_view f, int digits, float& v);
  void store_real(std::string_view f, int digits, double& v);
  template <class Int>
  void store_integer_as(std::string_view f, Int& v, std::int64_t low, std::int64_t high);
  template <class Real>
  void store_real_as(std::string_view f, int digits, Real& v);
  [[noreturn]] void bad_field(Error e, std::string_view f);

  TextChannel& source_;
  const RecordLayout& layout_;
  const LayoutElement* elements_;
  const InputStep* step_;  // the input plan's next step, while the first pass lasts
  const InputStep* plan_end_;
  detail::Walker walker_;
  std::string_view record_;
  std::size_t column_ = 0;  // never past the end of the record
  std::size_t field_start_ = 0;
  Status status_ = Status::ok;
  bool finished_ = false;
};

class Writer {
 public:
  Writer(TextChannel& destination, const RecordLayout& layout);
  Writer(TextChannel&, const RecordLayout&&) = delete;  // the layout must outlive the transfer
  // Nothing is written unless finish() is called; leaving a transfer
  // unfinished (other than by an exception) is a fault of the caller.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& operator()(std::int16_t v) { return integer(v); }
  Writer& operator()(std::int32_t v) { return integer(v); }
  Writer& operator()(float v) { return real(v, 7); }
  Writer& operator()(double v) { return real(v, 16); }
  Writer& operator()(const TextWord& v) { return text(std::string_view(v.chars.data(), 4)); }
  Writer& operator()(std::string_view v) { return text(v); }
  Writer& operator()(const char* v) { return text(std::string_view(v)); }
  template <std::size_t N>
  Writer& operator()(const std::array<char, N>& v) {
    return text(std::string_view(v.data(), N));
  }
  template <class T, std::size_t N>
  Writer& operator()(const std::array<T, N>& items) {
    for (const T& item : items) (*this)(item);
    return *this;
  }
  template <class T, std::size_t N>
  Writer& operator()(const T (&items)[N]) {
    for (const T& item : items) (*this)(item);
    return *this;
  }

  // Ends the transfer: the layout's texts up to the next field edit are
  // written and the current record goes out.
  void finish();

  // Longest record a write can build.
  static constexpr std::size_t kMaxRecord = 4096;

 private:
  friend class detail::Walker;
  bool control(const LayoutElement& e);
  bool new_record();
  Writer& integer(std::int64_t v);
  Writer& real(double v, int max_digits);
  Writer& text(std::string_view v);
  const LayoutElement& field(LayoutElement::Kind kind);
  char* place(std::size_t width);
  void emit();

  TextChannel& destination_;
  const RecordLayout& layout_;
  detail::Walker walker_;
  std::size_t column_ = 0;
  std::size_t length_ = 0;
  int scale_ = 0;
  bool finished_ = false;
  char record_[kMaxRecord];
};

// A field edit at a fixed column of every record long enough.
struct FixedField {
  std::uint32_t column = 0;
  std::int32_t width = 0;
  std::int32_t digits = 0;
  LayoutElement::Kind kind = LayoutElement::Kind::integer;
};

// Whether the layout's input plan is `fields`, edit for edit and column
// for column when every field takes its whole width: then a record at
// least as long as the last field's end holds each field where `fields`
// says.
bool plan_is(const RecordLayout& layout, std::span<const FixedField> fields);

template <class... Items>
Status read(TextChannel& source, const RecordLayout& layout, Items&&... items) {
  Reader in(source, layout);
  (in(items), ...);
  return in.finish();
}

template <class... Items>
void write(TextChannel& destination, const RecordLayout& layout, const Items&... items) {
  Writer out(destination, layout);
  (out(items), ...);
  out.finish();
}

}  // namespace recio
