// The map as a browser shows it: headless Chromium renders the SVG to PNG;
// the picture must have the drawing's size and must not be blank.
#include "render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "scratch.h"
#include "test_records.h"
#include "vmtfile/svg_map.h"
#include "xml_check.h"

namespace {

using test_support::Scratch;
using vmtfile_test::Rec;

const std::string kVmtfile = VMTFILE_BIN;

// Chromium and the Python that decodes its pictures, as scripts/deps installs them.
const std::string kChromium = "/usr/bin/chromium";
const std::string kPython = "/usr/bin/python3";

bool render(const Scratch& s, const std::string& svg, const std::string& png) {
  return test_support::render_in_chromium(s, svg, png, vmtfile::kMapWidth, vmtfile::kMapHeight);
}

struct PngSize {
  bool ok = false;
  std::uint32_t width = 0, height = 0;
};

// Width and height from the PNG's IHDR chunk.
PngSize png_size(const std::string& png) {
  PngSize size;
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0 ||
      png.compare(12, 4, "IHDR") != 0)
    return size;
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  size = {true, be32(16), be32(20)};
  return size;
}

// Travel over most of the grid, strongest in the middle.
std::string busy_file() {
  std::vector<Rec> records;
  for (int e = 3; e <= 31; ++e)
    for (int n = 2; n <= 40; ++n)
      for (int h = 6; h <= 18; h += 6) {
        const int distance = std::abs(e - 17) + std::abs(n - 21);
        records.push_back({static_cast<std::int16_t>(100 * e + n), 5223,
                           static_cast<std::int32_t>(100000 / (1 + distance)),
                           static_cast<std::int16_t>(1500 + 80 * distance),
                           static_cast<std::int16_t>(h)});
      }
  return vmtfile_test::vmt_file(records);
}

// Renders map.svg of the scratch dir and an empty page of the same size;
// both pictures must have the drawing's size, and the map must weigh far
// more than the blank page.
void expect_rendered_map(const Scratch& s) {
  s.write("blank.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                           std::to_string(vmtfile::kMapWidth) + "\" height=\"" +
                           std::to_string(vmtfile::kMapHeight) + "\"/>\n");
  ASSERT_TRUE(render(s, "map.svg", "map.png")) << s.read("chromium.log");
  ASSERT_TRUE(render(s, "blank.svg", "blank.png")) << s.read("chromium.log");
  const std::string map = s.read("map.png");
  const std::string blank = s.read("blank.png");
  for (const std::string* png : {&map, &blank}) {
    const PngSize size = png_size(*png);
    ASSERT_TRUE(size.ok) << "not a PNG";
    EXPECT_EQ(size.width, static_cast<std::uint32_t>(vmtfile::kMapWidth));
    EXPECT_EQ(size.height, static_cast<std::uint32_t>(vmtfile::kMapHeight));
  }
  // A blank page compresses to almost nothing; the map's colours and text do not.
  EXPECT_GT(map.size(), 8 * blank.size())
      << "map " << map.size() << " bytes, blank " << blank.size();
  EXPECT_GT(map.size(), 20000u);
}

TEST(Render, MapInHeadlessChromiumIsNotBlank) {
  ASSERT_EQ(::access(kChromium.c_str(), X_OK), 0) << kChromium << ": not installed (scripts/deps)";
  Scratch s;
  s.write("busy.vmt", busy_file());
  ASSERT_EQ(s.run(kVmtfile, {"map", "busy.vmt", "-o", "map.svg"}).status, 0);
  expect_rendered_map(s);
}

