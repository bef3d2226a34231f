/*
 * Writes the hourly sums as a compressed netCDF-4 file with CF metadata. write_grid_file first
 * defines all dimensions, variables and attributes, then leaves define mode and writes the
 * coordinates and the data. The ids that netCDF hands out are collected in one Ids, filled by the
 * define functions and read by the write functions, so the order of the phases matters. A single
 * Writer checks the library calls along the way and keeps the reason for the first failure.
 */
#include "inventory/grid_netcdf.h"

#include <netcdf.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "inventory/grid_cells.h"

namespace inventory {
namespace {

// The table below is indexed by quantity, with the same q that kQuantityName and sum_at take, so
// its rows must stay in that order.
struct DataVariable {
  const char* long_name;
  const char* units;
};
// Each value is what the cell carried during the hour (the sum over it), so
// the units are amounts: vehicle-miles, vehicle-hours, kilograms.
constexpr DataVariable kData[kQuantities] = {
    {"vehicle-miles travelled in the hour (seasonally adjusted)", "mi"},
    {"vehicle-hours of travel in the hour", "h"},
    {"carbon monoxide emitted in the hour", "kg"},
    {"non-methane hydrocarbons emitted in the hour", "kg"},
    {"nitrogen oxides emitted in the hour", "kg"},
};

// The lowest zlib level that still compresses, which favours speed over size.
constexpr int kDeflateLevel = 1;

// Every netCDF call goes through one writer that keeps the first failure.
// HDF5 says only "HDF error" when the system refused it a write: the
// system's reason is what errno holds after the call that failed, errno
// being cleared after each call that did not.
class Writer {
 public:
  // Clearing errno keeps a value left by earlier code from being reported as the reason for a
  // netCDF failure. The string behind `why` must outlive the Writer.
  explicit Writer(std::string& why) : why_(why) { errno = 0; }
  bool ok() const { return status_ == NC_NOERR; }
  // The netCDF call is an argument, so it has already run by the time this is entered, even after
  // an earlier failure; only its status is then ignored. Callers that must not go on have to test
  // ok().
  bool check(int status, const char* what) {
    if (ok() && status != NC_NOERR) {
      status_ = status;
      // Read before nc_strerror or the string building can change it.
      const int system = errno;
      const std::string netcdf = std::string(nc_strerror(status)) + " at " + what;
      // netCDF's own codes are negative and positive ones are errno values. For example,
      // NC_EHDFERR at "time" with errno ENOSPC gives the system's text for a full disk, followed
      // by netCDF's message and "at time" in parentheses.
      if (status > 0)  // a system error passed on, not always the one met (EACCES for any create)
        why_ = std::strerror(system != 0 ? system : status);
      else if (system != 0 && (status == NC_EHDFERR || status == NC_EIO || status == NC_ENOMEM ||
                               status == NC_EFILEMETA))
        why_ = std::string(std::strerror(system)) + " (" + netcdf + ")";
      else
        why_ = netcdf;
    }
    errno = 0;
    return ok();
  }
  void text(int ncid, int var, const char* name, const std::string& value) {
    check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()), name);
  }
  void number(int ncid, int var, const char* name, double value) {
    check(nc_put_att_double(ncid, var, name, NC_DOUBLE, 1, &value), name);
  }

 private:
  std::string& why_;
  int status_ = NC_NOERR;
};

// The members preset to -1 belong to the optional class and CRS parts and keep that value when the
// part is absent. by_class has no such mark: its entries stay 0, which is a valid variable id, so
// they may be used only when GridFile's by_class is set.
struct Ids {
  int time_dim, bnds_dim, y_dim, x_dim, class_dim = -1;
  int time, time_bnds, y, y_bnds, x, x_bnds, class_var = -1, crs = -1, lat = -1, lon = -1;
  int total[kQuantities];
  int by_class[kQuantities];
};

// The dimensions are listed slowest-varying first, as the C arrays written later are laid out; an
// empty list makes a scalar. The dimension ids are copied at the call, so the dimensions must be
// defined before it.
int define_var(Writer& w, int ncid, const char* name, nc_type type, std::initializer_list<int> dims,
               int& id) {
  const std::vector<int> d(dims);
  w.check(nc_def_var(ncid, name, type, static_cast<int>(d.size()), d.data(), &id), name);
  return id;
}

// A projected axis of the grid, in km, and its cells' edges.
struct Axis {
  const char* name;
  const char* bounds;
  const char* standard_name;
  const char* long_name;
  const char* axis;
};

