// Fuzz target: the picture road through SDL_image, as loadTexture takes it for
// every extension but BMP, from bytes in memory: the decode, the conversion to
// packed RGBA (PNG) or RGB rows and the copy without row padding, up to the rows
// handed to OpenGL (no GL context is needed).
// Input: the first byte picks the extension the file would have (SDL_image uses
// it for the formats it cannot tell by their first bytes); the rest is the file.
// Checks that a decoded picture has a size and exactly its rows' bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/texture_loader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const char* const kTypes[] = {"png", "jpg", "gif", "tga", "pcx", "tif", "xpm", "pnm", "lbm", "xcf"};
const size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* type = kTypes[data[0] % kTypeCount];
  const bool withAlpha = type[0] == 'p' && type[1] == 'n' && type[2] == 'g';
  PictureRows rows;
  if (!decodePictureRows(data + 1, size - 1, type, withAlpha, rows)) {
    check(rows.pixels.empty());
    return 0;
  }
  check(rows.width > 0 && rows.height > 0);
  check(rows.pixels.size() == static_cast<size_t>(rows.width) * rows.height * (withAlpha ? 4 : 3));
  return 0;
}
