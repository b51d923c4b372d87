// libFuzzer target for the BMP reader: each input is decoded from memory, the
// whole picture and the header size alone. The decoder answers with a status, so
// malformed files simply return to the fuzz loop.
//
// Sides above 256 are refused by the limits given to the decoder: larger pictures
// cost time and memory on every run and exercise no path that a smaller one does
// not. Checks that a picture comes back exactly when the decoder says ok, at the
// size the header gives.
#include "gfx/bmp_reader.h"

#include <cstdint>
#include <cstdlib>

namespace {

const BmpLimits kFuzzLimits{256, kBmpMostMissingBytes};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t headerWidth = 0, headerHeight = 0;
  decodeBmpSize(data, size, headerWidth, headerHeight);
  unsigned char* pixels = nullptr;
  int32_t width = 0, height = 0;
  const BmpStatus status = decodeBmp(data, size, kFuzzLimits, pixels, width, height);
  check((status == BmpStatus::ok) == (pixels != nullptr));
  if (status == BmpStatus::shortHeader) return 0;
  check(width == headerWidth && height == headerHeight);
  if (pixels != nullptr) {
    check(width > 0 && height > 0 && width <= kFuzzLimits.largestSide &&
          height <= kFuzzLimits.largestSide);
    volatile unsigned char last = pixels[3 * static_cast<size_t>(width) * height - 1];
    (void)last;  // the whole buffer is there (ASan checks the read)
    std::free(pixels);
  }
  return 0;
}
