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

# The end-to-end scripts' private server (start_own_server, which fails through
# fail) with -noreset, and their wait for a shown window (wait_for_window).
fail() { echo "$*" >&2; }
x_options=-noreset
. tests/e2e/lib/own_x_server.sh
. tests/e2e/lib/x_checks.sh
start_own_server

# capture SCENE FILE: the preview of SCENE (title or play), as FILE.
capture() {
  (cd build && exec ./preview_scene "$1") &
  preview=$!
  wait_for_window '03-Zentrova preview' || {
    echo "no preview window for $1" >&2
    exit 1
  }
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