void define_axis(Writer& w, int ncid, const Axis& a, int dim, int bnds_dim, int& id,
                 int& bounds_id) {
  define_var(w, ncid, a.name, NC_DOUBLE, {dim}, id);
  w.text(ncid, id, "standard_name", a.standard_name);
  w.text(ncid, id, "long_name", a.long_name);
  w.text(ncid, id, "units", "km");
  w.text(ncid, id, "axis", a.axis);
  w.text(ncid, id, "bounds", a.bounds);
  // The bounds variable gets no attributes of its own: under CF it takes units and standard name
  // from the axis that names it.
  define_var(w, ncid, a.bounds, NC_DOUBLE, {dim, bnds_dim}, bounds_id);
}

// The day of the hours when --date names none.
constexpr const char* kNominalDate = "2000-01-01";

// Must run before define_data, which builds its variables on the dimension ids stored here.
void define_coordinates(Writer& w, int ncid, const GridFile& f, Ids& ids) {
  w.check(nc_def_dim(ncid, "time", kHours, &ids.time_dim), "time");
  w.check(nc_def_dim(ncid, "y", kGridY, &ids.y_dim), "y");
  w.check(nc_def_dim(ncid, "x", kGridX, &ids.x_dim), "x");
  if (f.by_class) w.check(nc_def_dim(ncid, "class", kClasses, &ids.class_dim), "class");
  w.check(nc_def_dim(ncid, "bnds", 2, &ids.bnds_dim), "bnds");

  define_var(w, ncid, "time", NC_DOUBLE, {ids.time_dim}, ids.time);
  w.text(ncid, ids.time, "axis", "T");
  w.text(ncid, ids.time, "bounds", "time_bnds");
  // Without a date the hours go on a nominal day: a CF time coordinate
  // needs "hours since DATE" for every client to read it.
  const std::string day = f.date.empty() ? kNominalDate : f.date;
  w.text(ncid, ids.time, "standard_name", "time");
  w.text(ncid, ids.time, "long_name", "end of the hour");
  w.text(ncid, ids.time, "units", "hours since " + day + " 00:00:00");
  w.text(ncid, ids.time, "calendar", "standard");
  if (f.date.empty())
    w.text(ncid, ids.time, "comment",
           std::string("the date ") + kNominalDate +
               " is nominal: the hours of the VMT file carry no date (inventory grid --date gives "
               "the real day)");
  define_var(w, ncid, "time_bnds", NC_DOUBLE, {ids.time_dim, ids.bnds_dim}, ids.time_bnds);

  define_axis(w, ncid,
              {"y", "y_bnds", "projection_y_coordinate", "northing of the cell centre", "Y"},
              ids.y_dim, ids.bnds_dim, ids.y, ids.y_bnds);
  define_axis(w, ncid,
              {"x", "x_bnds", "projection_x_coordinate", "easting of the cell centre", "X"},
              ids.x_dim, ids.bnds_dim, ids.x, ids.x_bnds);

  if (f.by_class) {
    define_var(w, ncid, "class", NC_INT, {ids.class_dim}, ids.class_var);
    w.text(ncid, ids.class_var, "long_name", "functional class");
    // CF wants flag_values in the variable's own type, here int, and pairs them by position with
    // the words of flag_meanings: 1 is freeway, 2 arterial, 3 local.
    const int values[kClasses] = {1, 2, 3};
    w.check(nc_put_att_int(ncid, ids.class_var, "flag_values", NC_INT, kClasses, values),
            "flag_values");
    w.text(ncid, ids.class_var, "flag_meanings", "freeway arterial local");
  }

  if (f.crs) {
    // A scalar that only carries attributes; no value is written to it. Its name must match the
    // "grid_mapping" attribute set in describe_data.
    define_var(w, ncid, "crs", NC_INT, {}, ids.crs);
    if (!f.crs->grid_mapping_name.empty())
      w.text(ncid, ids.crs, "grid_mapping_name", f.crs->grid_mapping_name);
    for (const auto& [name, value] : f.crs->parameters)
      w.number(ncid, ids.crs, name.c_str(), value);
    w.text(ncid, ids.crs, "long_name", f.crs->name);
    w.text(ncid, ids.crs, "crs_wkt", f.crs->crs_wkt);
    w.text(ncid, ids.crs, "spatial_ref", f.crs->spatial_ref);

    define_var(w, ncid, "lat", NC_DOUBLE, {ids.y_dim, ids.x_dim}, ids.lat);
    w.text(ncid, ids.lat, "standard_name", "latitude");
    w.text(ncid, ids.lat, "long_name", "latitude of the cell centre");
    w.text(ncid, ids.lat, "units", "degrees_north");
    define_var(w, ncid, "lon", NC_DOUBLE, {ids.y_dim, ids.x_dim}, ids.lon);
    w.text(ncid, ids.lon, "standard_name", "longitude");
    w.text(ncid, ids.lon, "long_name", "longitude of the cell centre");
    w.text(ncid, ids.lon, "units", "degrees_east");
  }
}

