#!/bin/sh
# End to end: the game ($1) stops at its first picture, Images/A1.bmp, when it
# is not a picture file it can read: started in a folder without Images/, or
# with a named pipe or a dangling link in its place (neither may keep it
# waiting). Each ends through the fatal report: exit status 0 and ERROR.txt
# holding exactly "Images/A1.bmp".
set -eu

game=$1
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
work=$(mktemp -d /tmp/zentrova-e2e-noimages-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
. "$(dirname "$0")/lib/fatal_report.sh"

run_without_picture() {  # $1: "no folder", "named pipe" or "dangling link"
  folder=$work/$(printf '%s' "$1" | tr ' ' '-')
  mkdir -p "$folder"
  if [ "$1" != "no folder" ]; then
    cp -r "$images" "$folder/Images"
    rm "$folder/Images/A1.bmp"
  fi
  [ "$1" = "named pipe" ] && mkfifo "$folder/Images/A1.bmp"
  [ "$1" = "dangling link" ] && ln -s nowhere.bmp "$folder/Images/A1.bmp"
  expect_fatal_report "$1" "$folder" Images/A1.bmp
}

run_without_picture "no folder"
run_without_picture "named pipe"
run_without_picture "dangling link"
[ "$failed" -eq 0 ] && echo "missing images: stopped at Images/A1.bmp with status 0"
exit "$failed"
