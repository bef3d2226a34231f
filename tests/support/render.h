// A picture as a browser shows it: headless Chromium (as scripts/deps
// installs it) renders an SVG of the scratch directory to a PNG.
#pragma once

#include <string>

#include "scratch.h"

namespace test_support {

// Renders `svg` to `png` in a window of `width` x `height`; true when
// Chromium wrote the picture. Its messages go to chromium.log.
bool render_in_chromium(const Scratch& s, const std::string& svg, const std::string& png, int width,
                        int height);

}  // namespace test_support