void describe_data(Writer& w, int ncid, int var, const GridFile& f, const DataVariable& d,
                   bool by_class) {
  std::string long_name = d.long_name;
  if (by_class) long_name += ", by functional class";
  w.text(ncid, var, "long_name", long_name);
  w.text(ncid, var, "units", d.units);
  // Tells readers that a value is the total over its time_bnds interval, not a reading at the
  // hour's end.
  w.text(ncid, var, "cell_methods", "time: sum");
  if (f.crs) {
    w.text(ncid, var, "grid_mapping", "crs");
    // lat and lon are two-dimensional and share no name with a dimension, so a reader finds them
    // through this attribute.
    w.text(ncid, var, "coordinates", "lat lon");
  }
  // Every value is written; a cell without travel holds 0, never a fill.
  w.check(nc_def_var_fill(ncid, var, NC_NOFILL, nullptr), "no fill");
  // The first 1 turns on the byte shuffle, which usually helps floats compress; the second turns
  // on deflate.
  w.check(nc_def_var_deflate(ncid, var, 1, 1, kDeflateLevel), "deflate");
}

void define_data(Writer& w, int ncid, const GridFile& f, Ids& ids) {
  for (int q = 0; q < kQuantities; ++q) {
    // A chunk is one hour's whole grid, the same block that write_data puts in one call, so no
    // chunk is filled in pieces.
    const std::size_t chunk[] = {1, kGridY, kGridX};
    define_var(w, ncid, kQuantityName[q], NC_FLOAT, {ids.time_dim, ids.y_dim, ids.x_dim},
               ids.total[q]);
    describe_data(w, ncid, ids.total[q], f, kData[q], false);
    w.check(nc_def_var_chunking(ncid, ids.total[q], NC_CHUNKED, chunk), "chunking");
    if (!f.by_class) continue;
    const std::string name = std::string(kQuantityName[q]) + "_by_class";
    const std::size_t class_chunk[] = {1, kClasses, kGridY, kGridX};
    define_var(w, ncid, name.c_str(), NC_FLOAT, {ids.time_dim, ids.class_dim, ids.y_dim, ids.x_dim},
               ids.by_class[q]);
    describe_data(w, ncid, ids.by_class[q], f, kData[q], true);
    w.check(nc_def_var_chunking(ncid, ids.by_class[q], NC_CHUNKED, class_chunk), "chunking");
  }
}

void write_coordinates(Writer& w, int ncid, const GridFile& f, const Ids& ids) {
  double time[kHours], time_bnds[kHours][2];
  for (int h = 1; h <= kHours; ++h) {
    // Time is counted in hours from midnight and marks the end of the interval: hour 1 gets 1 with
    // bounds 0 and 1, and hour 24 gets 24 with bounds 23 and 24.
    time[h - 1] = h;
    time_bnds[h - 1][0] = h - 1;
    time_bnds[h - 1][1] = h;
  }
  w.check(nc_put_var_double(ncid, ids.time, time), "time");
  w.check(nc_put_var_double(ncid, ids.time_bnds, &time_bnds[0][0]), "time_bnds");

  double y[kGridY], y_bnds[kGridY][2], x[kGridX], x_bnds[kGridX][2];
  for (int n = 1; n <= kGridY; ++n) {
    y_bnds[n - 1][0] = north_edge(n, f.north_offset);
    // The next cell's lower edge comes from the same call, so neighbours share an edge exactly,
    // with no gap or overlap. The last row therefore asks for edge kGridY + 1, one past the last
    // cell.
    y_bnds[n - 1][1] = north_edge(n + 1, f.north_offset);
    y[n - 1] = (y_bnds[n - 1][0] + y_bnds[n - 1][1]) / 2.0;
  }
  for (int e = 1; e <= kGridX; ++e) {
    x_bnds[e - 1][0] = east_edge(e, f.east_offset);
    x_bnds[e - 1][1] = east_edge(e + 1, f.east_offset);
    x[e - 1] = (x_bnds[e - 1][0] + x_bnds[e - 1][1]) / 2.0;
  }
  w.check(nc_put_var_double(ncid, ids.y, y), "y");
  w.check(nc_put_var_double(ncid, ids.y_bnds, &y_bnds[0][0]), "y_bnds");
  w.check(nc_put_var_double(ncid, ids.x, x), "x");
  w.check(nc_put_var_double(ncid, ids.x_bnds, &x_bnds[0][0]), "x_bnds");
  if (f.by_class) {
    const int classes[kClasses] = {1, 2, 3};
    w.check(nc_put_var_int(ncid, ids.class_var, classes), "class");
  }
  if (f.crs) {
    // GridCrs stores these as [y][x], the order in which the variables were defined, so each goes
    // out whole.
    w.check(nc_put_var_double(ncid, ids.lat, &f.crs->lat[0][0]), "lat");
    w.check(nc_put_var_double(ncid, ids.lon, &f.crs->lon[0][0]), "lon");
  }
}

