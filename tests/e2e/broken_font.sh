#!/bin/sh
# End to end: with every picture in place but the font the game writes with
# (Images/Janda.ttf) missing, replaced by bytes that are no font, or by a named
# pipe (which must never keep it waiting), the game ($1) ends through its fatal
# report: exit status 0 and ERROR.txt holding exactly the font's path and the
# font loader's message.
set -eu

game=$1
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
message='Cannot load the font Images/Janda.ttf: FT_New_Face failed (there is probably a problem with your font file)'
work=$(mktemp -d /tmp/zentrova-e2e-font-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
. "$(dirname "$0")/lib/fatal_report.sh"

run_with_font() {  # $1: "missing", "garbage" or "pipe"
  folder=$work/$1
  mkdir -p "$folder"
  cp -r "$images" "$folder/Images"
  rm "$folder/Images/Janda.ttf"
  [ "$1" = garbage ] && printf 'not a font at all' >"$folder/Images/Janda.ttf"
  [ "$1" = pipe ] && mkfifo "$folder/Images/Janda.ttf"
  expect_fatal_report "$1 font" "$folder" "$message"
}

run_with_font missing
run_with_font garbage
run_with_font pipe
[ "$failed" -eq 0 ] && echo "broken font: fatal report with the font loader's message, status 0"
exit "$failed"
