#include "recio/layout.h"

#include <gtest/gtest.h>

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

TEST(Layout, MalformedLayoutsEndTheProgram) {
  for (const char* bad :
       {"I", "F5", "F5.", "2(I5", "I5)", "Q3", "'open", "I5,,I5", "0I5", "I5 I5"}) {
    EXPECT_DEATH(RecordLayout{bad}, "malformed layout") << bad;
  }
}

}  // namespace
}  // namespace recio
