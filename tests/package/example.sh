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
# count_colour FILE GEOMETRY COLOUR: pixels of COLOUR (within 20%) in that part of FILE.
count_colour() {
  convert "$1" -crop "$2" +repage -fuzz 20% -fill red -opaque "$3" -fill black +opaque red \
    -format '%[fx:int(mean.r*w*h+0.5)]' info:
}

# hello_drawn FILE: the picture is drawn centred on (320, 280) of the 640 x 480
# scene, the first line of text around y 120 in pale yellow.
hello_picture() { set -- $(pixel "$1" 320 200); near "$1" 32 12 && near "$2" 192 12 && near "$3" 64 12; }
hello_text() { count_colour "$1" 560x50+40+335 '#FFFFB3'; }
hello_drawn() { hello_picture "$1" && [ "$(hello_text "$1")" -gt 300 ]; }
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
  wait_until 20 shows "$work/window.png" hello_drawn "$work/window.png" || true
  shoot "$work/window.png"
  hello_picture "$work/window.png" ||
    fail "$program: no picture: $(pixel "$work/window.png" 320 200) at its centre"
  text=$(hello_text "$work/window.png")
  [ "$text" -gt 300 ] || fail "$program: no text line ($text pale yellow pixels)"
  tap_key space
  give_keyboard
  end_by_key Escape "$pid" 15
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

# --- one example per module, built by the same find_package project -------------
# Each windowed one runs a few frames and ends by itself (FRAMES given), then is
# shown, checked where its drawing lands and ended with Escape.
cd "$work/run"
for program in sprites_input text sound scene3d native_window; do
  rm -f ERROR.txt
  "$work/build/$program" 5 >/dev/null 2>&1 &
  wait_bounded $! 30
  [ "$status" -eq 0 ] || fail "$program 5: ended with status $status"
  [ ! -e ERROR.txt ] || fail "$program 5: left ERROR.txt: $(cat ERROR.txt)"
done

# start_example TITLE PROGRAM [ARGUMENT...]: runs it in the background; sets pid
# and window, or fails.
start_example() {
  title=$1
  shift
  rm -f ERROR.txt
  "$@" >/dev/null 2>"$work/example-stderr" &
  pid=$!
  if ! wait_for_window "$title"; then
    kill "$pid" 2>/dev/null || true
    fail "$1: no window; ERROR.txt: $(cat ERROR.txt 2>/dev/null || echo none); it said: $(cat "$work/example-stderr")"
    return 1
  fi
}

# escape_example NAME: Escape ends it with status 0 and no fatal report.
escape_example() {
  give_keyboard
  end_by_key Escape "$pid" 15
  [ "$status" -eq 0 ] || fail "$1: ended with status $status"
  [ ! -e ERROR.txt ] || fail "$1: left ERROR.txt: $(cat ERROR.txt)"
}

# Sprites and input: the green picture four times its size at the scene's
# centre; a left click puts it under the pointer (the mouse counts y from the
# bottom, the example turns that into scene units).
# green_at FILE X Y: the green picture covers (X, Y) of FILE.
green_at() { set -- $(pixel "$1" "$2" "$3"); near "$1" 32 12 && near "$2" 192 12; }
if start_example "Sprites and input" "$work/build/sprites_input" -1 "$work/green.png"; then
  wait_until 20 shows "$work/sprites.png" green_at "$work/sprites.png" 320 240 || true
  shoot "$work/sprites.png"
  set -- $(pixel "$work/sprites.png" 320 240)
  near "$1" 32 12 && near "$2" 192 12 || fail "sprites_input: no picture at the centre: $*"
  # The button held until the picture is under the pointer (up to 20 s).
  xdotool mousemove --window "$window" 100 100 mousedown 1
  wait_until 20 shows "$work/sprites-moved.png" green_at "$work/sprites-moved.png" 100 100 || true
  xdotool mouseup 1
  shoot "$work/sprites-moved.png"
  set -- $(pixel "$work/sprites-moved.png" 100 100)
  near "$1" 32 12 && near "$2" 192 12 || fail "sprites_input: the click did not move the picture: $*"
  escape_example sprites_input
fi

# Text: the title in pale yellow near the top, underlined, the other lines below.
text_drawn() {
  [ "$(count_colour "$1" 600x60+10+10 '#FFFF99')" -gt 500 ] &&
    [ "$(count_colour "$1" 600x80+10+75 '#B3E6FF')" -gt 300 ]
}
if start_example "Text" "$work/build/text"; then
  wait_until 20 shows "$work/text.png" text_drawn "$work/text.png" || true
  shoot "$work/text.png"
  yellow=$(count_colour "$work/text.png" 600x60+10+10 '#FFFF99')
  [ "$yellow" -gt 500 ] || fail "text: no title line ($yellow pale yellow pixels)"
  blue=$(count_colour "$work/text.png" 600x80+10+75 '#B3E6FF')
  [ "$blue" -gt 300 ] || fail "text: no second font's lines ($blue pale blue pixels)"
  escape_example text
fi

