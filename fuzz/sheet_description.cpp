// Fuzz target: the sprite-sheet description scan on arbitrary file contents.
// The input is opened from memory with the text reader the loader reads the
// file with, then scanned into a sheet (the atlas texture step needs a GL
// context and is left out). Checks that the cursor stays inside the text, that
// the maxima never go below zero, and that a second scan of the same text
// gives the same cells, so the scan depends on nothing but the text.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "gfx/sprite_sheet.h"
#include "util/text_reader.h"

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}

SpriteSheet first;
SpriteSheet second;

void scan(const unsigned char* bytes, size_t size, SpriteSheet& sheet) {
  TextReader reader;
  check(reader.openBytes(reinterpret_cast<const char*>(bytes), size));
  readSheetDescription(reader, sheet);
  check(reader.cursor >= reader.data && reader.cursor <= reader.data + reader.size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t size) {
  first = SpriteSheet{};
  second = SpriteSheet{};
  scan(bytes, size, first);
  scan(bytes, size, second);
  check(first.maxCellWidth >= 0 && first.maxLineHeight >= 0);
  check(first.maxAscent >= 0 && first.maxDescent >= 0);
  check(std::memcmp(first.cells, second.cells, sizeof first.cells) == 0);
  return 0;
}
