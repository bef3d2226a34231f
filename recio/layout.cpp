/*
 * Turns layout notation into a flat vector of elements, then works out in advance how a read would
 * move through it. A recursive parser appends elements and gathers literal text in one shared
 * string; the constructor checks that the whole notation was used and finds the reversion point.
 * Only then is the input plan built, because its steps refer to elements by index. Planning walks
 * the layout once, keeps the steps only if that pass reached its end, and finally computes columns
 * and the record length that allows a read in one go.
 */
#include "layout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "walker.h"

namespace recio {
namespace {

using Kind = LayoutElement::Kind;

class Parser {
 public:
  Parser(std::string_view text, std::vector<LayoutElement>& out, std::string& literals)
      : text_(text), out_(out), literals_(literals) {}

  // Stops at the end of the text or at a ')' without consuming it, so the caller decides which was
  // due: parse_item requires the ')' for a group, the constructor requires the end. The depth
  // check bounds the recursion between this method and parse_item.
  void parse_list(int depth) {
    if (depth >= RecordLayout::kMaxDepth) fail("groups nested too deep");
    bool expect_item = true;
    while (true) {
      skip_blanks();
      if (at_end() || peek() == ')') return;
      if (peek() == ',') {
        if (expect_item) fail("empty element");
        ++at_;
        expect_item = true;
        continue;
      }
      if (peek() == '/') {
        ++at_;
        push(Kind::slash);
        expect_item = false;
        continue;
      }
      if (!expect_item) fail("',' expected");
      parse_item(depth);
      expect_item = false;
    }
  }

  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return text_[at_]; }

  [[noreturn]] void fail(const char* why) const {
    std::fprintf(stderr, "recio: malformed layout \"%.*s\" at column %zu: %s\n",
                 static_cast<int>(text_.size()), text_.data(), at_ + 1, why);
    std::abort();
  }

 private:
  void skip_blanks() {
    while (!at_end() && (peek() == ' ' || peek() == '\t')) ++at_;
  }

  // Returns false with the position back at the sign, if there was one, when no digit follows, so
  // the caller can try something else there.
  bool number(long& value, bool allow_sign) {
    skip_blanks();
    std::size_t start = at_;
    bool negative = false;
    if (allow_sign && !at_end() && (peek() == '-' || peek() == '+')) {
      negative = peek() == '-';
      ++at_;
    }
    long v = 0;
    std::size_t digits = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      v = v * 10 + (peek() - '0');
      // Tested after each digit, so v stays small enough never to overflow, however many digits
      // are written.
      if (v > 1000000) fail("number too large");
      ++at_;
      ++digits;
    }
    if (digits == 0) {
      at_ = start;
      return false;
    }
    value = negative ? -v : v;
    return true;
  }

  long positive() {
    long v = 0;
    if (!number(v, false) || v <= 0) fail("positive number expected");
    return v;
  }

  // The reference holds only until the next push, which may reallocate the vector; fill in the
  // element before parsing anything that pushes.
  LayoutElement& push(Kind kind) {
    LayoutElement e;
    e.kind = kind;
    out_.push_back(e);
    return out_.back();
  }

  // The leading number is read before its meaning is known: in "-2P" it is the scale factor
  // itself, in "2I5" a repeat count.
  void parse_item(int depth) {
    long count = 0;
    const bool counted = number(count, true);
    skip_blanks();
    if (at_end()) fail("element expected");
    const char c = static_cast<char>(peek() & ~0x20);  // upper case letters
    if (counted && (peek() == 'P' || peek() == 'p')) {
      ++at_;
      push(Kind::scale).value = static_cast<std::int32_t>(count);
      return;
    }
    // Comes after the P case, since a scale factor may be zero or negative and a repeat count may
    // not.
    if (counted && count <= 0) fail("repeat count must be positive");
    const std::int32_t repeat = counted ? static_cast<std::int32_t>(count) : 1;
    // Tested on peek() and not on c: clearing bit 0x20 turns '(' and the quote into control
    // characters.
    if (peek() == '(') {
      ++at_;
      push(Kind::group_open).repeat = repeat;
      parse_list(depth + 1);
      skip_blanks();
      if (at_end() || peek() != ')') fail("')' expected");
      ++at_;
      push(Kind::group_close);
      return;
    }
    if (peek() == '\'') {
      if (counted) fail("a literal takes no repeat count; use r('text')");
      ++at_;
      const std::size_t offset = literals_.size();
      while (true) {
        if (at_end()) fail("unterminated literal");
        if (peek() == '\'') {
          // A doubled quote stands for one quote inside the text: 'it''s' stores it's, with length
          // 4.
          if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
            literals_.push_back('\'');
            at_ += 2;
            continue;
          }
          ++at_;
          break;
        }
        literals_.push_back(peek());
        ++at_;
      }
      LayoutElement& e = push(Kind::literal);
      // An offset and not a pointer, because later literals may make the shared string reallocate.
      e.text_offset = static_cast<std::uint32_t>(offset);
      e.text_length = static_cast<std::uint32_t>(literals_.size() - offset);
      return;
    }
    ++at_;
    switch (c) {
      case 'I':
      case 'A': {
        LayoutElement& e = push(c == 'I' ? Kind::integer : Kind::text);
        e.repeat = repeat;
        e.width = static_cast<std::int32_t>(positive());
        return;
      }
      case 'F': {
        const std::int32_t width = static_cast<std::int32_t>(positive());
        skip_blanks();
        if (at_end() || peek() != '.') fail("'.' expected in Fw.d");
        ++at_;
        long digits = 0;
        if (!number(digits, false)) fail("digits expected in Fw.d");
        LayoutElement& e = push(Kind::real);
        e.repeat = repeat;
        e.width = width;
        e.digits = static_cast<std::int32_t>(digits);
        return;
      }
      case 'X':
        push(Kind::skip).value = repeat;
        return;
      case 'T': {
        if (counted) fail("T takes no count before it");
        push(Kind::tab).value = static_cast<std::int32_t>(positive());
        return;
      }
      default:
        // Steps back so that the reported column is that of the unknown letter.
        --at_;
        fail("unknown element");
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<LayoutElement>& out_;
  std::string& literals_;
};

}  // namespace

