#include "recio/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace recio {
namespace {

using Kind = LayoutElement::Kind;

TEST(Layout, ParsesTheSystemsNotation) {
  const RecordLayout link("2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0");
  const auto e = link.elements();
  ASSERT_EQ(e.size(), 10u);
  EXPECT_EQ(e[0].kind, Kind::integer);
  EXPECT_EQ(e[0].repeat, 2);
  EXPECT_EQ(e[0].width, 5);
  EXPECT_EQ(e[2].kind, Kind::real);
  EXPECT_EQ(e[2].digits, 2);
  EXPECT_EQ(e[5].kind, Kind::skip);
  EXPECT_EQ(e[5].value, 6);
  EXPECT_TRUE(link.has_field_edit());
  EXPECT_EQ(link.reversion_point(), 0u);

  const RecordLayout grouped("A1,I5,T7,2(1X,F10.0)");
  EXPECT_EQ(grouped.elements()[2].kind, Kind::tab);
  EXPECT_EQ(grouped.elements()[2].value, 7);
  EXPECT_EQ(grouped.reversion_point(), 3u);

  const RecordLayout scaled("1X,2I4,-3P,F10.1,0P,F7.1");
  EXPECT_EQ(scaled.elements()[2].kind, Kind::scale);
  EXPECT_EQ(scaled.elements()[2].value, -3);

  const RecordLayout text("'It''s',45('-'),/");
  EXPECT_EQ(text.literal(text.elements()[0]), "It's");
  EXPECT_EQ(text.elements()[1].kind, Kind::group_open);
  EXPECT_EQ(text.elements()[1].repeat, 45);
  EXPECT_FALSE(text.has_field_edit());

  const RecordLayout nested("2(I2,3(F4.1,1X)),I3");
  EXPECT_EQ(nested.reversion_point(), 0u);
  EXPECT_EQ(nested.elements()[6].kind, Kind::group_close);
}

// The first pass worked out for reading: each field edit with the move
// before it, "T" for one counted from the start of the record.
TEST(Layout, InputPlanFoldsThePositioningBeforeEachField) {
  const struct {
    const char* layout;
    const char* plan;  // nullptr: no plan, the walk decides
  } cases[] = {
      {"2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0", "0 0 0 0 1 6 0 0 0 0"},
      {"A1,I5,T7,2(1X,F10.0)", "0 0 T7 1"},
      {"10X,I4,9X,F10.0,6X,F10.0,6X,F10.0", "10 9 6 6"},
      {"20A4,T1,I1,1X,I1", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 T0 1"},
      {"1X,-3P,F10.1,'x',T3,2X,I2,3X", "1 T4"},
      {"I5,/,I5", nullptr},
      {"I5,2(/)", nullptr},
      {"'text only'", nullptr},
      {"1000(1000(I1))", nullptr},  // too long to work out
  };
  for (const auto& c : cases) {
    const RecordLayout layout(c.layout);
    if (c.plan == nullptr) {
      EXPECT_FALSE(layout.has_input_plan()) << c.layout;
      continue;
    }
    ASSERT_TRUE(layout.has_input_plan()) << c.layout;
    std::string plan;
    for (const InputStep& s : layout.input_plan()) {
      if (!plan.empty()) plan += ' ';
      plan += (s.tab ? "T" : "") + std::to_string(s.advance);
      EXPECT_TRUE(layout.elements()[s.element].is_field()) << c.layout;
    }
    EXPECT_EQ(plan, c.plan) << c.layout;
  }
}

// Where each field of the plan starts when the fields before it take their
// whole widths, and the least record that holds them all for a read in one
// go: at least the eight columns the numeric read takes, none when a
// numeric field is beyond it.
TEST(Layout, PlanColumnsAndTheRecordThatHoldsThem) {
  const struct {
    const char* layout;
    const char* columns;
    std::size_t one_go_length;
  } cases[] = {
      {"2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0", "0 5 10 11 16 26 28 30 32 38", 44},
      {"A1,I5,T7,2(1X,F10.0)", "0 1 7 18", 28},
      {"20A4,T1,I1,1X,I1", "0 4 8 12 16 20 24 28 32 36 40 44 48 52 56 60 64 68 72 76 0 2", 80},
      {"T30,I2,T3,I1", "29 2", 31},  // back as well as forward
      {"I2", "0", 8},
      {"A1", "0", 1},
      {"I5,5X,F16.0", "0 10", 26},
      {"I5,5X,F17.0", "0 10", SIZE_MAX},  // wider than sixteen
      {"I10", "0", SIZE_MAX},             // wider than eight before column 16
      {"I5,/,I5", "", SIZE_MAX},          // no plan
  };
  for (const auto& c : cases) {
    const RecordLayout layout(c.layout);
    std::string columns;
    for (const InputStep& s : layout.input_plan()) {
      if (!columns.empty()) columns += ' ';
      columns += std::to_string(s.column);
    }
    EXPECT_EQ(columns, c.columns) << c.layout;
    EXPECT_EQ(layout.one_go_length(), c.one_go_length) << c.layout;
  }
}

TEST(Layout, MalformedLayoutsEndTheProgram) {
  for (const char* bad :
       {"I", "F5", "F5.", "2(I5", "I5)", "Q3", "'open", "I5,,I5", "0I5", "I5 I5"}) {
    EXPECT_DEATH(RecordLayout{bad}, "malformed layout") << bad;
  }
}

}  // namespace
}  // namespace recio
