// A record layout, parsed once from its notation:
//   Iw  Fw.d  Aw  nX  Tc  kP  /  'text'  r before I, F or A  r(...)
// e.g. "2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0" or "1X,45('-')".
// Programs keep their layouts as constants and reuse them for every record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recio {

struct LayoutElement {
  enum class Kind : std::uint8_t {
    integer,      // Iw
    real,         // Fw.d
    text,         // Aw
    skip,         // nX: value = n
    tab,          // Tc: value = c
    scale,        // kP: value = k
    slash,        // /
    literal,      // 'text': text_offset, text_length
    group_open,   // r( : repeat = r
    group_close,  // )
  };
  Kind kind = Kind::slash;
  std::int32_t repeat = 1;  // fields and groups
  std::int32_t width = 0;   // w of a field edit
  std::int32_t digits = 0;  // d of Fw.d
  std::int32_t value = 0;   // n, c or k
  std::uint32_t text_offset = 0;
  std::uint32_t text_length = 0;

  bool is_field() const {
    return kind == Kind::integer || kind == Kind::real || kind == Kind::text;
  }
};

class RecordLayout {
 public:
  // Parses `notation`. A malformed layout is a programming error: the
  // program ends with a message naming the layout and the column.
  explicit RecordLayout(std::string_view notation);

  std::span<const LayoutElement> elements() const { return elements_; }
  std::string_view literal(const LayoutElement& e) const {
    return std::string_view(literals_).substr(e.text_offset, e.text_length);
  }
  // Where traversal goes on when the layout ends and items remain: the last
  // top-level group, or the start.
  std::size_t reversion_point() const { return reversion_; }
  bool has_field_edit() const { return has_field_; }

  // Deepest group nesting a layout may have.
  static constexpr int kMaxDepth = 16;

 private:
  std::vector<LayoutElement> elements_;
  std::string literals_;
  std::size_t reversion_ = 0;
  bool has_field_ = false;
};

}  // namespace recio
