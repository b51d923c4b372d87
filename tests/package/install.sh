#!/bin/sh
# Installs the build into a fresh prefix (the fixture of the launcher and example
# checks) and checks what lands there: the launcher and the program, every
# picture and font the game loads (the same bytes as the build's Images/), the
# desktop entry and the icons, and for the toolkit the library, every public
# header under include/zentrova-toolkit/ with its folder kept (the private and
# test-only ones left out) and the umbrella header, the atlas builder, the CMake
# package and the pkg-config module; then the toolkit component on its own.
set -eu
. "$(dirname "$0")/common.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
timeout 120 cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" ||
  die "cmake --install failed: $(tail -n 5 "$scratch/install.log")"

# The game.
[ -x "$prefix/bin/zentrova" ] || fail "no launcher bin/zentrova"
head -n 1 "$prefix/bin/zentrova" | grep -q '^#!/bin/sh' || fail "bin/zentrova is not the launcher script"
program="$prefix/libexec/zentrova/zentrova"
[ -x "$program" ] && head -c 4 "$program" | grep -q ELF || fail "no program libexec/zentrova/zentrova"
images="$prefix/share/zentrova/Images"
count=0
for name in $(game_files); do
  count=$((count + 1))
  cmp -s "$build_dir/Images/$name" "$images/$name" || fail "Images/$name missing or not the built one"
done
[ "$count" -eq 22 ] || fail "the start-up table names $count files, not 18 pictures and 4 fonts"

desktop="$prefix/share/applications/zentrova.desktop"
if [ -f "$desktop" ]; then
  timeout 30 desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
  grep -qx 'Exec=zentrova' "$desktop" || fail "the desktop entry does not start zentrova"
  grep -qx 'Icon=zentrova' "$desktop" || fail "the desktop entry does not name the icon"
  grep -qx 'StartupWMClass=Zentrova' "$desktop" || fail "the desktop entry names no StartupWMClass matching the window's class"
else
  fail "no desktop entry"
fi
for size in 48 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/zentrova.png"
  seen=$(identify -format '%m %wx%h' "$icon" 2>/dev/null) || seen="nothing"
  [ "$seen" = "PNG ${size}x$size" ] || fail "icon ${size}x$size: $seen"
done

# The toolkit.
[ -f "$prefix/lib/libzentrova-toolkit.a" ] || fail "no lib/libzentrova-toolkit.a"
for header in $(cd "$source_dir" && ls app/*.h gfx/*.h text/*.h sound/*.h util/*.h scene3d/*.h math/*.h platform/*.h); do
  case "$header" in
  *_private.h | *_testing.h)
    [ ! -e "$prefix/include/zentrova-toolkit/$header" ] || fail "private header $header installed"
    ;;
  *)
    cmp -s "$source_dir/$header" "$prefix/include/zentrova-toolkit/$header" ||
      fail "header $header missing from include/zentrova-toolkit/"
    ;;
  esac
done
cmp -s "$source_dir/zentrova_toolkit.h" "$prefix/include/zentrova-toolkit/zentrova_toolkit.h" ||
  fail "no umbrella header include/zentrova-toolkit/zentrova_toolkit.h"
# No installed header reaches one that is not installed.
grep -rhoE '#include "[^"]+"' "$prefix/include/zentrova-toolkit" | sed 's/#include "//; s/"$//' |
  sort -u | while read -r included; do
  [ -f "$prefix/include/zentrova-toolkit/$included" ] || echo "$included"
done >"$scratch/unreachable.txt"
[ ! -s "$scratch/unreachable.txt" ] || fail "installed headers include what is not installed: $(cat "$scratch/unreachable.txt")"
[ -x "$prefix/bin/atlas_builder" ] || fail "no bin/atlas_builder"
for file in ZentrovaToolkitConfig.cmake ZentrovaToolkitConfigVersion.cmake ZentrovaToolkitTargets.cmake; do
  [ -f "$prefix/lib/cmake/ZentrovaToolkit/$file" ] || fail "no lib/cmake/ZentrovaToolkit/$file"
done
[ -f "$prefix/lib/pkgconfig/zentrova-toolkit.pc" ] || fail "no lib/pkgconfig/zentrova-toolkit.pc"
! find "$prefix" -path '*/game/*' | grep -q . || fail "game sources or headers were installed"

# The toolkit on its own: library, headers, packages and the atlas builder, no game.
toolkit_prefix="$scratch/toolkit only"
timeout 120 cmake --install "$build_dir" --prefix "$toolkit_prefix" --component toolkit \
  >"$scratch/install-toolkit.log" || die "cmake --install --component toolkit failed"
for file in lib/libzentrova-toolkit.a include/zentrova-toolkit/zentrova_toolkit.h \
  lib/cmake/ZentrovaToolkit/ZentrovaToolkitConfig.cmake lib/pkgconfig/zentrova-toolkit.pc bin/atlas_builder; do
  [ -e "$toolkit_prefix/$file" ] || fail "toolkit component: no $file"
done
for file in bin/zentrova libexec share; do
  [ ! -e "$toolkit_prefix/$file" ] || fail "toolkit component installed the game's $file"
done

[ "$failed" -eq 0 ] && echo "installed into $prefix: game, pictures, fonts, desktop entry, icons, toolkit package"
exit "$failed"
