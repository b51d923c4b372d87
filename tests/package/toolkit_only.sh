#!/bin/sh
# scripts/setup.sh --toolkit-only BUILD_DIR: configures without tests or
# benchmarks and builds only the library and the atlas builder (not the game,
# its pictures or the tools), and the toolkit component installs from that
# build alone.
set -eu
. "$(dirname "$0")/common.sh"

only=$scratch-toolkit-only
rm -rf "$only"
timeout 600 "$source_dir/scripts/setup.sh" --toolkit-only "$only/build" >"$build_dir/toolkit-only.log" 2>&1 ||
  die "setup.sh --toolkit-only failed: $(tail -n 20 "$build_dir/toolkit-only.log")"
[ -f "$only/build/libzentrova-toolkit.a" ] || fail "no library libzentrova-toolkit.a built"
[ -x "$only/build/atlas_builder" ] || fail "no atlas_builder built"
for file in zentrova make_images Images tests bench; do
  [ ! -e "$only/build/$file" ] || fail "built $file, which the toolkit does not need"
done
grep -qx 'ZENTROVA_TESTS:BOOL=OFF' "$only/build/CMakeCache.txt" || fail "tests were not switched off"
grep -qx 'ZENTROVA_BENCH:BOOL=OFF' "$only/build/CMakeCache.txt" || fail "benchmarks were not switched off"
timeout 120 cmake --install "$only/build" --prefix "$only/prefix" --component toolkit >"$only/install.log" 2>&1 ||
  die "installing the toolkit component failed: $(tail -n 5 "$only/install.log")"
for file in lib/libzentrova-toolkit.a include/zentrova-toolkit/zentrova_toolkit.h bin/atlas_builder \
  lib/cmake/ZentrovaToolkit/ZentrovaToolkitConfig.cmake lib/pkgconfig/zentrova-toolkit.pc; do
  [ -e "$only/prefix/$file" ] || fail "toolkit-only install: no $file"
done
rm -rf "$only"
[ "$failed" -eq 0 ] && echo "toolkit only: library and atlas builder built and installed, nothing else"
exit "$failed"
