#!/bin/sh
# End to end: started in a folder without Images/, the game ($1) stops at its
# first picture: exit status 0 and ERROR.txt holding exactly "Images/A1.bmp".
set -eu

game=$1
work=$(mktemp -d /tmp/zentrova-e2e-noimages-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

status=0
timeout 30 "$game" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status" >&2; exit 1; }
[ -f ERROR.txt ] || { echo "FAIL: no ERROR.txt" >&2; exit 1; }
printf 'Images/A1.bmp' | cmp -s - ERROR.txt ||
  { echo "FAIL: ERROR.txt holds '$(cat ERROR.txt)'" >&2; exit 1; }
echo "missing images: stopped at Images/A1.bmp with status 0"
