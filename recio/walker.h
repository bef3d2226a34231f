// Walks a layout for one transfer: hands out the next field edit for each
// item and carries out the control edits met on the way through a context,
// the reader or the writer:
//
//   bool control(const LayoutElement& e);  // X, T, P, / or a literal
//   bool new_record();                     // the layout ended and items remain
//
// Either returns false to end the transfer there (end of file on input).
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout.h"

namespace recio::detail {

class Walker {
 public:
  explicit Walker(const RecordLayout& layout) : layout_(layout) {}

  // The field edit for the next item, or nullptr when the context ended the
  // transfer or the layout has no field edit.
  template <class Context>
  const LayoutElement* next_field(Context& ctx) {
    if (field_left_ > 0) {
      --field_left_;
      return field_;
    }
    const auto elements = layout_.elements();
    while (true) {
      if (pc_ == elements.size()) {
        if (!layout_.has_field_edit()) return nullptr;
        if (!ctx.new_record()) return nullptr;
        pc_ = layout_.reversion_point();
        depth_ = 0;
        continue;
      }
      const LayoutElement& e = elements[pc_];
      if (step_group(e)) continue;
      ++pc_;
      if (e.is_field()) {
        field_ = &e;
        field_left_ = e.repeat - 1;
        return field_;
      }
      if (!ctx.control(e)) return nullptr;
    }
  }

  // Goes on as if the first pass over the layout had been walked to its end
  // (the reader took it through the layout's input plan).
  void skip_first_pass() {
    pc_ = layout_.elements().size();
    field_left_ = 0;
    depth_ = 0;
  }

  // Carries out the control edits up to the next field edit or the end.
  template <class Context>
  void finish(Context& ctx) {
    if (field_left_ > 0) return;
    const auto elements = layout_.elements();
    while (pc_ < elements.size()) {
      const LayoutElement& e = elements[pc_];
      if (e.is_field()) return;
      if (step_group(e)) continue;
      ++pc_;
      if (!ctx.control(e)) return;
    }
  }

 private:
  struct Frame {
    std::int32_t open;
    std::int32_t remaining;
  };

  // Steps over a group edge; true when it was one.
  bool step_group(const LayoutElement& e) {
    if (e.kind == LayoutElement::Kind::group_open) {
      stack_[depth_++] = Frame{static_cast<std::int32_t>(pc_), e.repeat};
      ++pc_;
      return true;
    }
    if (e.kind == LayoutElement::Kind::group_close) {
      Frame& top = stack_[depth_ - 1];
      if (--top.remaining > 0) {
        pc_ = static_cast<std::size_t>(top.open) + 1;
      } else {
        --depth_;
        ++pc_;
      }
      return true;
    }
    return false;
  }

  const RecordLayout& layout_;
  std::size_t pc_ = 0;
  const LayoutElement* field_ = nullptr;
  std::int32_t field_left_ = 0;
  Frame stack_[RecordLayout::kMaxDepth];
  int depth_ = 0;
};

}  // namespace recio::detail
