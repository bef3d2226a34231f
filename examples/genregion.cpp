// genregion: writes a complete, realistic example region into a directory:
// the control-card file TRNPLN.IN and the factor files of netinv (VEHFACT,
// OFFNET, ZFACT, MHOURPCT.FAC), and the seasonal and emission-factor files
// of emisinv. The same options and seed always give the same files.
//
//   genregion [--nodes N] [--links L] [--seed S] [--out DIR]
//
// The network is a jittered lattice of streets with freeway and arterial
// corridors, two-way links, centroid connectors, a few long freeway links,
// a few links of the dropped facility types 7 and 9 and of type 8 (read as
// 5), and a few that the screening bypasses. Counties are bands of the
// study area (two columns of five), factor zones strips within them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/region_shape.h"
#include "project_version.h"
#include "region/region_file.h"

namespace {

using genregion::builtin_shape;
using genregion::CountyBand;
using genregion::EmissionArea;
using genregion::RegionShape;

constexpr int kMaxNodes = 15000;
constexpr int kMaxLinks = 42000;
constexpr float kKmPerMile = 1.6093f;

// A small generator written out in full, so that every platform gives the same
// region for a seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int pick(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool chance(double p) { return uniform() < p; }

 private:
  std::uint64_t state_;
};

constexpr double kWestShare = 0.55;  // of the study area's width

struct Options {
  int nodes = 300;  // the defaults make the bundled region examples/region
  int links = 700;
  std::uint64_t seed = 3;
  std::string out = ".";
  std::string region;  // --region FILE: the network and inputs of that region
  RegionShape shape = builtin_shape();
};

struct Node {
  int number;
  double x, y;  // kilometres
  int zone;
  int area_type;
};

struct Edge {
  int a, b;  // indices into the node list
  int facility;
  bool one_way;
};

struct StudyArea {
  double west, south, width, height;
  const RegionShape* shape;
};

// Factor zone of a point of the study area.
int zone_at(const StudyArea& s, double x, double y) {
  const double fx = std::clamp((x - s.west) / s.width, 0.0, 0.999999);
  const double fy = std::clamp((y - s.south) / s.height, 0.0, 0.999999);
  const bool west = fx < kWestShare;
  const std::vector<CountyBand>& bands = west ? s.shape->west_column : s.shape->east_column;
  const double col_fx = west ? fx / kWestShare : (fx - kWestShare) / (1.0 - kWestShare);
  double below = 0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const double share = bands[i].height;
    if (fy < below + share || i + 1 == bands.size()) {
      const int n = static_cast<int>(bands[i].zones.size());
      const int strip = std::min(n - 1, static_cast<int>(col_fx * n));
      return bands[i].zones[static_cast<std::size_t>(strip)];
    }
    below += share;
  }
  return 1;
}

int area_type_at(const StudyArea& s, double x, double y) {
  // The centre of the business district lies in the middle of county 5.
  const double cx = s.west + s.width * (kWestShare / 2);
  const double cy = s.south + s.height * 0.5;
  const double r = std::hypot(x - cx, y - cy) / std::hypot(s.width, s.height);
  if (r < 0.05) return 1;
  if (r < 0.13) return 2;
  if (r < 0.25) return 3;
  if (r < 0.42) return 4;
  if (r < 0.62) return 5;
  return 6;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--nodes")
      o.nodes = std::atoi(value);
    else if (arg == "--links")
      o.links = std::atoi(value);
    else if (arg == "--seed")
      o.seed = std::strtoull(value, nullptr, 10);
    else if (arg == "--out")
      o.out = value;
    else if (arg == "--region")
      o.region = value;
    else
      return false;
  }
  return o.nodes >= 20 && o.nodes <= kMaxNodes && o.links >= 1 && o.links <= kMaxLinks;
}

FILE* create(const Options& o, const char* name) {
  const std::string path = (std::filesystem::path(o.out) / name).string();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "genregion: cannot create %s\n", path.c_str());
    std::exit(1);
  }
  return f;
}

// Records end in CR LF, as the programs write them.
void line(FILE* f, const char* text) { std::fprintf(f, "%s\r\n", text); }

struct Network {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  int centroids = 0;
};

