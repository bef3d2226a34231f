"""Reads a grid file of inventory grid as a user would (xarray, netCDF4)
and checks it against what the test expects, given as a JSON file:

  {"nc": path, "by_class": bool, "date": "YYYY-MM-DD" or null, "crs": bool,
   "totals": {"VMT": x, "VHT": x, "CO": x, "NMHC": x, "NOX": x},  (optional)
   "totals_rel": r  (optional, default 1e-6: how close the file's totals must be)
   "csv_rel": r  (optional, default 1e-6: how close the CSV's column sums must be to "totals")
   "grid_report": path of a listing with emisinv's grid tables  (optional)
   "csv": path  (optional; its column sums also against "totals")
   "cells": [[east, north, hour, class, VMT, VHT, CO, NMHC, NOX], ...]  (optional, exact)}

Exits 1 with one line per failed check."""
import csv
import json
import math
import sys

import netCDF4
import numpy as np
import xarray as xr

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def close(a, b, rel):
    return abs(a - b) <= rel * max(abs(a), abs(b), 1e-30)


QUANTITIES = ["VMT", "VHT", "CO", "NMHC", "NOX"]
UNITS = {"VMT": "mi", "VHT": "h", "CO": "kg", "NMHC": "kg", "NOX": "kg"}


def grid_tables(path):
    """The two grid tables of an emisinv listing: cell -> total VMT in
    thousands, and cell -> (CO, NMHC, NOX) kilograms, as printed."""
    vmt, kg = {}, {}
    table = None
    for line in open(path, encoding="ascii", newline="").read().split("\r\n"):
        if line.startswith("   UAM 5K     VEH."):
            table = "vmt"
        elif line.startswith("    UAM 5K   ]"):
            table = "kg"
        elif "COUNTY" in line or "PHILA. ;" in line:
            table = None
        if table == "vmt" and len(line) == 77 and line[1:9].strip().replace(" ", "").isdigit():
            e, n = int(line[1:5]), int(line[5:9])
            vmt[(e, n)] = float(line[60:70])
        if table == "kg" and len(line) == 39 and line[4:9].replace(" ", "").isdigit():
            e, n = int(line[4:6]), int(line[7:9])
            kg[(e, n)] = tuple(float(line[9 + 10 * i:19 + 10 * i]) for i in range(3))
    return vmt, kg


