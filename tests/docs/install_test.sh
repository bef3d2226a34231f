#!/usr/bin/env bash
# cmake --install into a scratch prefix, then the installed programs on the
# installed example region, run from the prefix alone.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/inventory-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

for program in netinv emisinv vmtfile inventory genregion; do
  [ -x "$prefix/bin/$program" ] || { echo "not installed: bin/$program"; exit 1; }
done
for module in inventory-netcdf.so inventory-proj.so; do
  found=$(find "$prefix" -path "*/inventory/$module" -type f)
  [ -n "$found" ] || { echo "not installed: lib/inventory/$module"; exit 1; }
done
doc=$prefix/share/doc/inventory
for file in README.md docs/inputs.md docs/outputs.md examples/region/TRNPLN.IN; do
  [ -f "$doc/$file" ] || { echo "not installed: share/doc/inventory/$file"; exit 1; }
done

"$(dirname "$0")/run_installed.sh" "$prefix/bin" "$doc/examples/region" "$scratch/run"
