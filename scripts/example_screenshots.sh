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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
server=$!
tries=0
while [ ! -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

# capture PROGRAM TITLE: PROGRAM's window, titled TITLE, as images/PROGRAM.png.
# The pointer is moved into the window first (the 3D example lights up the box
# under it).
capture() {
  mkdir -p "$work/run"
  (cd "$work/run" && exec "$work/build/$1") &
  program=$!
  window=""
  tries=0
  while [ -z "$window" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 150 ]; then
      echo "no window for $1" >&2
      exit 1
    fi
    sleep 0.1
    window=$(xdotool search --name "^$2\$" 2>/dev/null | head -n 1) || true
  done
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
