#!/usr/bin/env bash
# Runs installed programs on a copy of an installed example region and checks
# the figures of the example run: 700 links read, 8 bypassed, the complete
# VMT file, the counted total; then the same with inventory run, which takes
# the programs beside it, and the same report.
#   run_installed.sh BIN_DIR REGION_DIR WORK_DIR
set -euo pipefail
bin=$1 region=$2 work=$3
mkdir -p "$work"
cp "$region"/* "$work"/
cd "$work"
printf 'TRNPLN.IN\nregion.vmt\n' | "$bin/netinv" >netinv.out
grep -q 'RECORDS READ -     700  RECORDS BYPASSED =       8' INVENT.PRT ||
  { echo "unexpected run summary:"; tail -1 INVENT.PRT; exit 1; }
"$bin/vmtfile" check region.vmt >check.out || { cat check.out; exit 1; }
printf 'region.vmt\nREPORT.PRT\n' | "$bin/emisinv" >emisinv.out
grep -q ' TVMT=  8426269\.' emisinv.out || { echo "unexpected TVMT:"; cat emisinv.out; exit 1; }
mkdir "$work/run"
cp "$region"/* "$work/run"/
"$bin/inventory" run "$work/run" >inventory.out || { cat inventory.out; exit 1; }
grep -q '"result": "done"' "$work/run/run.json" || { cat "$work/run/run.json"; exit 1; }
grep -q "\"program\": \"$bin/netinv\"" "$work/run/run.json" ||
  { echo "inventory run did not take the netinv beside it:"; grep '"program"' "$work/run/run.json"; exit 1; }
cmp REPORT.PRT "$work/run/REPORT.PRT"
# inventory run and links without --geojson load neither netCDF (nor HDF5)
# nor PROJ: the loader names every library it opens.
mkdir "$work/lean"
cp "$region"/* "$work/lean"/
LD_DEBUG=files "$bin/inventory" run "$work/lean" >lean.out 2>lean.err || { cat lean.out lean.err; exit 1; }
LD_DEBUG=files "$bin/inventory" links "$work/lean" -o lean.csv 2>>lean.err || { cat lean.err; exit 1; }
if grep -E 'file=[^ ]*(libnetcdf|libhdf5|libproj|inventory-)' lean.err; then
  echo "inventory run or links loaded what it does not use"; exit 1
fi
# The commands that load inventory's modules (netCDF in grid's writer, PROJ
# for --crs and --geojson) find them where they were installed.
"$bin/inventory" grid . --vmt region.vmt -o grid.nc --crs EPSG:26918 >grid.out ||
  { cat grid.out; exit 1; }
[ "$(head -c 4 grid.nc | od -An -c | tr -d ' ')" = '211HDF' ] || { echo "grid.nc is no netCDF-4 file"; exit 1; }
"$bin/inventory" links . -o links.csv --geojson links.geojson --crs EPSG:26918 2>links.err ||
  { cat links.err; exit 1; }
grep -q '"coordinates":\[\[-7' links.geojson || { echo "links.geojson has no coordinates"; exit 1; }
echo "ran $bin on $region"