// A zone narrower than the lattice may hold no node: the node nearest to
// the zone's middle then joins it, so that every zone has links.
void give_every_zone_a_node(const StudyArea& s, std::vector<Node>& nodes) {
  const int zones = s.shape->zones;
  std::vector<int> count(static_cast<std::size_t>(zones) + 1, 0);
  for (const Node& n : nodes) ++count[static_cast<std::size_t>(n.zone)];
  constexpr int kSamples = 400;
  for (int z = 1; z <= zones; ++z) {
    if (count[static_cast<std::size_t>(z)] > 0) continue;
    double sx = 0, sy = 0;
    int inside = 0;
    for (int i = 0; i < kSamples; ++i)
      for (int j = 0; j < kSamples; ++j) {
        const double x = s.west + (i + 0.5) * s.width / kSamples;
        const double y = s.south + (j + 0.5) * s.height / kSamples;
        if (zone_at(s, x, y) == z) sx += x, sy += y, ++inside;
      }
    if (inside == 0) continue;
    sx /= inside;
    sy /= inside;
    Node* best = nullptr;
    for (Node& n : nodes)
      if (count[static_cast<std::size_t>(n.zone)] > 1 &&
          (!best || std::hypot(n.x - sx, n.y - sy) < std::hypot(best->x - sx, best->y - sy)))
        best = &n;
    if (!best) continue;
    --count[static_cast<std::size_t>(best->zone)];
    best->zone = z;
    ++count[static_cast<std::size_t>(z)];
  }
}

Network make_network(const Options& o, Random& rnd, StudyArea& study) {
  Network net;
  net.centroids = std::max(2, o.nodes / 25);
  const int lattice = o.nodes - net.centroids;
  const RegionShape& shape = o.shape;
  const double avail_w = shape.east - shape.west, avail_h = shape.north - shape.south;
  double spacing = std::sqrt(avail_w * avail_h / lattice);
  spacing = std::min(spacing, 3.0);  // under 2 miles
  int cols = std::max(2, static_cast<int>(std::ceil(std::sqrt(lattice * avail_w / avail_h))));
  cols = std::min(cols, static_cast<int>(avail_w / spacing));
  const int rows = (lattice + cols - 1) / cols;
  spacing = std::min({spacing, avail_w / cols, avail_h / rows});
  study = {shape.west + (avail_w - cols * spacing) / 2,
           shape.south + (avail_h - rows * spacing) / 2, cols * spacing, rows * spacing, &shape};

  // Regular nodes carry numbers from 1700 where the range allows; the
  // numbers below are the zone centroids.
  const int base = lattice + 1699 <= kMaxNodes ? 1700 : net.centroids + 1;
  std::vector<int> at(static_cast<std::size_t>(rows * cols), -1);
  for (int k = 0; k < lattice; ++k) {
    const int i = k % cols, j = k / cols;
    const double x = study.west + (i + 0.5 + rnd.between(-0.3, 0.3)) * spacing;
    const double y = study.south + (j + 0.5 + rnd.between(-0.3, 0.3)) * spacing;
    at[static_cast<std::size_t>(j * cols + i)] = static_cast<int>(net.nodes.size());
    net.nodes.push_back({base + k, x, y, zone_at(study, x, y), area_type_at(study, x, y)});
  }
  give_every_zone_a_node(study, net.nodes);
  auto node_at = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= cols || j >= rows) return -1;
    return at[static_cast<std::size_t>(j * cols + i)];
  };
  // Corridors: freeways every 7th row and 9th column, parkways every 7th
  // row, arterials every 3rd row and column.
  auto row_type = [](int j) { return j % 7 == 3 ? 1 : j % 7 == 0 ? 2 : j % 3 == 1 ? 3 : 0; };
  auto col_type = [](int i) { return i % 9 == 4 ? 1 : i % 3 == 1 ? 4 : 0; };
  auto street = [&](Random& r) { return r.chance(0.5) ? 5 : 6; };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const int here = node_at(i, j);
      if (here < 0) continue;
      const int east = node_at(i + 1, j), north = node_at(i, j + 1);
      if (east >= 0)
        net.edges.push_back({here, east, row_type(j) ? row_type(j) : street(rnd), false});
      if (north >= 0)
        net.edges.push_back({here, north, col_type(i) ? col_type(i) : street(rnd), false});
      const int ne = node_at(i + 1, j + 1);
      if (ne >= 0 && rnd.chance(0.15))
        net.edges.push_back({here, ne, street(rnd), rnd.chance(0.5)});
      // Now and then a freeway skips two interchanges: a long link.
      const int far = node_at(i + 3, j);
      if (row_type(j) == 1 && far >= 0 && rnd.chance(0.08))
        net.edges.push_back({here, far, 1, false});
    }
  // Zone centroids near a lattice node, tied on by connectors (type 5).
  for (int c = 1; c <= net.centroids; ++c) {
    const int near = rnd.pick(0, lattice - 1);
    const double x = net.nodes[static_cast<std::size_t>(near)].x + rnd.between(-0.4, 0.4) * spacing;
    const double y = net.nodes[static_cast<std::size_t>(near)].y + rnd.between(-0.4, 0.4) * spacing;
    net.nodes.push_back({c, x, y, zone_at(study, x, y), area_type_at(study, x, y)});
    net.edges.push_back({static_cast<int>(net.nodes.size()) - 1, near, 5, false});
  }
  return net;
}

