/*
 * Holds the out-of-line half of formatted reading and writing. A Reader cuts each item's field out
 * of the current record, placed first by the input plan and then by the walker, and converts it
 * with the edit functions. A Writer gets each field edit from the walker and builds the record in
 * record_ until emit hands it to the channel. The walker calls back into control and new_record on
 * both sides. On input the end of the file sets status_, after which further items are left
 * unchanged; a mismatch or bad field is fatal.
 */
#include "transfer.h"

#include <cassert>
#include <charconv>
#include <cstring>
#include <exception>

#include "edit_input.h"
#include "edit_output.h"

namespace recio {

using Kind = LayoutElement::Kind;

namespace {

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::integer:
      return "I";
    case Kind::real:
      return "F";
    default:
      return "A";
  }
}

}  // namespace

// ---------------------------------------------------------------- reading

// An exception (an end hook that throws out of a fatal error) abandons the
// transfer; a read that met the end of the file has nothing left to do.
Reader::~Reader() {
  assert(finished_ || status_ == Status::end_of_file || std::uncaught_exceptions() > 0);
}

// False stops the walker, so walk_to_field gets nullptr with status_ already set.
bool Reader::new_record() {
  column_ = 0;
  one_go_ = false;
  status_ = source_.next_record(record_);
  return status_ == Status::ok;
}

bool Reader::control(const LayoutElement& e) {
  switch (e.kind) {
    case Kind::skip:
      // Stopping at the record's end keeps the subtraction in room() from wrapping round. In a
      // 10-character record, a skip of 5 from column 8 gives 10, and the next field is empty.
      column_ = std::min(column_ + static_cast<std::size_t>(e.value), record_.size());
      return true;
    case Kind::tab:
      column_ = std::min(static_cast<std::size_t>(e.value - 1), record_.size());
      return true;
    case Kind::slash:
      return new_record();
    default:  // scale factors and literals do nothing on input
      return true;
  }
}

// The report names the edit the layout has, not the kind of item the caller passed.
void Reader::mismatch(Kind kind) {
  fatal(Error::edit_mismatch, Op::read, source_.name(), kind_name(kind));
}

// Past the input plan: the walk through the layout decides.
const LayoutElement* Reader::walk_to_field(Kind kind) {
  if (status_ != Status::ok || finished_) return nullptr;
  // Done once, when the plan runs out. The walker has not moved until then, so it is set to the
  // layout's end; its next step reads a new record and goes on from the reversion point.
  if (!walking_) {
    walker_.skip_first_pass();  // the plan gave the first pass
    walking_ = true;
  }
  const LayoutElement* e = walker_.next_field(*this);
  if (e == nullptr) {
    // With status_ still ok, nullptr can only mean a layout without field edits; at the end of the
    // file new_record has changed status_.
    if (status_ == Status::ok)
      fatal(Error::edit_mismatch, Op::read, source_.name(), "layout has no field edit");
    return nullptr;
  }
  if (e->kind != kind) {
    fatal(Error::edit_mismatch, Op::read, source_.name(), kind_name(e->kind));
  }
  return e;
}

// Returns up to `width` characters and moves the column past them; a short record gives a shorter
// or empty field. A comma ends a numeric field early and is itself passed over: width 6 on
// "12,345" at column 0 returns "12" and leaves the column at 3.
std::string_view Reader::take(int width, bool numeric) {
  const std::size_t start = std::min(column_, record_.size());
  field_start_ = column_;
  std::string_view f = record_.substr(start, static_cast<std::size_t>(width));
  if (numeric) {
    // Fields are a few columns wide: a plain scan beats a library search.
    for (std::size_t comma = 0; comma < f.size(); ++comma) {
      if (f[comma] == ',') {
        column_ = start + comma + 1;
        return f.substr(0, comma);
      }
    }
  }
  column_ = start + f.size();
  return f;
}

// Ends the program for a field that is not a number of its kind, naming
// the record, the columns and what they hold.
void Reader::bad_field(Error e, std::string_view f) {
  char detail[160];
  char* out = detail;
  // Drops whatever no longer fits in `detail`.
  auto put = [&](std::string_view t) {
    for (char c : t) {
      if (out < detail + sizeof detail - 1) *out++ = c;
    }
  };
  auto put_number = [&](std::size_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  };
  if (source_.record_number() > 0) {
    put("record ");
    put_number(static_cast<std::size_t>(source_.record_number()));
    put(", ");
  }
  put("columns ");
  put_number(field_start_ + 1);
  put("-");
  // Columns are reported from 1 and inclusively: field_start_ 4 with three characters gives
  // "columns 5-7". An empty field still names one column.
  put_number(field_start_ + (f.empty() ? 1 : f.size()));
  put(": \"");
  for (std::size_t i = 0; i < f.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(f[i]);
    put(std::string_view(c >= 0x20 && c < 0x7F ? &f[i] : "?", 1));
  }
  put("\"");
  fatal(e, Op::read, source_.name(),
        std::string_view(detail, static_cast<std::size_t>(out - detail)));
}