def main():
    expect = json.load(open(sys.argv[1]))
    ds = xr.open_dataset(expect["nc"], decode_timedelta=False)

    # Dimensions and coordinates.
    want_dims = {"time": 24, "y": 41, "x": 33, "bnds": 2}
    if expect["by_class"]:
        want_dims["class"] = 3
    check(dict(ds.sizes) == want_dims, f"dimensions {dict(ds.sizes)}")
    x, y = ds["x"].values, ds["y"].values
    check(np.allclose(x, [5 * (e + 77) + 2.5 for e in range(1, 34)], rtol=0, atol=1e-9),
          "x centres")
    check(np.allclose(y, [5 * (n + 858) + 2.5 for n in range(1, 42)], rtol=0, atol=1e-9),
          "y centres")
    check(float(ds["x_bnds"][0, 0]) == 390.0 and float(ds["x_bnds"][-1, 1]) == 555.0, "x_bnds")
    check(float(ds["y_bnds"][0, 0]) == 4295.0 and float(ds["y_bnds"][-1, 1]) == 4500.0, "y_bnds")
    check(np.array_equal(ds["x_bnds"][1:, 0], ds["x_bnds"][:-1, 1]), "x bounds touch")
    for name, sn in (("x", "projection_x_coordinate"), ("y", "projection_y_coordinate")):
        check(ds[name].attrs.get("standard_name") == sn, f"{name} standard_name")
        check(ds[name].attrs.get("units") == "km", f"{name} units")
        check(ds[name].attrs.get("bounds") == name + "_bnds", f"{name} bounds")

    raw = netCDF4.Dataset(expect["nc"])
    check(raw.data_model == "NETCDF4_CLASSIC", f"data model {raw.data_model}")
    check(raw.Conventions == "CF-1.10", "Conventions")
    for attr in ("title", "source", "history", "comment", "input_sha256"):
        check(attr in raw.ncattrs(), f"global attribute {attr}")
    check(raw.source.startswith("inventory "), "source names the program")
    time = raw["time"]
    check(list(time[:]) == list(range(1, 25)), "time values 1-24")
    check(np.array_equal(raw["time_bnds"][:], [[h - 1, h] for h in range(1, 25)]), "time_bnds")
    # A CF time coordinate either way: without a date on the nominal day.
    day = expect["date"] or "2000-01-01"
    check(time.units == f"hours since {day} 00:00:00", f"time units {time.units}")
    check(time.standard_name == "time" and time.calendar == "standard", "time CF attributes")
    check(("comment" in time.ncattrs() and "nominal" in time.comment) == (not expect["date"]),
          "time comment says whether the day is nominal")
    decoded = xr.open_dataset(expect["nc"])["time"].values
    check(str(decoded[0]).startswith(day + "T01:00"), f"first time {decoded[0]}")
    check(str(decoded[-1]).startswith(str(np.datetime64(day) + 1) + "T00:00"),
          f"last time {decoded[-1]}")

    for q in QUANTITIES:
        v = raw[q]
        check(v.dtype == np.float32, f"{q} float")
        check(v.dimensions == ("time", "y", "x"), f"{q} dimensions {v.dimensions}")
        check(v.units == UNITS[q], f"{q} units")
        check(v.cell_methods == "time: sum", f"{q} cell_methods")
        check("_FillValue" not in v.ncattrs(), f"{q} has no _FillValue")
        check(v.filters()["zlib"] and v.chunking() == [1, 41, 33], f"{q} deflate, chunks")
        if expect["crs"]:
            check(v.grid_mapping == "crs" and v.coordinates == "lat lon", f"{q} grid_mapping")
        if expect["by_class"]:
            c = raw[q + "_by_class"]
            check(c.dimensions == ("time", "class", "y", "x"), f"{q}_by_class dimensions")
            check(np.allclose(c[:].astype(np.float64).sum(axis=1), v[:], rtol=1e-6, atol=1e-6),
                  f"{q}_by_class sums to {q}")
    if expect["crs"]:
        crs = raw["crs"]
        check("crs_wkt" in crs.ncattrs() and "spatial_ref" in crs.ncattrs(), "crs WKT")
        lat, lon = raw["lat"][:], raw["lon"][:]
        check(lat.shape == (41, 33) and 38 < lat.min() and lat.max() < 42, "lat range")
        check(-77 < lon.min() and lon.max() < -73, "lon range")
        check(lat[-1, 0] > lat[0, 0] and lon[0, -1] > lon[0, 0], "lat north, lon east")

    # Totals against the report's sums.
    for q, want in expect.get("totals", {}).items():
        got = float(ds[q].astype(np.float64).sum())
        rel = abs(got - want) / max(abs(want), 1e-30)
        print(f"total {q}: file {got!r}, report {want!r}, relative difference {rel:.3g}")
        check(close(got, want, expect.get("totals_rel", 1e-6)),
              f"{q} total {got!r} against {want!r}: relative {rel:.3g}")

    if "grid_report" in expect:
        vmt, kg = grid_tables(expect["grid_report"])
        check(len(vmt) > 0 and vmt.keys() == kg.keys(), f"grid tables read: {len(vmt)} cells")
        day = {q: ds[q].astype(np.float64).sum("time").values for q in QUANTITIES}
        drawn = {(e, n) for e in range(1, 34) for n in range(1, 42)
                 if day["VMT"][n - 1, e - 1] != 0}
        check(drawn == set(vmt), f"cells with VMT: {len(drawn)} in the file, {len(vmt)} printed")
        for (e, n), shown in vmt.items():
            got = day["VMT"][n - 1, e - 1] / 1000
            check(abs(got - shown) <= 0.05 + 1e-6 * abs(got), f"cell {e},{n} VMT {got} {shown}")
        for (e, n), shown in kg.items():
            for i, q in enumerate(("CO", "NMHC", "NOX")):
                got = day[q][n - 1, e - 1]
                check(abs(got - shown[i]) <= 0.05 + 1e-6 * abs(got), f"cell {e},{n} {q} {got}")

    for cell in expect.get("cells", []):
        e, n, h, c = cell[:4]
        for i, q in enumerate(QUANTITIES):
            var = raw[q][h - 1, n - 1, e - 1] if c == 0 else raw[q + "_by_class"][h - 1, c - 1, n - 1, e - 1]
            check(float(var) == float(np.float32(cell[4 + i])), f"cell {cell[:4]} {q} {float(var)}")

    if "csv" in expect:
        rows = list(csv.DictReader(open(expect["csv"], newline="")))
        head = ["east", "north", "hour"] + (["class"] if expect["by_class"] else []) + \
            ["vmt", "vht", "co_kg", "nmhc_kg", "nox_kg"]
        check(rows and list(rows[0].keys()) == head, "CSV columns")
        for q, col in zip(QUANTITIES, ["vmt", "vht", "co_kg", "nmhc_kg", "nox_kg"]):
            got = math.fsum(float(r[col]) for r in rows)
            want = float(ds[q].astype(np.float64).sum())
            check(close(got, want, 1e-6), f"CSV {col} total {got} against {want}")
            if q in expect.get("totals", {}):
                report = expect["totals"][q]
                rel = abs(got - report) / max(abs(report), 1e-30)
                print(f"CSV total {col}: {got!r}, relative difference {rel:.3g}")
                check(close(got, report, expect.get("csv_rel", 1e-6)),
                      f"CSV {col} total {got!r} against the report's {report!r}: relative {rel:.3g}")
        # Seven significant digits at most, plain decimals.
        def too_long(text):
            digits = text.lstrip("-").replace(".", "").lstrip("0").rstrip("0")
            return len(digits) > 7 or "e" in text.lower()
        bad = [r[c] for r in rows for c in head[-5:] if too_long(r[c])]
        check(not bad, f"CSV values past 7 significant digits: {bad[:5]}")
        check(all(any(float(r[c]) != 0 for c in head[-5:]) for r in rows), "CSV rows have travel")

    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
