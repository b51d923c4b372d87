#!/bin/sh
# End to end: the game ($1) opens its media libraries itself when first used.
# Its program names none of them among the libraries it needs (readelf), so
# they stay out of the dynamic loader's global scope; and when one cannot be
# loaded (a file that is no library, or a library without the functions, found
# first through LD_LIBRARY_PATH) the game ends through its fatal report: exit
# status 0 and ERROR.txt holding one line, "Cannot load the library SONAME: "
# and the dynamic loader's reason, which names the file it found.
set -eu

game=$1
images=${ZENTROVA_BUILD_DIR:-$(pwd)}/Images
work=$(mktemp -d /tmp/zentrova-e2e-libraries-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
. "$(dirname "$0")/lib/fatal_report.sh"

needed=$(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "FAIL: readelf lists nothing the program needs" >&2; exit 1; }
for soname in libSDL-1.2.so.0 libSDL_image-1.2.so.0 libsndfile.so.1 libvorbisfile.so.3 \
  libsoxr.so.0 libpulse.so.0; do
  if printf '%s\n' "$needed" | grep -qxF "$soname"; then
    echo "FAIL: the program needs $soname:" $needed >&2
    failed=1
  fi
done

run_with_broken_library() {  # $1: soname, $2: "no library" or "no functions"
  folder=$work/$(printf '%s %s' "$1" "$2" | tr ' ' '-')
  mkdir -p "$folder/libraries"
  ln -s "$images" "$folder/Images"
  planted=$folder/libraries/$1
  if [ "$2" = "no library" ]; then
    printf 'not a library' >"$planted"
  else
    printf 'int nothingHere;\n' >"$folder/empty.c"
    ${CC:-cc} -shared -fPIC -Wl,-soname,"$1" -o "$planted" "$folder/empty.c"
  fi
  LD_LIBRARY_PATH=$folder/libraries
  export LD_LIBRARY_PATH
  expect_fatal_report_holding "$1, $2" "$folder" "Cannot load the library $1: " "$planted"
  unset LD_LIBRARY_PATH
}

run_with_broken_library libSDL_image-1.2.so.0 "no library"
run_with_broken_library libSDL-1.2.so.0 "no functions"
[ "$failed" -eq 0 ] && echo "media libraries: none needed by the program; a broken one ends in the fatal report"
exit "$failed"
