// The pieces of the report page: text made safe for HTML, pictures of the
// project's SVG code taken into the page, and the page around the sections
// (its inline style sheet, for the screen and for print).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "outputs/output_file.h"

namespace inventory {

// Text made safe for HTML character data and attribute values.
std::string html(std::string_view raw);

// A number with `decimals` places ("%.*f"), no sign on a value that rounds
// to zero.
std::string fixed(double v, int decimals);
// An integer with thin groups of three digits for reading: 1 234 567.
std::string grouped(long long v);

// A scratch directory for the pictures that the SVG writers write as files;
// removed with all it holds.
class PictureDir {
 public:
  PictureDir();
  ~PictureDir();
  PictureDir(const PictureDir&) = delete;
  PictureDir& operator=(const PictureDir&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // A new file name in the directory.
  std::string file(std::string_view stem);

 private:
  std::string path_;
  int made_ = 0;
};

// Runs `draw` on an output in the scratch directory and returns what it
// wrote; empty, with the reason in `why`, when it could not.
std::string draw_picture(PictureDir& dir, const std::function<void(outputs::OutputFile&)>& draw,
                         std::string& why);

// An SVG document as an element of the page: the XML declaration dropped,
// its ids made unique on the page with `prefix`, a <title> and a <desc>
// (the text alternative) put first, and scaled to the page's width.
std::string inline_svg(std::string_view svg, std::string_view prefix, std::string_view title,
                       std::string_view description);

// The whole page: the head with its style sheet, `body` (the sections).
std::string page_html(std::string_view title, std::string_view body);

}  // namespace inventory