template <class Int>
void Reader::store_integer_as(std::string_view f, Int& v, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  // The field itself can signal the end of the file; emptying the plan then makes the remaining
  // items do nothing. The last two cases need no break because bad_field does not return.
  switch (read_integer(f, low, high, value)) {
    case FieldResult::ok:
      v = static_cast<Int>(value);
      break;
    case FieldResult::end_of_file:
      status_ = Status::end_of_file;
      end_plan();
      break;
    case FieldResult::invalid:
      bad_field(Error::bad_integer, f);
    case FieldResult::out_of_range:
      bad_field(Error::integer_range, f);
  }
}

template <class Real>
void Reader::store_real_as(std::string_view f, int digits, Real& v) {
  switch (read_real(f, digits, v)) {
    case FieldResult::ok:
      break;
    case FieldResult::end_of_file:
      status_ = Status::end_of_file;
      end_plan();
      break;
    case FieldResult::invalid:
      bad_field(Error::bad_real, f);
    case FieldResult::out_of_range:
      bad_field(Error::real_range, f);
  }
}

// These overloads let the templates in the header reach store_integer_as, whose definition is
// visible only here.
void Reader::store_integer(std::string_view f, std::int16_t& v, std::int64_t low,
                           std::int64_t high) {
  store_integer_as(f, v, low, high);
}

void Reader::store_integer(std::string_view f, std::int32_t& v, std::int64_t low,
                           std::int64_t high) {
  store_integer_as(f, v, low, high);
}

void Reader::store_real(std::string_view f, int digits, float& v) { store_real_as(f, digits, v); }

void Reader::store_real(std::string_view f, int digits, double& v) { store_real_as(f, digits, v); }

Reader& Reader::text_by_field(std::span<char> text) {
  if (one_go_) leave_one_go();
  if (const InputStep* s = planned(Kind::text)) {
    // The width goes along separately because take may return fewer characters at the record's
    // end.
    read_text(take(s->width, false), s->width, text);
  } else if (const LayoutElement* e = walk_to_field(Kind::text)) {
    read_text(take(e->width, false), e->width, text);
  }
  return *this;
}

void Reader::walk_to_end() { walker_.finish(*this); }

// ---------------------------------------------------------------- writing

Writer::Writer(TextChannel& destination, const RecordLayout& layout)
    : destination_(destination), layout_(layout), walker_(layout) {}

Writer::~Writer() { assert(finished_ || std::uncaught_exceptions() > 0); }

void Writer::emit() {
  destination_.put_record(std::string_view(record_, length_));
  column_ = 0;
  length_ = 0;
}

bool Writer::new_record() {
  emit();
  return true;
}

// The `width` columns at the current position; positions passed over
// become blanks.
char* Writer::place(std::size_t width) {
  if (column_ + width > kMaxRecord) {
    fatal(Error::record_too_long, Op::write, destination_.name());
  }
  // Only the gap beyond what is written is blanked, so a tab to the left overwrites earlier
  // characters without shortening the record. With 3 characters written, a skip of 2 and a field
  // of 4 blank columns 3 and 4, and length_ becomes 9. A skip with nothing after it adds no
  // blanks.
  if (column_ > length_) std::memset(record_ + length_, ' ', column_ - length_);
  char* at = record_ + column_;
  column_ += width;
  if (column_ > length_) length_ = column_;
  return at;
}

bool Writer::control(const LayoutElement& e) {
  switch (e.kind) {
    case Kind::skip:
      column_ += static_cast<std::size_t>(e.value);
      return true;
    case Kind::tab:
      // Tab positions count from 1, column_ from 0.
      column_ = static_cast<std::size_t>(e.value - 1);
      return true;
    case Kind::scale:
      // Stays in force for later real fields, across records too, until another scale edit; emit
      // does not reset it.
      scale_ = e.value;
      return true;
    case Kind::slash:
      emit();
      return true;
    case Kind::literal: {
      const std::string_view text = layout_.literal(e);
      std::memcpy(place(text.size()), text.data(), text.size());
      return true;
    }
    default:
      return true;
  }
}

// The next field edit, which must be of `kind`.
const LayoutElement& Writer::field(Kind kind) {
  const LayoutElement* e = walker_.next_field(*this);
  if (e == nullptr)
    fatal(Error::edit_mismatch, Op::write, destination_.name(), "layout has no field edit");
  if (e->kind != kind)
    fatal(Error::edit_mismatch, Op::write, destination_.name(), kind_name(e->kind));
  return *e;
}

Writer& Writer::integer(std::int64_t v) {
  // field() has to come before place(): it carries out the skips, tabs and literals ahead of the
  // field, which settle the column.
  const LayoutElement& e = field(Kind::integer);
  edit_integer(place(static_cast<std::size_t>(e.width)), e.width, v);
  return *this;
}

Writer& Writer::real(double v, int max_digits) {
  const LayoutElement& e = field(Kind::real);
  edit_real(place(static_cast<std::size_t>(e.width)), e.width, e.digits, scale_, v, max_digits);
  return *this;
}

Writer& Writer::text(std::string_view v) {
  const LayoutElement& e = field(Kind::text);
  edit_text(place(static_cast<std::size_t>(e.width)), e.width, v);
  return *this;
}

// A second call does nothing. Slashes left in the layout send out records of their own, and the
// last emit sends the current record even when it is empty.
void Writer::finish() {
  if (finished_) return;
  walker_.finish(*this);
  emit();
  finished_ = true;
}

}  // namespace recio
