// A text word: a 32-bit item that holds four characters, first character in
// the lowest byte. Titles are held as arrays of them; one-character codes are
// read into one and compared with a constant.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace recio {

struct TextWord {
  std::array<char, 4> chars{' ', ' ', ' ', ' '};

  // The word holding `text` left-justified and padded with blanks.
  static constexpr TextWord of(std::string_view text) {
    TextWord w;
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i) w.chars[i] = text[i];
    return w;
  }
  // The 32-bit integer whose bytes are the four characters.
  constexpr std::int32_t bits() const {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(chars[i]);
    return static_cast<std::int32_t>(u);
  }
  friend constexpr bool operator==(const TextWord&, const TextWord&) = default;
};

static_assert(sizeof(TextWord) == 4);

}  // namespace recio
