#!/bin/sh
# doxygen_warnings.sh BUILD_DIR: builds the docs target and wants Doxygen's
# warning log empty, and the reference to hold the guide as its main page, a
# page per guide file and the documentation of public calls (the fatal hook's
# comment, read through the comment filter, among them).
set -eu
build=$1
out=$build/docs
rm -rf "$out/warnings.txt" "$out/html"
timeout 240 cmake --build "$build" --target docs >"$build/docs-build.log" 2>&1 || {
  echo "FAIL: the docs target failed: $(tail -n 20 "$build/docs-build.log")" >&2
  exit 1
}
failed=0
if [ ! -f "$out/warnings.txt" ]; then
  echo "FAIL: Doxygen wrote no warning log" >&2
  failed=1
elif [ -s "$out/warnings.txt" ]; then
  echo "FAIL: Doxygen warned:" >&2
  cat "$out/warnings.txt" >&2
  failed=1
fi
grep -q 'Zentrova toolkit guide' "$out/html/index.html" || { echo "FAIL: the guide is not the main page" >&2; failed=1; }
# Every guide page but the main one becomes a page of its own, its pictures
# copied beside it.
for page in "$(dirname "$0")/../../docs/guide/"*.md; do
  name=$(basename "$page" .md)
  [ "$name" = index ] && continue
  [ -f "$out/html/md_docs_guide_$name.html" ] || { echo "FAIL: no reference page for the guide's $name.md" >&2; failed=1; }
done
for picture in hello_toolkit sprites_input text sound scene3d native_window; do
  [ -f "$out/html/$picture.png" ] || { echo "FAIL: the guide's picture $picture.png is not in the reference" >&2; failed=1; }
done
grep -q 'setFatalErrorHook' "$out/html/fatal__error_8h.html" &&
  grep -q 'the default' "$out/html/fatal__error_8h.html" ||
  { echo "FAIL: the fatal hook is not documented in the reference" >&2; failed=1; }
grep -q 'origin bottom-left' "$out/html/structMouseState.html" ||
  { echo "FAIL: member comments are missing from the reference" >&2; failed=1; }
[ "$failed" -eq 0 ] && echo "docs: reference made with no Doxygen warning"
exit "$failed"
