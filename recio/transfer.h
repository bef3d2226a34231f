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

#include "edit_input.h"
#include "field_scan.h"
#include "layout.h"
#include "status.h"
#include "text_channel.h"
#include "text_word.h"
#include "walker.h"

namespace recio {

// A record whose fields stand whole at the columns of the layout's input
// plan (one at least one_go_length() long) is read in one go: each plain
// field straight from its column. The first field that is not plain (a
// comma, a point, a blank among the digits, anything the full editors must
// judge) ends that, and it and the fields after it are read field by field,
// as every other record is; both ways give the same values.
class Reader {
 public:
  enum class FixedColumns : std::uint8_t {
    in_one_go,
    field_by_field,  // as any other record (for comparing the two)
  };

  // Starts the transfer: reads the first record.
  Reader(TextChannel& source, const RecordLayout& layout,
         FixedColumns fixed = FixedColumns::in_one_go)
      : source_(source),
        step_(layout.input_plan().data()),
        walker_(layout),
        walking_(!layout.has_input_plan()) {
    status_ = source_.next_record(record_);
    if (status_ != Status::ok) {
      end_plan();
    } else {
      one_go_ = record_.size() >= layout.one_go_length() && fixed == FixedColumns::in_one_go;
    }
  }
  Reader(TextChannel&, const RecordLayout&&,
         FixedColumns = FixedColumns::in_one_go) = delete;  // the layout must outlive the transfer
  // A transfer ends only through finish(); leaving one unfinished (other
  // than by the end of the file or an exception) is a fault of the caller.
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Reader& operator()(std::int16_t& v) { return integer(v, 32767); }
  Reader& operator()(std::int32_t& v) { return integer(v, 2147483647); }
  Reader& operator()(float& v) { return real(v); }
  Reader& operator()(double& v) { return real(v); }
  Reader& operator()(TextWord& v) { return (*this)(std::span<char>(v.chars)); }
  Reader& operator()(std::span<char> text) {
    if (const InputStep* s = one_go(LayoutElement::Kind::text)) {
      ++step_;
      const std::size_t width = static_cast<std::size_t>(s->width);
      read_text(std::string_view(record_.data() + s->column, width), s->width, text);
      return *this;
    }
    return text_by_field(text);
  }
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
  Status finish() {
    if (!finished_) {
      // Past the plan's fields the walk may have control edits left.
      if (walking_ && status_ == Status::ok) walk_to_end();
      finished_ = true;
      end_plan();
    }
    return status_;
  }
  Status status() const { return status_; }
  // Whether the items so far were all read in one go (false once finished).
  bool in_one_go() const { return one_go_; }

 private:
  friend class detail::Walker;
  bool control(const LayoutElement& e);
  bool new_record();

  // In one go, the next step of the plan when it is a field of `kind`.
  const InputStep* one_go(LayoutElement::Kind kind) const {
    return one_go_ && step_->kind == kind ? step_ : nullptr;
  }
  bool at_plan_end() const { return step_->kind == kEndOfPlan.kind; }
  // Goes on field by field from the next step of the plan.
  void leave_one_go() {
    one_go_ = false;
    if (!at_plan_end() && !step_->tab) column_ = step_->column - step_->advance;
  }
  // While the first pass lasts, the layout's input plan gives the next
  // field edit, which must be of `kind`, and the column at its start;
  // nullptr once the plan is used up or the transfer has ended (either
  // empties the plan), when the walk through the layout decides.
  const InputStep* planned(LayoutElement::Kind kind) {
    if (at_plan_end()) return nullptr;
    const InputStep& s = *step_++;
    // Positions past the end of the record stop at its end, as X and T do.
    const std::size_t to = s.tab ? s.advance : column_ + s.advance;
    column_ = to < record_.size() ? to : record_.size();
    if (s.kind != kind) mismatch(s.kind);
    return &s;
  }
  const LayoutElement* walk_to_field(LayoutElement::Kind kind);
  void walk_to_end();
  [[noreturn]] void mismatch(LayoutElement::Kind kind);
  void end_plan() {
    step_ = &kEndOfPlan;
    one_go_ = false;
  }

  // The characters the field at the column may hold: its width, or what
  // is left of the record.
  std::size_t room(std::int32_t width) const {
    const std::size_t left = record_.size() - column_;
    const std::size_t w = static_cast<std::size_t>(width);
    return w < left ? w : left;
  }
  // A plain field in one go; else the usual numeric field read in one
  // pass, and anything else by the full editors, which also report what is
  // wrong.
  template <class Int>
  RECIO_FIELD_INLINE Reader& integer(Int& v, std::int64_t high) {
    if (const InputStep* s = one_go(LayoutElement::Kind::integer)) {
      std::int64_t value = 0;
      if (detail::read_fixed_integer(record_.data(), s->window, -high, high, value)) {
        ++step_;
        v = static_cast<Int>(value);
        return *this;
      }
    }
    return integer_by_field(v, high);
  }
  // Out of line: few records of the cards need it.
  template <class Int>
  [[gnu::noinline]] Reader& integer_by_field(Int& v, std::int64_t high) {
    if (one_go_) leave_one_go();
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
  RECIO_FIELD_INLINE Reader& real(Real& v) {
    if (const InputStep* s = one_go(LayoutElement::Kind::real)) {
      if (detail::read_fixed_real(record_.data(), s->window, s->digits, v)) {
        ++step_;
        return *this;
      }
    }
    return real_by_field(v);
  }
  Reader& text_by_field(std::span<char> text);
  template <class Real>
  [[gnu::noinline]] Reader& real_by_field(Real& v) {
    if (one_go_) leave_one_go();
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
  const InputStep* step_;  // the input plan's next step; kEndOfPlan past the first pass
  detail::Walker walker_;
  std::string_view record_;
  std::size_t column_ = 0;  // never past the end of the record; not kept while in one go
  std::size_t field_start_ = 0;
  Status status_ = Status::ok;
  bool one_go_ = false;   // the fields so far taken in one go, at the plan's columns
  bool walking_ = false;  // the walk through the layout, not the plan, gives the fields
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