# Sound: the loaded sound on Space, the looping stream's volume on Up.
# sound_text FILE: the example's two white lines are drawn; volume_changed: the
# lines (the volume in the second) differ from those of sound.png.
sound_text() { [ "$(count_colour "$1" 600x120+10+30 '#FFFFFF')" -gt 300 ]; }
volume_changed() {
  convert "$work/sound.png" -crop 600x120+10+30 +repage "$work/lines.png"
  convert "$work/sound-up.png" -crop 600x120+10+30 +repage "$work/lines-up.png"
  differing=$(compare -metric AE "$work/lines.png" "$work/lines-up.png" null: 2>&1 | sed 's/[^0-9].*//')
  [ "${differing:-0}" -gt 20 ]
}
if start_example "Sound" "$work/build/sound" -1 "$sound" "$sound"; then
  wait_until 20 shows "$work/sound.png" sound_text "$work/sound.png" || true
  shoot "$work/sound.png"
  white=$(count_colour "$work/sound.png" 600x120+10+30 '#FFFFFF')
  [ "$white" -gt 300 ] || fail "sound: no text ($white white pixels)"
  tap_key space
  give_keyboard
  press_until 20 Up shows "$work/sound-up.png" volume_changed || fail "sound: Up did not change the volume line"
  escape_example sound
fi

# 3D: the box under the pointer is picked and turns from blue to yellow.
yellow_at() { set -- $(pixel "$1" "$2" 300); near "$1" 255 20 && near "$2" 204 20 && near "$3" 51 20; }
blue_at() { set -- $(pixel "$1" "$2" 300); near "$1" 77 20 && near "$2" 128 20 && near "$3" 230 20; }
# picked FILE X OTHER: the box at x X is yellow, the one at x OTHER blue.
picked() { yellow_at "$1" "$2" && blue_at "$1" "$3"; }
if start_example "3D toolkit" "$work/build/scene3d"; then
  xdotool mousemove --window "$window" 400 300
  wait_until 20 shows "$work/scene-middle.png" picked "$work/scene-middle.png" 400 150 || true
  shoot "$work/scene-middle.png"
  xdotool mousemove --window "$window" 150 300
  wait_until 20 shows "$work/scene-left.png" picked "$work/scene-left.png" 150 400 || true
  shoot "$work/scene-left.png"
  for case in "scene-middle 400 yellow" "scene-middle 150 blue" "scene-left 150 yellow" "scene-left 400 blue"; do
    set -- $case
    "${3}_at" "$work/$1.png" "$2" || fail "scene3d: $1 at x $2 is $(pixel "$work/$1.png" "$2" 300), not $3"
  done
  escape_example scene3d
fi

# The native window: the triangle covers the window's centre. It ends by itself
# after 600 frames (at least 10 s), time enough to find it and look even on a
# loaded machine.
centre_drawn() { set -- $(pixel "$1" 320 240); [ $(($1 + $2 + $3)) -gt 60 ]; }
if start_example "Native window" "$work/build/native_window" 600; then
  if wait_until 20 shows "$work/native.png" centre_drawn "$work/native.png"; then :
  elif [ -e "$work/native.png" ]; then
    fail "native_window: nothing drawn at the centre: $(pixel "$work/native.png" 320 240)"
  else
    fail "native_window: no screenshot"
  fi
  wait_bounded "$pid" 60
  [ "$status" -eq 0 ] || fail "native_window: ended with status $status"
fi

# Files: settings read with defaults, then written back with a key added; the
# listing shows the settings file.
mkdir -p "$work/files"
(cd "$work/files" && printf 'player = Zoé\r\n' >example.cfg && "$work/build/files" . >"$work/files1.txt" &&
  "$work/build/files" . >"$work/files2.txt") || fail "files: status $?"
grep -q '^run 1 for Zoé (example.cfg)$' "$work/files1.txt" || fail "files: first run said $(cat "$work/files1.txt")"
grep -q '^run 2 for Zoé (example.cfg)$' "$work/files2.txt" || fail "files: second run said $(cat "$work/files2.txt")"
grep -qx '  example.cfg' "$work/files2.txt" || fail "files: no example.cfg in the listing"
grep -q "^program folder: $work/build/\$" "$work/files1.txt" || fail "files: program folder: $(head -n 1 "$work/files1.txt")"
[ "$(tr -d '\r' <"$work/files/example.cfg")" = "$(printf 'player = Zoé\nruns = 2')" ] ||
  fail "files: example.cfg holds $(cat "$work/files/example.cfg")"

# --- the guide's five programs ----------------------------------------------------
# Each toolkit version in docs/guide/programs.md builds against the installed
# toolkit (by its pkg-config flags), and counts at most 1.5 times the lines of
# the raylib version beside it (blank and comment-only lines left out).
extract_program() {
  awk -v marker="<!-- program $1 $2 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source_dir/docs/guide/programs.md"
}
counted_lines() { grep -cvE '^[[:space:]]*(//.*)?$' || true; }
eval "set -- $flags"
for program in sprite text sound scene3d files; do
  extract_program "$program" toolkit >"$work/guide_$program.cpp"
  ours=$(counted_lines <"$work/guide_$program.cpp")
  theirs=$(extract_program "$program" raylib | counted_lines)
  [ "$ours" -gt 0 ] && [ "$theirs" -gt 0 ] || { fail "guide: no $program program ($ours and $theirs lines)"; continue; }
  [ $((ours * 2)) -le $((theirs * 3)) ] || fail "guide: $program takes $ours lines, over 1.5 times raylib's $theirs"
  grep -q "| $ours | $theirs |" "$source_dir/docs/guide/programs.md" ||
    fail "guide: the table does not give $program's $ours and $theirs lines"
  timeout 300 c++ -std=c++17 -Wall -Werror -o "$work/guide_$program" "$work/guide_$program.cpp" "$@" \
    >"$work/guide_$program.log" 2>&1 || fail "guide: $program does not build: $(tail -n 20 "$work/guide_$program.log")"
done

[ "$failed" -eq 0 ] && echo "example: built by find_package and by pkg-config; picture, text, sound, Escape, fatal reports; the module examples; the guide's programs: all as expected"
exit "$failed"
