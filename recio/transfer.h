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
  // A transfer ends only through finish(); leaving one unfinished (other
  // than by the end of the file or an exception) is a fault of the caller.
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Reader& operator()(std::int16_t& v);
  Reader& operator()(std::int32_t& v);
  Reader& operator()(float& v);
  Reader& operator()(double& v);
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

 private:
  friend class detail::Walker;
  bool control(const LayoutElement& e);
  bool new_record();
  const LayoutElement* field(LayoutElement::Kind kind);
  std::string_view take(int width, bool numeric);
  template <class Int>
  void store_integer(std::string_view f, Int& v, std::int64_t low, std::int64_t high);
  template <class Real>
  void store_real(std::string_view f, int digits, Real& v);
  [[noreturn]] void bad_field(Error e, std::string_view f);

  TextChannel& source_;
  const RecordLayout& layout_;
  detail::Walker walker_;
  std::string_view record_;
  std::size_t column_ = 0;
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
