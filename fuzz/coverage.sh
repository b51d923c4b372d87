#!/bin/sh
# Line coverage of each parser by its fuzz target's kept corpus: builds the corpus
# replays with gcov counters into build-coverage/, replays each corpus alone and
# prints, per target, the lines run of each source file its parser lives in (the
# whole file, so parts no target can reach, such as a GL upload, count as not run).
#
# Usage: fuzz/coverage.sh [TARGET...]   (default: every target)
# Needs: gcov (with g++), and what the ordinary build needs.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

# The sources each target's parser lives in.
sources_of() {
  case $1 in
    batch_route) echo platform/win32_process.cpp util/file_records.cpp platform/console_code_page.cpp ;;
    bmp_file | bmp_reader) echo gfx/bmp_reader.cpp ;;
    command_line) echo platform/win32_process.cpp platform/win32_files.cpp ;;
    file_openers) echo platform/sound_decoder.cpp util/text_reader.cpp util/settings_file.cpp ;;
    font_face) echo text/font.cpp text/glyph_atlas.cpp ;;
    glyph_atlas) echo text/glyph_atlas.cpp gfx/sprite_sheet.cpp ;;
    picture_rows) echo gfx/texture_loader.cpp ;;
    records) echo util/file_records.cpp ;;
    settings | settings_writer) echo util/settings_file.cpp ;;
    sheet_description) echo gfx/sprite_sheet.cpp ;;
    sound_decoder) echo platform/sound_decoder.cpp platform/ogg_page_check.cpp ;;
    text_reader) echo util/text_reader.cpp ;;
    *) echo "no sources listed for $1" >&2; exit 2 ;;
  esac
}

if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(for src in fuzz/*.cpp; do basename "$src" .cpp; done | grep -vx replay_main)
fi
set --
for target in $targets; do set -- "$@" "replay_$target"; done

cmake -S . -B build-coverage -DCMAKE_BUILD_TYPE=Debug -DZENTROVA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage >/dev/null
cmake --build build-coverage -j "$(nproc)" --target "$@" >/dev/null

export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export SDL_AUDIODRIVER=dummy
objects="$root/build-coverage/fuzz/CMakeFiles/toolkit_sanitized.dir/__"
for target in $targets; do
  find "$objects" -name '*.gcda' -delete
  line="$target ($(ls "fuzz/corpus/$target" | wc -l) inputs):"
  "build-coverage/fuzz/replay_$target" "fuzz/corpus/$target" >/dev/null 2>&1 ||
    line="$line (the replay failed: partial)"
  for source in $(sources_of "$target"); do
    figure=$(cd "$objects/$(dirname "$source")" &&
      gcov -n -o "$(basename "$source").gcda" "$root/$source" 2>/dev/null |
      sed -n "\\|$source'|{n;s/^Lines executed:\\([0-9.]*%\\) of \\([0-9]*\\)/\\1 of \\2/p;}" | head -n 1)
    line="$line $source ${figure:-not run}"
  done
  echo "$line"
done
