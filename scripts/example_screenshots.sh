#!/bin/sh
# Makes the guide's pictures of the example programs, docs/guide/images/*.png:
# builds the toolkit (setup.sh --toolkit-only into build-toolkit/), installs it
# into a temporary prefix, builds examples/ against it as any other project
# would, then shows each windowed example on a virtual X server of its own and
# keeps its window as a PNG with a palette.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh --toolkit-only build-toolkit
out=$(pwd)/docs/guide/images
work=$(mktemp -d)
server=""
program=""
finish() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

cmake --install build-toolkit --prefix "$work/prefix" --component toolkit >/dev/null
cmake -S examples -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null

# The end-to-end scripts' private server (start_own_server, which fails through
# fail) with -noreset, and their wait for a shown window (wait_for_window).
fail() { echo "$*" >&2; }
x_options=-noreset
. tests/e2e/lib/own_x_server.sh
. tests/e2e/lib/x_checks.sh
start_own_server

# capture PROGRAM TITLE: PROGRAM's window, titled TITLE, as images/PROGRAM.png.
# The pointer is moved into the window first (the 3D example lights up the box
# under it).
capture() {
  mkdir -p "$work/run"
  (cd "$work/run" && exec "$work/build/$1") &
  program=$!
  wait_for_window "$2" || {
    echo "no window for $1" >&2
    exit 1
  }
  xdotool mousemove --window "$window" "$3" "$4"
  sleep 1
  timeout 20 import -silent -window "$window" "$work/$1.png"
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=""
  convert "$work/$1.png" -dither None -colors 128 -strip "PNG8:$out/$1.png"
  echo "$out/$1.png: $(identify -format '%wx%h' "$out/$1.png"), $(wc -c <"$out/$1.png") bytes"
}

mkdir -p "$out"
capture sprites_input "Sprites and input" 10 10
capture text "Text" 10 10
capture sound "Sound" 10 10
capture scene3d "3D toolkit" 400 300
capture native_window "Native window" 10 10
capture hello_toolkit "Hello toolkit" 10 10