// One hour at a time, as the file is chunked.
void write_data(Writer& w, int ncid, const GridFile& f, const Ids& ids) {
  // Static, so the buffer stays off the stack, but two calls cannot run at once. Plane 0 serves
  // the totals first and is then overwritten by class 1, so the totals must be written before the
  // class loop fills the block.
  static float block[kClasses][kGridY][kGridX];
  for (int q = 0; q < kQuantities; ++q) {
    // The file counts from 0 and the sums from 1, hence the + 1 on each index: h = 0 holds hour 1.
    // Note that sum_at takes east before north, the reverse of the block.
    for (int h = 0; h < kHours; ++h) {
      for (int n = 0; n < kGridY; ++n)
        for (int e = 0; e < kGridX; ++e)
          block[0][n][e] = static_cast<float>(sum_at(*f.sums, q, h + 1, kTotalSlot, e + 1, n + 1));
      const std::size_t start[] = {static_cast<std::size_t>(h), 0, 0};
      const std::size_t count[] = {1, kGridY, kGridX};
      w.check(nc_put_vara_float(ncid, ids.total[q], start, count, &block[0][0][0]),
              kQuantityName[q]);
      if (!f.by_class) continue;
      // Class c goes to plane c - 1, matching the values 1, 2, 3 of the class coordinate.
      for (int c = 1; c <= kClasses; ++c)
        for (int n = 0; n < kGridY; ++n)
          for (int e = 0; e < kGridX; ++e)
            block[c - 1][n][e] = static_cast<float>(sum_at(*f.sums, q, h + 1, c, e + 1, n + 1));
      const std::size_t class_start[] = {static_cast<std::size_t>(h), 0, 0, 0};
      const std::size_t class_count[] = {1, kClasses, kGridY, kGridX};
      w.check(nc_put_vara_float(ncid, ids.by_class[q], class_start, class_count, &block[0][0][0]),
              kQuantityName[q]);
    }
  }
}

}  // namespace

bool write_grid_file(const std::string& path, const GridFile& f, std::string& why) {
  Writer w(why);
  int ncid = -1;
  // NC_CLOBBER replaces whatever is at the path, and the classic model limits the file to features
  // that netCDF-3 style readers know.
  if (!w.check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4 | NC_CLASSIC_MODEL, &ncid),
               "create"))
    return false;
  w.text(ncid, NC_GLOBAL, "Conventions", "CF-1.10");
  for (const auto& [name, value] : f.attributes) w.text(ncid, NC_GLOBAL, name.c_str(), value);
  Ids ids{};
  define_coordinates(w, ncid, f, ids);
  define_data(w, ncid, f, ids);
  // Under the classic model data can be written only after define mode ends.
  w.check(nc_enddef(ncid), "enddef");
  // The definitions run through even after a failure, but no data is written unless they all
  // succeeded.
  if (w.ok()) write_coordinates(w, ncid, f, ids);
  if (w.ok()) write_data(w, ncid, f, ids);
  // Closing flushes what the library still buffers, so a write error may first show here and must
  // count in the result.
  if (w.ok()) w.check(nc_close(ncid), "close");
  // A failed file is left to the end of the child: nc_abort after a write
  // the system refused crashes in the library.
  return w.ok();
}

}  // namespace inventory
