// A record layout, parsed once from its notation:
//   Iw  Fw.d  Aw  nX  Tc  kP  /  'text'  r before I, F or A  r(...)
// e.g. "2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0" or "1X,45('-')".
// Programs keep their layouts as constants and reuse them for every record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "field_scan.h"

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

// One field edit of a layout's first pass on input, with the positioning
// that comes before it folded into one move: a layout without a slash reads
// its first record through these steps instead of walking the layout.
struct InputStep {
  std::uint32_t element = 0;  // the field edit
  std::uint32_t advance = 0;  // columns moved forward, from the start of the record when `tab`
  std::uint32_t column = 0;   // where the field starts when every field before took its width
  std::int32_t width = 0;     // the field edit's
  std::int32_t digits = 0;
  LayoutElement::Kind kind = LayoutElement::Kind::integer;
  bool tab = false;
  detail::FieldWindow window;  // of a numeric field at `column`, in a record of one_go_length()
};

// The step after the last of every plan: of no field kind, so that a read
// in one go needs no other test for the plan's end.
inline constexpr InputStep kEndOfPlan = [] {
  InputStep s;
  s.kind = LayoutElement::Kind::slash;
  return s;
}();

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
  // The field edits up to the end of the layout, when it has no slash and
  // is short enough to be worked out in advance (kEndOfPlan follows them).
  bool has_input_plan() const { return has_plan_; }
  std::span<const InputStep> input_plan() const { return {plan_.data(), plan_size_}; }
  // The least length of a record that holds every field of the plan whole
  // at its column, where a read takes the record's fields in one go while
  // they are plain; SIZE_MAX when the layout has no plan or a numeric field
  // the eight-column read cannot take (wider than sixteen columns).
  std::size_t one_go_length() const { return one_go_length_; }

  // Deepest group nesting a layout may have.
  static constexpr int kMaxDepth = 16;
  // Most edits a first pass may visit to be worked out in advance.
  static constexpr std::size_t kMaxPlanEdits = 1024;

 private:
  void plan_input();
  void plan_columns();

  std::vector<LayoutElement> elements_;
  std::vector<InputStep> plan_;  // and kEndOfPlan after them
  std::string literals_;
  std::size_t reversion_ = 0;
  std::size_t plan_size_ = 0;
  std::size_t one_go_length_ = SIZE_MAX;
  bool has_field_ = false;
  bool has_plan_ = false;
};

}  // namespace recio