struct LinkRecord {
  int anode, bnode, area, facility, lanes, zone;
  double miles, speed, capacity, volume;
};

// Daily volume, lanes and capacity by facility type.
LinkRecord link_between(const Network& net, int a, int b, int facility, Random& rnd) {
  const Node& na = net.nodes[static_cast<std::size_t>(a)];
  const Node& nb = net.nodes[static_cast<std::size_t>(b)];
  LinkRecord r{};
  r.anode = na.number;
  r.bnode = nb.number;
  r.area = na.area_type;
  r.zone = na.zone;
  r.facility = facility;
  r.miles = std::hypot(na.x - nb.x, na.y - nb.y) / kKmPerMile;
  const double urban = (7 - na.area_type) / 6.0;  // 1 in the centre, 1/6 at the edge
  double per_lane = 0, daily = 0;
  switch (facility) {
    case 1:
      r.lanes = rnd.pick(2, 4);
      per_lane = 2000;
      daily = rnd.between(9000, 20000) * r.lanes * (0.5 + urban);
      break;
    case 2:
      r.lanes = rnd.pick(2, 3);
      per_lane = 1600;
      daily = rnd.between(5000, 12000) * r.lanes * (0.5 + urban);
      break;
    case 3:
      r.lanes = rnd.pick(2, 3);
      per_lane = 900;
      daily = rnd.between(3000, 8000) * r.lanes * (0.5 + urban);
      break;
    case 4:
      r.lanes = rnd.pick(1, 2);
      per_lane = 800;
      daily = rnd.between(2500, 7000) * r.lanes * (0.5 + urban);
      break;
    default:
      r.lanes = rnd.pick(1, 2);
      per_lane = 600;
      daily = rnd.between(300, 4000) * r.lanes * (0.4 + urban);
      break;
  }
  r.capacity = per_lane * r.lanes * 10;
  r.volume = std::min(999999.0, std::floor(daily));
  r.speed = facility == 1 ? 55 : facility == 2 ? 45 : facility <= 4 ? 35 : 25;
  return r;
}

void write_link(FILE* f, const LinkRecord& r) {
  const int hundredths = std::min(9999, static_cast<int>(std::lround(r.miles * 100)));
  std::fprintf(f, "%5d%5d%1d%04d %04d      %2d%2d%2d%6.0f%6.0f\r\n", r.anode, r.bnode, r.area,
               hundredths, static_cast<int>(r.speed * 100), r.facility, r.lanes, r.zone, r.capacity,
               r.volume);
}

