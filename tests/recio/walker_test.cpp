// The layout walk alone, under a context that writes down what the walker
// asks of it: each field edit handed out for an item, each control edit
// carried out, each new record started when the layout ends with items left.
#include "recio/walker.h"

#include <gtest/gtest.h>

#include <string>

namespace recio {
namespace {

using Kind = LayoutElement::Kind;

class TraceContext {
 public:
  TraceContext(const RecordLayout& layout, int records) : layout_(layout), records_(records) {}

  bool control(const LayoutElement& e) {
    switch (e.kind) {
      case Kind::skip:
        return add("X" + std::to_string(e.value));
      case Kind::tab:
        return add("T" + std::to_string(e.value));
      case Kind::scale:
        return add(std::to_string(e.value) + "P");
      case Kind::literal:
        return add("'" + std::string(layout_.literal(e)) + "'");
      case Kind::slash:
        add("/");
        return take_record();
      default:
        return add("?");
    }
  }
  bool new_record() {
    add("(new)");
    return take_record();
  }
  void field(const LayoutElement& e) {
    std::string f = e.kind == Kind::integer ? "I" : e.kind == Kind::real ? "F" : "A";
    f += std::to_string(e.width);
    if (e.kind == Kind::real) f += "." + std::to_string(e.digits);
    add(f);
  }
  bool add(const std::string& event) {
    trace += trace.empty() ? event : " " + event;
    return true;
  }

  std::string trace;

 private:
  // A context with no record left ends the transfer, as the end of the
  // file does on input.
  bool take_record() {
    if (records_ == 0) return false;
    if (records_ > 0) --records_;
    return true;
  }

  const RecordLayout& layout_;
  int records_;  // further records the context gives; -1 without limit
};

struct Case {
  const char* layout;
  int items;
  int records;  // -1: as many as asked for
  const char* trace;
};

// "end": the walker handed out no field for an item; the rest of a trace is
// what finishing the transfer carries out.
const Case kCases[] = {
    {"'PI=',F9.7", 1, -1, "'PI=' F9.7"},
    {"'PI=',F9.7,/,3X,'done'", 1, -1, "'PI=' F9.7 / X3 'done'"},
    {"2I5,I1,F4.2", 4, -1, "I5 I5 I1 F4.2"},
    {"3F4.1", 4, -1, "F4.1 F4.1 F4.1 (new) F4.1"},
    {"I2,'x',I3,'y'", 1, -1, "I2 'x'"},
    {"'a',/,'b'", 0, -1, "'a' / 'b'"},
    {"'a',/,'b'", 1, -1, "'a' / 'b' end"},
    {"1X,-3P,F10.1,0P,F7.1", 2, -1, "X1 -3P F10.1 0P F7.1"},
    {"20A4,T1,I1,1X,I1", 22, -1,
     "A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 A4 T1 I1 X1 I1"},
    {"A1,I5,T7,2(1X,F10.0)", 6, -1, "A1 I5 T7 X1 F10.0 X1 F10.0 (new) X1 F10.0 X1 F10.0"},
    {"2(I2,3(F4.1,1X)),I3", 10, -1,
     "I2 F4.1 X1 F4.1 X1 F4.1 X1 I2 F4.1 X1 F4.1 X1 F4.1 X1 I3 (new) I2"},
    // Reversion goes back to the group: the 1X before it is not repeated.
    {"1X,2(I1,'-'),'|'", 5, -1, "X1 I1 '-' I1 '-' '|' (new) I1 '-' I1 '-' '|' (new) I1 '-'"},
    {"I5,/,I5", 2, 0, "I5 / end"},
    {"I5", 3, 1, "I5 (new) I5 (new) end"},
    {"45('-')", 0, -1,
     "'-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' "
     "'-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-' '-'"},
};

TEST(Walker, TracesOfLayouts) {
  for (const Case& c : kCases) {
    const RecordLayout layout(c.layout);
    TraceContext ctx(layout, c.records);
    detail::Walker walker(layout);
    bool ended = false;
    for (int i = 0; i < c.items && !ended; ++i) {
      if (const LayoutElement* e = walker.next_field(ctx)) {
        ctx.field(*e);
      } else {
        ctx.add("end");
        ended = true;
      }
    }
    if (!ended) walker.finish(ctx);
    EXPECT_EQ(ctx.trace, c.trace) << c.layout << " with " << c.items << " items";
  }
}

}  // namespace
}  // namespace recio
