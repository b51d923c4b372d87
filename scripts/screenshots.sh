#!/bin/sh
# Makes the README's pictures, docs/title.png and docs/play.png: the scene
# preview (build/preview_scene) shows the title screen and a moment of play on a
# virtual X server of its own, each window is captured and kept as a PNG of
# 640 x 480 with a palette, well under 200 KB. Builds first, like play.sh.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
out=$(pwd)/docs
work=$(mktemp -d)
server=""
preview=""
finish() {
  if [ -n "$preview" ]; then kill "$preview" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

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

# capture SCENE FILE: the preview of SCENE (title or play), as FILE.
capture() {
  (cd build && exec ./preview_scene "$1") &
  preview=$!
  window=""
  tries=0
  while [ -z "$window" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 150 ]; then
      echo "no preview window for $1" >&2
      exit 1
    fi
    sleep 0.1
    window=$(xdotool search --name '^03-Zentrova preview$' 2>/dev/null | head -n 1) || true
  done
  sleep 1
  timeout 20 import -silent -window "$window" "$work/$1.png"
  kill "$preview" 2>/dev/null || true
  wait "$preview" 2>/dev/null || true
  preview=""
  convert "$work/$1.png" -resize 640x480 -dither None -colors 192 -strip "PNG8:$2"
  echo "$2: $(identify -format '%wx%h' "$2"), $(wc -c <"$2") bytes"
}

mkdir -p "$out"
capture title "$out/title.png"
capture play "$out/play.png"
