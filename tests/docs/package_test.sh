#!/usr/bin/env bash
# cpack -G DEB from the build, the package's control fields, then the
# package unpacked into a scratch root and its programs run from there on
# the example region it carries.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/inventory-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single .deb made"; exit 1; }
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
root=$scratch/root
dpkg -x "$deb" "$root"
# Every library a packaged program or module links is a package the .deb
# depends on.
modules=("$root"/usr/lib/*/inventory/*.so "$root"/usr/lib/inventory/*.so)
for program in "$root"/usr/bin/* "${modules[@]}"; do
  [ -e "$program" ] || continue
  for soname in $(readelf -d "$program" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$program" | awk -v so="$soname" '$1 == so { print $3 }')
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1) ||
      owner=$(dpkg -S "$path" | head -1 | cut -d: -f1)
    case " $depends," in *" $owner "* | *" $owner,"*) ;;
      *) echo "$(basename "$program") links $soname of $owner, which Depends lacks"; exit 1 ;;
    esac
  done
done

"$(dirname "$0")/run_installed.sh" "$root/usr/bin" "$root/usr/share/doc/inventory/examples/region" \
  "$scratch/run"
