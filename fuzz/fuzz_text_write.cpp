// The writer over arbitrary values and layouts: I, F and A fields of random
// widths (F with random decimals and scale factors), values of every item
// kind including NaN, infinities and extremes. Each field edit works on a
// buffer of exactly its width, so a byte written past it is caught; what it
// writes must be the overflow mark or a right-justified value that reads
// back as the value. The same items then go through a whole write transfer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recio/edit_output.h"
#include "recio/recio.h"

namespace {

struct Field {
  char kind;  // 'I', 'F' or 'A'
  int width;
  int digits;
  int scale;
};

struct Item {
  enum Kind { i16, i32, f32, f64, text, word } kind;
  std::int64_t integer = 0;
  double real = 0;
  std::string chars;
};

[[noreturn]] void fail(const char* what, const Field& f, std::string_view out) {
  std::fprintf(stderr, "%s: %c%d.%d scale %d gave \"%.*s\"\n", what, f.kind, f.width, f.digits,
               f.scale, static_cast<int>(out.size()), out.data());
  std::abort();
}

// Right-justified: blanks, then no blank up to the end of the field.
void check_justified(const Field& f, std::string_view out) {
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string_view::npos) fail("blank numeric field", f, out);
  if (out.find(' ', first) != std::string_view::npos) fail("not right-justified", f, out);
}

bool all_stars(std::string_view out) {
  return out.find_first_not_of('*') == std::string_view::npos;
}

void check_integer(const Field& f, std::int64_t v) {
  std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(f.width)]);
  recio::edit_integer(buf.get(), f.width, v);
  const std::string_view out(buf.get(), static_cast<std::size_t>(f.width));
  const std::string digits = std::to_string(v);
  if (digits.size() > out.size()) {
    if (!all_stars(out)) fail("missing overflow mark", f, out);
    return;
  }
  check_justified(f, out);
  if (out.substr(out.size() - digits.size()) != digits) fail("wrong integer", f, out);
}

void check_real(const Field& f, double v, int max_digits) {
  std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(f.width)]);
  recio::edit_real(buf.get(), f.width, f.digits, f.scale, v, max_digits);
  const std::string_view out(buf.get(), static_cast<std::size_t>(f.width));
  if (all_stars(out)) return;
  check_justified(f, out);
  if (!std::isfinite(v)) return;
  const std::string text(out.substr(out.find_first_not_of(' ')));
  if (text.find_first_not_of("-.0123456789") != std::string::npos) fail("bad character", f, out);
  if (text.find('.') == std::string::npos) fail("no decimal point", f, out);
  if (text.size() - text.find('.') - 1 != static_cast<std::size_t>(f.digits))
    fail("wrong decimals", f, out);
  // The printed value is v x 10^k rounded to d decimals and to max_digits
  // significant digits.
  const double shown = std::strtod(text.c_str(), nullptr);
  const double want = v * std::pow(10.0, f.scale);
  if (!std::isfinite(want)) return;
  const double tolerance =
      0.5000001 * std::pow(10.0, -f.digits) + std::fabs(want) * std::pow(10.0, 1 - max_digits);
  if (std::fabs(shown - want) > tolerance) fail("wrong value", f, out);
}

std::string notation_of(const std::vector<Field>& fields, FuzzedDataProvider& in) {
  std::string n;
  for (const Field& f : fields) {
    if (!n.empty()) n += ',';
    if (in.ConsumeBool()) n += std::to_string(in.ConsumeIntegralInRange(1, 5)) + "X,";
    if (in.ConsumeBool()) n += "'" + std::string(in.ConsumeIntegralInRange(0, 6), '=') + "',";
    if (f.kind == 'F') n += std::to_string(f.scale) + "P,";
    n += f.kind;
    n += std::to_string(f.width);
    if (f.kind == 'F') n += "." + std::to_string(f.digits);
  }
  if (in.ConsumeBool()) n += ",'|'";
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<Field> fields(in.ConsumeIntegralInRange<std::size_t>(1, 8));
  for (Field& f : fields) {
    const int kind = in.ConsumeIntegralInRange(0, 2);
    f.kind = "IFA"[kind];
    f.width = in.ConsumeIntegralInRange(1, 80);
    f.digits = in.ConsumeIntegralInRange(0, 40);
    f.scale = in.ConsumeIntegralInRange(-8, 8);
  }
  const std::string notation = notation_of(fields, in);

  // Items for one to three passes over the layout, each suiting its field.
  std::vector<Item> items;
  const std::size_t passes = in.ConsumeIntegralInRange<std::size_t>(1, 3);
  for (std::size_t p = 0; p < passes; ++p) {
    for (const Field& f : fields) {
      Item item;
      if (f.kind == 'I') {
        if (in.ConsumeBool()) {
          item.kind = Item::i16;
          item.integer = in.ConsumeIntegral<std::int16_t>();
        } else {
          item.kind = Item::i32;
          item.integer = in.ConsumeIntegral<std::int32_t>();
        }
        check_integer(f, item.integer);
      } else if (f.kind == 'F') {
        if (in.ConsumeBool()) {
          item.kind = Item::f32;
          const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
          float v;
          std::memcpy(&v, &bits, sizeof v);
          item.real = v;
          check_real(f, item.real, 7);
        } else {
          item.kind = Item::f64;
          const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
          std::memcpy(&item.real, &bits, sizeof item.real);
          check_real(f, item.real, 16);
        }
      } else {
        item.kind = in.ConsumeBool() ? Item::text : Item::word;
        item.chars = in.ConsumeRandomLengthString(item.kind == Item::word ? 4 : 100);
        if (item.kind == Item::word) item.chars.resize(4, ' ');
        for (char& c : item.chars) {
          if (c == '\r' || c == '\n') c = '?';  // a line end in a text would split the record
        }
        std::unique_ptr<char[]> buf(new char[static_cast<std::size_t>(f.width)]);
        recio::edit_text(buf.get(), f.width, item.chars);
      }
      items.push_back(std::move(item));
    }
  }

  // The whole transfer, into a file.
  const std::string path = fuzz::scratch_path("listing");
  const int status = fuzz::run([&] {
    const recio::RecordLayout layout(notation);
    recio::TextFile& out = *recio::open_text(path, recio::OpenMode::existing_or_new);
    recio::Writer w(out, layout);
    for (const Item& item : items) {
      switch (item.kind) {
        case Item::i16:
          w(static_cast<std::int16_t>(item.integer));
          break;
        case Item::i32:
          w(static_cast<std::int32_t>(item.integer));
          break;
        case Item::f32:
          w(static_cast<float>(item.real));
          break;
        case Item::f64:
          w(item.real);
          break;
        case Item::text:
          w(std::string_view(item.chars));
          break;
        case Item::word:
          w(recio::TextWord::of(item.chars));
          break;
      }
    }
    w.finish();
    recio::close(out);
  });
  if (status != -1) std::abort();
  // One record per pass, each ending in CR LF.
  const std::string written = fuzz::file_content(path);
  std::size_t records = 0;
  for (std::size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++records;
  if (records != passes || !written.ends_with("\r\n")) {
    std::fprintf(stderr, "layout %s: %zu records for %zu passes\n", notation.c_str(), records,
                 passes);
    std::abort();
  }
  return 0;
}