void write_control_cards(const Options& o, const Network& net, Random& rnd) {
  FILE* f = create(o, "TRNPLN.IN");
  line(f, "$HIGHWAY NETWORK - LOADED LINKS AND NODE COORDINATES");
  std::fprintf(f, "$REGION GENERATED BY GENREGION, SEED %llu, %d NODES\r\n",
               static_cast<unsigned long long>(o.seed), o.nodes);
  line(f, "$OPTIONS  COORDINATES IN HUNDREDTHS OF A MILE");
  std::vector<const Node*> by_number;
  for (const Node& n : net.nodes) by_number.push_back(&n);
  std::sort(by_number.begin(), by_number.end(),
            [](const Node* a, const Node* b) { return a->number < b->number; });
  for (const Node* n : by_number) {
    const double x = std::round(n->x / kKmPerMile * 100);
    const double y = std::round((n->y / kKmPerMile - 2000) * 100);
    std::fprintf(f, "N%5d %10.0f %10.0f\r\n", n->number, x, y);
  }
  line(f, "$LINKS");

  // Every zone gets a link first, then the corridors, then streets, until
  // the number of stored links is reached. Most links are two-way.
  std::vector<std::size_t> order(net.edges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::size_t i = order.size(); i > 1; --i)
    std::swap(order[i - 1], order[static_cast<std::size_t>(rnd.next() % i)]);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return (net.edges[a].facility <= 4) > (net.edges[b].facility <= 4);
  });
  std::vector<bool> zone_done(static_cast<std::size_t>(o.shape.zones) + 1, false),
      taken(net.edges.size(), false);
  std::vector<std::size_t> chosen;
  for (std::size_t e : order) {
    const int z = net.nodes[static_cast<std::size_t>(net.edges[e].a)].zone;
    if (!zone_done[static_cast<std::size_t>(z)]) {
      zone_done[static_cast<std::size_t>(z)] = true;
      taken[e] = true;
      chosen.push_back(e);
    }
  }
  for (std::size_t e : order)
    if (!taken[e]) chosen.push_back(e);

  int stored = 0, bypassed = 0, dropped = 0;
  for (std::size_t e : chosen) {
    const Edge& edge = net.edges[e];
    for (int dir = 0; dir < (edge.one_way ? 1 : 2) && stored < o.links; ++dir) {
      const int a = dir == 0 ? edge.a : edge.b, b = dir == 0 ? edge.b : edge.a;
      LinkRecord r = link_between(net, a, b, edge.facility, rnd);
      // A few records of the kinds the program drops, recodes or bypasses.
      if (rnd.chance(0.01)) {
        LinkRecord t = r;
        t.facility = rnd.chance(0.5) ? 7 : 9;
        write_link(f, t);
        ++dropped;
      }
      if (r.facility >= 5 && rnd.chance(0.02)) r.facility = 8;
      if (rnd.chance(0.004)) r.lanes = 0;
      if (rnd.chance(0.006)) r.volume = 0;
      if (r.lanes == 0 || r.volume == 0 || ((r.facility == 5 || r.facility == 8) && r.anode < 1700))
        ++bypassed;
      write_link(f, r);
      ++stored;
    }
    if (stored >= o.links) break;
  }
  std::fclose(f);
  std::printf("genregion: %zu nodes, %d stored links (%d of them bypassed), %d dropped\n",
              net.nodes.size(), stored, bypassed, dropped);
}

void write_factor_files(const Options& o, Random& rnd) {
  FILE* f = create(o, "VEHFACT");
  for (int ft = 1; ft <= 6; ++ft)
    for (int at = 1; at <= 6; ++at) {
      // One draw per statement: the order of a call's arguments is not fixed.
      const double first = rnd.between(0.9, 1.1);
      const double second = rnd.between(0.9, 1.1);
      std::fprintf(f, "%10d%10d%10.3f%10.3f\r\n", ft, at, first, second);
    }
  std::fclose(f);

  // Thousands of vehicle-miles of off-network travel a day.
  f = create(o, "OFFNET");
  for (const auto& [c, total] : o.shape.offnet) std::fprintf(f, "%5d     %10.1f\r\n", c, total);
  std::fclose(f);

  // Share of the day's VMT by hour: a night low and two peaks; freeways
  // flatter, local roads sharper, and sharper towards the centre.
  f = create(o, "MHOURPCT.FAC");
  for (int fc = 1; fc <= 3; ++fc)
    for (int at = 1; at <= 5; ++at) {
      double w[24], sum = 0;
      for (int h = 1; h <= 24; ++h) {
        const double t = h - 0.5;
        const double peak = 0.9 + 0.2 * fc - 0.05 * at;
        w[h - 1] = 0.25 + 1.2 * std::exp(-0.5 * std::pow((t - 14.0) / 4.5, 2)) +
                   peak * std::exp(-0.5 * std::pow((t - 8.0) / 1.3, 2)) +
                   (peak + 0.2) * std::exp(-0.5 * std::pow((t - 17.5) / 1.6, 2));
        if (h <= 5) w[h - 1] *= 0.5;
        sum += w[h - 1];
      }
      std::fprintf(f, "%1d %1d ", fc, at);
      for (double v : w) std::fprintf(f, "%6.3f", 100.0 * v / sum);
      std::fprintf(f, "\r\n");
    }
  std::fclose(f);

  f = create(o, "ZFACT");
  for (int z = 1; z <= o.shape.zones; ++z)
    std::fprintf(f, "%5d%10.4f\r\n", z, rnd.between(0.92, 1.12));
  std::fclose(f);
}