RecordLayout::RecordLayout(std::string_view notation) {
  Parser parser(notation, elements_, literals_);
  parser.parse_list(0);
  if (!parser.at_end()) parser.fail("unbalanced ')'");
  int depth = 0;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const LayoutElement& e = elements_[i];
    if (e.kind == LayoutElement::Kind::group_open) {
      // Each group opened at depth 0 overwrites the last one: "I5,2(F4.1,1X)" gives index 1, the
      // group_open after the integer. With no group it stays 0, the start.
      if (depth == 0) reversion_ = i;
      ++depth;
    } else if (e.kind == LayoutElement::Kind::group_close) {
      --depth;
    } else if (e.is_field()) {
      has_field_ = true;
    }
  }
  plan_input();
}

namespace {

// Walks the first pass of a layout as a read would, writing down each field
// edit and the positioning before it.
class PlanContext {
 public:
  PlanContext(const RecordLayout& layout, std::vector<InputStep>& plan)
      : layout_(layout), plan_(plan) {}

  bool control(const LayoutElement& e) {
    if (++edits_ > RecordLayout::kMaxPlanEdits) return fail();
    switch (e.kind) {
      case Kind::skip:
        next_.advance += static_cast<std::uint32_t>(e.value);
        return true;
      case Kind::tab:
        // A tab is absolute, so it replaces the moves gathered so far, while later skips add to
        // it: "T10,2X,I3" gives advance 9 + 2 = 11 with tab set.
        next_.advance = static_cast<std::uint32_t>(e.value - 1);
        next_.tab = true;
        return true;
      case Kind::slash:
        return fail();
      default:  // scale factors and literals do nothing on input
        return true;
    }
  }
  // The end of the first pass.
  bool new_record() {
    ended_ = true;
    return false;
  }
  bool field(const LayoutElement& e) {
    if (++edits_ > RecordLayout::kMaxPlanEdits) return fail();
    // The index comes from the address, so e must be the layout's own element and not a copy.
    next_.element = static_cast<std::uint32_t>(&e - layout_.elements().data());
    next_.width = e.width;
    next_.digits = e.digits;
    next_.kind = e.kind;
    plan_.push_back(next_);
    // The next field starts with no positioning; moves after the last field are never stored.
    next_ = InputStep{};
    return true;
  }
  bool complete() const { return ended_ && !failed_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }

  const RecordLayout& layout_;
  std::vector<InputStep>& plan_;
  InputStep next_;
  std::size_t edits_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace

void RecordLayout::plan_input() {
  if (has_field_) {  // else nothing to read: the walk decides what the layout does
    PlanContext ctx(*this, plan_);
    detail::Walker walker(*this);
    while (const LayoutElement* e = walker.next_field(ctx)) {
      if (!ctx.field(*e)) break;
    }
    has_plan_ = ctx.complete();
    if (has_plan_) {
      plan_columns();
    } else {
      plan_.clear();
    }
  }
  // Taken before the end mark is added, so input_plan() leaves it out. plan_columns() has also run
  // by now; it would take the mark, which is not text, for a numeric field.
  plan_size_ = plan_.size();
  plan_.push_back(kEndOfPlan);
  plan_.shrink_to_fit();
}

// Each field's column when the fields before it take their whole widths,
// as they do in a record long enough unless a comma ends one early; and
// where the eight-column read finds each numeric field there.
void RecordLayout::plan_columns() {
  std::size_t column = 0, length = 0;
  bool numeric = false;
  for (InputStep& s : plan_) {
    column = s.tab ? s.advance : column + s.advance;
    s.column = static_cast<std::uint32_t>(column);
    column += static_cast<std::size_t>(s.width);
    // A tab can move back, so the last field need not reach furthest: "I5,F4.2,T3,A2" puts its
    // fields at columns 0, 5 and 2, and the length is 9.
    if (column > length) length = column;
    numeric = numeric || s.kind != Kind::text;
  }
  if (numeric && length < 8) length = 8;  // the least record the eight-column read takes
  // A second pass, because each window depends on the final length. If one numeric field has no
  // window, one_go_length_ stays SIZE_MAX and the plan itself remains usable.
  for (InputStep& s : plan_) {
    if (s.kind != Kind::text &&
        !detail::window_of(length, s.column, static_cast<std::size_t>(s.width), s.window))
      return;
  }
  one_go_length_ = length;
}

}  // namespace recio
