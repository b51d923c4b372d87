#!/bin/sh
# The example program, built against the installed toolkit as another project
# builds it:
#   - by examples/CMakeLists.txt with find_package, from a copy of examples/
#     outside this tree; its window shows the picture, the TrueType text, plays
#     its sound (Space plays it again) and Escape ends it with status 0;
#   - by hand with the flags of the pkg-config module;
#   - a missing picture, sound or font, or a broken font, ends either build
#     through the toolkit's fatal report (status 0, ERROR.txt).
# Needs the tree installed by install.sh.
set -eu
. "$(dirname "$0")/common.sh"

[ -f "$prefix/lib/cmake/ZentrovaToolkit/ZentrovaToolkitConfig.cmake" ] ||
  die "no installed toolkit under $prefix (install.sh sets it up)"
work=$scratch/example
rm -rf "$work"
mkdir -p "$work/run"
cp -r "$source_dir/examples" "$work/source"

# --- CMake: find_package(ZentrovaToolkit) --------------------------------------
timeout 120 cmake -S "$work/source" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/cmake.log" 2>&1 || die "configuring the example failed: $(tail -n 20 "$work/cmake.log")"
timeout 300 cmake --build "$work/build" >>"$work/cmake.log" 2>&1 ||
  die "building the example failed: $(tail -n 20 "$work/cmake.log")"
by_cmake=$work/build/hello_toolkit

# --- pkg-config: the module's flags on a compiler line -------------------------
# pkg-config escapes spaces in the paths it prints but cannot carry quotes, so
# this build reaches the tree through a link whose name has a space only.
ln -s "$prefix" "$work/pkg tree"
PKG_CONFIG_PATH="$work/pkg tree/lib/pkgconfig"
export PKG_CONFIG_PATH
flags=$(pkg-config --cflags --libs zentrova-toolkit) || die "pkg-config does not know zentrova-toolkit"
case "$flags" in
*zentrova-toolkit*) ;;
*) die "pkg-config gives no toolkit flags: $flags" ;;
esac
by_pkg_config=$work/hello_toolkit_pc
# The flags are split as a shell splits them (a backslash keeps a space).
eval "set -- $flags"
timeout 300 c++ -std=c++17 -o "$by_pkg_config" "$work/source/hello_toolkit.cpp" "$@" \
  >"$work/pkg-config.log" 2>&1 || die "building by pkg-config failed: $(tail -n 20 "$work/pkg-config.log")"

start_own_server
trap stop_own_server EXIT

# A picture of one known colour, so that its place in the window can be checked.
convert -size 16x16 xc:'#20C040' "$work/green.png"
sound=/usr/share/sounds/freedesktop/stereo/bell.oga
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# --- the window: picture, text, sound, Space, Escape ----------------------------
cd "$work/run"
for program in "$by_cmake" "$by_pkg_config"; do
  rm -f ERROR.txt
  "$program" "$work/green.png" "$sound" "$font" &
  pid=$!
  if ! wait_for_window "Hello toolkit"; then
    kill "$pid" 2>/dev/null || true
    fail "$program: no window; ERROR.txt: $(cat ERROR.txt 2>/dev/null || echo none)"
    continue
  fi
  sleep 0.5
  shoot "$work/window.png"
  # The picture is drawn centred on (320, 280) of the 640 x 480 scene, the first
  # line of text around y 120 in pale yellow.
  set -- $(pixel "$work/window.png" 320 200)
  near "$1" 32 12 && near "$2" 192 12 && near "$3" 64 12 || fail "$program: no picture: $* at its centre"
  text=$(convert "$work/window.png" -crop 560x50+40+335 +repage -fuzz 20% -fill red \
    -opaque '#FFFFB3' -fill black +opaque red -format '%[fx:int(mean.r*w*h+0.5)]' info:)
  [ "$text" -gt 300 ] || fail "$program: no text line ($text pale yellow pixels)"
  press_key space
  sleep 0.3
  press_key Escape
  wait_bounded "$pid" 15
  [ "$status" -eq 0 ] || fail "$program: ended with status $status"
  [ ! -e ERROR.txt ] || fail "$program: left ERROR.txt: $(cat ERROR.txt)"
done

# --- missing and broken files: the fatal report -------------------------------
printf 'not a font' >"$work/broken.ttf"
missing=$work/none.png
font_report="FT_New_Face failed (there is probably a problem with your font file)"
missing_font_report="Cannot load the font $work/none.ttf: $font_report"
broken_font_report="Cannot load the font $work/broken.ttf: $font_report"
for case in "missing picture|$missing|$sound|$font|$missing" \
  "missing sound|$work/green.png|$work/none.oga|$font|$work/none.oga" \
  "missing font|$work/green.png|$sound|$work/none.ttf|$missing_font_report" \
  "broken font|$work/green.png|$sound|$work/broken.ttf|$broken_font_report"; do
  IFS='|' read -r name picture_file sound_file font_file report <<EOF
$case
EOF
  for program in "$by_cmake" "$by_pkg_config"; do
    rm -f ERROR.txt
    "$program" "$picture_file" "$sound_file" "$font_file" >/dev/null 2>&1 &
    wait_bounded $! 30
    [ "$status" -eq 0 ] || fail "$name ($program): status $status"
    [ "$(cat ERROR.txt 2>/dev/null)" = "$report" ] ||
      fail "$name ($program): ERROR.txt holds '$(cat ERROR.txt 2>/dev/null)', not '$report'"
  done
done

[ "$failed" -eq 0 ] && echo "example: built by find_package and by pkg-config; picture, text, sound, Escape, fatal reports: all as expected"
exit "$failed"
