/*
 * Reads an XML text once from left to right and gives the first problem as a message, or an empty
 * string when it finds none. A Checker holds the text, a byte position that only moves forward,
 * the stack of open elements and the count of root elements. run() hands each stretch to markup()
 * at a '<' and to text() elsewhere, and both use reference(), while markup() also uses name(). An
 * empty string from a step means go on; a message is passed straight up, so the scan ends at the
 * first problem.
 */
#include "xml_check.h"

#include <set>
#include <vector>

namespace vmtfile_test {

namespace {

// Bytes from 0x80 up count as name characters, so names in UTF-8 pass without being decoded.
bool name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Checker {
 public:
  explicit Checker(std::string_view s) : s_(s) {}

  std::string run() {
    if (s_.substr(0, 5) == "<?xml") {
      const auto end = s_.find("?>");
      if (end == std::string_view::npos) return fail("unclosed XML declaration");
      at_ = end + 2;
    }
    while (at_ < s_.size()) {
      if (s_[at_] == '<') {
        if (auto p = markup(); !p.empty()) return p;
      } else {
        if (auto p = text(); !p.empty()) return p;
      }
    }
    if (!open_.empty()) return fail("element <" + open_.back() + "> not closed");
    if (roots_ != 1) return fail("there must be one root element");
    return {};
  }

 private:
  std::string fail(const std::string& what) const {
    return what + " at byte " + std::to_string(at_);
  }

  std::string text() {
    while (at_ < s_.size() && s_[at_] != '<') {
      const char c = s_[at_];
      if (c == '>') return fail("'>' in text");
      if (c == '&') {
        if (auto p = reference(); !p.empty()) return p;
        continue;
      }
      if (open_.empty() && !space(c)) return fail("text outside the root element");
      ++at_;
    }
    return {};
  }

  // Called with at_ on the '&'. It moves past the ';' only on success, so a message gives the byte
  // of the '&'.
  std::string reference() {
    const auto end = s_.find(';', at_);
    if (end == std::string_view::npos) return fail("unterminated reference");
    const std::string_view ref = s_.substr(at_ + 1, end - at_ - 1);
    static const std::set<std::string_view> kKnown = {"amp", "lt", "gt", "quot", "apos"};
    bool ok = kKnown.count(ref) > 0;
    // A character reference: for "&#x41;" ref is "#x41", and the digits are tested from index 2.
    // "&#x;" has no digit to fail the loop, so the size test after it refuses it.
    if (!ok && ref.size() > 1 && ref[0] == '#') {
      ok = true;
      const bool hex = ref[1] == 'x';
      for (std::size_t i = hex ? 2 : 1; i < ref.size(); ++i) {
        const char c = ref[i];
        const bool digit =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        ok = ok && digit;
      }
      ok = ok && ref.size() > (hex ? 2u : 1u);
    }
    if (!ok) return fail("unknown reference &" + std::string(ref) + ";");
    at_ = end + 1;
    return {};
  }

  std::string name(std::string& out) {
    if (at_ >= s_.size() || !name_start(s_[at_])) return fail("expected a name");
    const std::size_t start = at_;
    while (at_ < s_.size() && name_char(s_[at_])) ++at_;
    out = std::string(s_.substr(start, at_ - start));
    return {};
  }

  void skip_space() {
    while (at_ < s_.size() && space(s_[at_])) ++at_;
  }

  std::string markup() {
    if (s_.substr(at_, 4) == "<!--") {
      const auto end = s_.find("-->", at_ + 4);
      if (end == std::string_view::npos) return fail("unclosed comment");
      at_ = end + 3;
      return {};
    }
    if (s_.substr(at_, 2) == "</") {
      at_ += 2;
      std::string n;
      if (auto p = name(n); !p.empty()) return p;
      skip_space();
      if (at_ >= s_.size() || s_[at_] != '>') return fail("bad end tag");
      ++at_;
      // Only the innermost open element may close: in "<a><b></a>" the top of the stack is b, so
      // the end tag of a is refused.
      if (open_.empty() || open_.back() != n) return fail("end tag </" + n + "> does not match");
      open_.pop_back();
      return {};
    }
    ++at_;
    std::string n;
    if (auto p = name(n); !p.empty()) return p;
    // Counted before the element is pushed, and for self-closing ones too: "<a/><b/>" makes two
    // roots, which run() refuses at the end.
    if (open_.empty()) ++roots_;
    std::set<std::string> attributes;
    for (;;) {
      // Noted before the space is skipped, so that a="1"b="2" can be refused below, while '>' and
      // "/>" need no space before them.
      const bool spaced = at_ < s_.size() && space(s_[at_]);
      skip_space();
      if (at_ >= s_.size()) return fail("unclosed tag <" + n + ">");
      if (s_[at_] == '>') {
        ++at_;
        open_.push_back(n);
        return {};
      }
      if (s_.substr(at_, 2) == "/>") {
        at_ += 2;
        return {};
      }
      if (!spaced) return fail("attributes must be separated by space");
      std::string a;
      if (auto p = name(a); !p.empty()) return p;
      if (!attributes.insert(a).second) return fail("attribute " + a + " repeated");
      skip_space();
      if (at_ >= s_.size() || s_[at_] != '=') return fail("attribute " + a + " without value");
      ++at_;
      skip_space();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return fail("unquoted value");
      const char quote = s_[at_++];
      while (at_ < s_.size() && s_[at_] != quote) {
        if (s_[at_] == '<') return fail("'<' in an attribute value");
        if (s_[at_] == '&') {
          if (auto p = reference(); !p.empty()) return p;
          continue;
        }
        ++at_;
      }
      if (at_ >= s_.size()) return fail("unclosed attribute value");
      ++at_;
    }
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::vector<std::string> open_;
  int roots_ = 0;
};

}  // namespace

std::string xml_problem(std::string_view xml) { return Checker(xml).run(); }

}  // namespace vmtfile_test
