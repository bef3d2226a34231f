// The table-driven fields of vmtfile csv write what the plain writers of
// number_text write: every VMT and speed around and across the tables'
// ends, every 16-bit value, and every hour, with the bytes past the text
// left for the next field.
#include "vmtfile/csv_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

namespace csv_fields = vmtfile::csv_fields;

std::string plain_hundredths(std::int32_t v) {
  char text[number_text::kRoom];
  return std::string(text, number_text::put_hundredths(text, v));
}

std::string fast_hundredths(std::int32_t v) {
  char text[number_text::kRoom + csv_fields::kSlack];
  return std::string(text, csv_fields::put_hundredths(text, v));
}

TEST(CsvFields, HundredthsAsThePlainWriter) {
  // Every value from below zero to past the table of whole parts, then the
  // ends of the range.
  for (std::int32_t v = -20000; v <= 1200000; ++v)
    ASSERT_EQ(fast_hundredths(v), plain_hundredths(v)) << v;
  for (const std::int32_t v : {INT32_MIN, INT32_MIN + 1, -1000000, 99999999, 100000000, INT32_MAX})
    EXPECT_EQ(fast_hundredths(v), plain_hundredths(v)) << v;
  for (std::int32_t v = INT16_MIN; v <= INT16_MAX; ++v)
    ASSERT_EQ(fast_hundredths(static_cast<std::int16_t>(v)), plain_hundredths(v)) << v;
}

TEST(CsvFields, HourEndAsThePlainWriter) {
  for (std::int32_t h = INT16_MIN; h <= INT16_MAX; ++h) {
    char plain[number_text::kRoom] = {','};
    char* end = number_text::put_signed(plain + 1, static_cast<std::int16_t>(h));
    *end++ = '\r';
    *end++ = '\n';
    char fast[number_text::kRoom + csv_fields::kSlack];
    char* fast_end = csv_fields::put_hour_end(fast, static_cast<std::int16_t>(h));
    ASSERT_EQ(std::string(fast, fast_end), std::string(plain, end)) << h;
  }
}

TEST(CsvFields, FieldsFollowOneAnother) {
  // Each field's slack is written over by the next: the row reads whole.
  char row[4 * (number_text::kRoom + csv_fields::kSlack)];
  char* p = csv_fields::put_hundredths(row, 14585);
  *p++ = ',';
  p = csv_fields::put_hundredths(p, 5);
  p = csv_fields::put_hour_end(p, 7);
  p = csv_fields::put_hundredths(p, -250);
  p = csv_fields::put_hour_end(p, 24);
  EXPECT_EQ(std::string(row, p), "145.85,0.05,7\r\n-2.50,24\r\n");
}

}  // namespace
