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
echo "ran $bin on $region"