void write_emission_inputs(const Options& o, Random& rnd) {
  FILE* f = create(o, "seasonal");
  for (int c = 1; c <= o.shape.seasonal_counties; ++c) {
    double factor[3];
    for (double& v : factor) v = rnd.between(0.9, 1.1);
    std::fprintf(f, "%5d     %10.3f%10.3f%10.3f\r\n", c, factor[0], factor[1], factor[2]);
  }
  std::fclose(f);

  const char* classes[] = {"FREEWAY", "ARTERIAL", "LOCAL"};
  for (const EmissionArea& a : o.shape.areas) {
    f = create(o, a.file.c_str());
    for (int c = 0; c < 3; ++c) {
      char title[81];
      std::snprintf(title, sizeof title, "%-80.80s",
                    (std::string(" EMISSION FACTORS ") + std::to_string(a.year) + " - " + a.label +
                     " - " + classes[c] + " - SUMMER WEEKDAY")
                        .c_str());
      line(f, title);
      line(f, "           SPEED          CO (G/MI)       NMHC (G/MI)       NOX (G/MI)");
      const double class_scale = 1.0 + 0.08 * c;
      const double jitter = rnd.between(0.97, 1.03);
      for (int s = 1; s <= 55; ++s) {
        // Grams per mile fall with speed; a cold crawl costs the most.
        const double co = a.scale * class_scale * jitter * (9.0 + 95.0 / (s + 1.5));
        const double hc = a.scale * class_scale * jitter * (0.55 + 6.2 / (s + 2.0));
        const double nox = a.scale * class_scale * jitter * (1.45 + 2.1 / (s + 3.0));
        std::fprintf(f, "%10s%4d%9s%10.3f%6s%10.3f%6s%10.3f\r\n", "", s, "", co, "", hc, "", nox);
      }
    }
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "genregion - writes a complete example region for netinv and emisinv\n"
        "\n"
        "Usage:\n"
        "  genregion [--nodes N (20-%d)] [--links L (1-%d)] [--seed S] [--out DIR]\n"
        "            [--region FILE]\n"
        "  genregion --help       this text\n"
        "  genregion --version    the version of the build\n"
        "\n"
        "Writes TRNPLN.IN, VEHFACT, OFFNET, ZFACT, MHOURPCT.FAC, seasonal and the five\n"
        "emission-factor files into DIR (default: the working directory), replacing\n"
        "files of those names. The defaults (300 nodes, 700 links, seed 3) make the\n"
        "bundled example region; the same options always give the same files.\n"
        "\n"
        "--region FILE makes the region of a region file instead (docs/inputs.md): its\n"
        "counties as bands, its factor zones, its grid, seasonal and off-network rows\n"
        "for its counties and a file for each of its emission-factor areas; FILE is\n"
        "copied to DIR/REGION.\n"
        "\n"
        "Exit status: 0 done; 1 a bad region file; 2 a wrong command line.\n",
        kMaxNodes, kMaxLinks);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("genregion %s\n", PROJECT_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: genregion [--nodes N (20-%d)] [--links L (1-%d)] [--seed S] [--out DIR]"
                 " (genregion --help explains the options)\n",
                 kMaxNodes, kMaxLinks);
    return 2;
  }
  std::string region_text;
  if (!o.region.empty()) {
    const region::Parsed parsed = region::read_region_file(o.region, &region_text);
    for (const region::Problem& p : parsed.problems)
      std::fprintf(stderr, "%s\n", region::problem_line(o.region, p).c_str());
    if (!parsed.problems.empty()) return 1;
    o.shape = genregion::shape_of(parsed.region);
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  if (!o.region.empty()) {
    FILE* f = create(o, "REGION");
    std::fwrite(region_text.data(), 1, region_text.size(), f);
    std::fclose(f);
  }
  Random rnd(o.seed);
  StudyArea study{};
  const Network net = make_network(o, rnd, study);
  write_control_cards(o, net, rnd);
  write_factor_files(o, rnd);
  write_emission_inputs(o, rnd);
  return 0;
}