// The example region: the bundled one, or the one genregion makes with its
// defaults when none is bundled.
TEST(Render, ExampleRegionMap) {
  ASSERT_EQ(::access(kChromium.c_str(), X_OK), 0) << kChromium << ": not installed (scripts/deps)";
  const std::filesystem::path region = EXAMPLE_REGION;
  Scratch s;
  if (std::filesystem::exists(region / "TRNPLN.IN")) {
    s.copy_from(region);
  } else {
    ASSERT_EQ(s.run(GENREGION_BIN, {"--out", "."}).status, 0);
  }
  std::filesystem::remove(s.path("region.vmt"));
  const auto netinv = s.run(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n");
  ASSERT_EQ(netinv.status, 0) << netinv.out << netinv.err;
  const auto checked = s.run(kVmtfile, {"check", "region.vmt"});
  EXPECT_EQ(checked.status, 0) << checked.out;
  ASSERT_EQ(s.run(kVmtfile, {"map", "region.vmt", "-o", "map.svg"}).status, 0);
  expect_rendered_map(s);
}

// The colours ("rrggbb") at the centres of cells of a rendered map of the
// whole grid, decoded by Python from the PNG.
std::string cell_colours(const Scratch& s, const std::string& png,
                         const std::vector<std::pair<int, int>>& cells) {
  s.write("pixels.py", R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, w, h, ctype = 8, b'', 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw, rows, prev = zlib.decompress(idat), [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * (w * bpp + 1)], bytearray(raw[y * (w * bpp + 1) + 1:(y + 1) * (w * bpp + 1)])
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
def at(x, y): return '%02x%02x%02x' % tuple(rows[y][x * bpp:x * bpp + 3])
cell, left, top, north = 16, 60, 70, 41
cells = [int(v) for v in sys.argv[2:]]
print(' '.join(at(left + (e - 1) * cell + 8, top + (north - n) * cell + 8)
               for e, n in zip(cells[0::2], cells[1::2])))
)");
  std::vector<std::string> args = {"pixels.py", png};
  for (const auto& [e, n] : cells) {
    args.push_back(std::to_string(e));
    args.push_back(std::to_string(n));
  }
  const auto r = s.run(kPython, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Render, PixelsShowTheScaleWherePythonCanDecodeThem) {
  ASSERT_EQ(::access(kChromium.c_str(), X_OK), 0) << kChromium << ": not installed (scripts/deps)";
  Scratch s;
  s.write("busy.vmt", busy_file());
  ASSERT_EQ(s.run(kVmtfile, {"map", "busy.vmt", "-o", "map.svg"}).status, 0);
  ASSERT_TRUE(render(s, "map.svg", "map.png")) << s.read("chromium.log");
  EXPECT_EQ(cell_colours(s, "map.png", {{17, 21}, {1, 1}}), "fde725 ffffff\n")
      << "busiest cell yellow, empty cell blank";
}

// A change map: a cell that gained red, one that lost blue, one unchanged
// light grey, one without travel blank.
TEST(Render, ChangeMapShowsGainsRedAndLossesBlue) {
  ASSERT_EQ(::access(kChromium.c_str(), X_OK), 0) << kChromium << ": not installed (scripts/deps)";
  Scratch s;
  s.write("a.vmt", vmtfile_test::vmt_file({{1010, 5223, 100000, 3000, 8},
                                           {2020, 5223, 100000, 3000, 8},
                                           {3030, 5223, 100000, 3000, 8}}));
  s.write("b.vmt", vmtfile_test::vmt_file({{1010, 5223, 150000, 3000, 8},
                                           {2020, 5223, 50000, 3000, 8},
                                           {3030, 5223, 100000, 3000, 8}}));
  for (const char* scale : {"linear", "log", "quantile"}) {
    ASSERT_EQ(
        s.run(kVmtfile, {"map", "--diff", "a.vmt", "b.vmt", "-o", "map.svg", "--scale", scale})
            .status,
        0);
    ASSERT_TRUE(render(s, "map.svg", "map.png")) << s.read("chromium.log");
    EXPECT_EQ(cell_colours(s, "map.png", {{10, 10}, {20, 20}, {30, 30}, {5, 5}}),
              "67001f 053061 f0f0f0 ffffff\n")
        << scale;
  }
}

// Every scale and extent of the example region's map renders.
TEST(Render, EveryScaleAndExtentOfTheExampleRegion) {
  ASSERT_EQ(::access(kChromium.c_str(), X_OK), 0) << kChromium << ": not installed (scripts/deps)";
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const auto netinv = s.run(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n");
  ASSERT_EQ(netinv.status, 0) << netinv.out << netinv.err;
  for (const char* scale : {"linear", "log", "quantile"})
    for (const char* extent : {"full", "data"}) {
      SCOPED_TRACE(std::string(scale) + " " + extent);
      ASSERT_EQ(s.run(kVmtfile,
                      {"map", "region.vmt", "-o", "map.svg", "--scale", scale, "--extent", extent})
                    .status,
                0);
      EXPECT_EQ(vmtfile_test::xml_problem(s.read("map.svg")), "");
      expect_rendered_map(s);
    }
}

}  // namespace
