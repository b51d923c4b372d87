// libFuzzer target for the BMP reader: each input is written to the scratch
// file and read with readBmp and readBmpSize. fatalError is turned into an
// exception by a hook, so malformed files return to the fuzz loop.
//
// Headers that pass every check but claim more than 64 kpixel are only
// size-read: reading them costs time and memory on every run and exercises no
// path that a smaller picture does not.
#include "gfx/bmp_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/util_fuzz_file.h"
#include "util/fatal_error.h"

namespace {

struct FatalEnd {};

void throwOnFatal(const std::string&) { throw FatalEnd{}; }

bool claimsHugeValidPicture(const uint8_t* data, size_t size) {
  if (size < 26) return false;
  auto field = [data](size_t at) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
        static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24);
  };
  const int64_t width = field(18), height = field(22);
  const int64_t largest = largestBmpSide();
  return width > 0 && height > 0 && width <= largest && height <= largest &&
         width * height > (int64_t{1} << 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setFatalErrorHook(throwOnFatal);
  const std::string& path = fuzzfile::writeScratch(data, size);
  try {
    int32_t width = 0, height = 0;
    readBmpSize(path, width, height);
    if (!claimsHugeValidPicture(data, size)) {
      unsigned char* pixels = nullptr;
      readBmp(path, pixels, width, height, 3);
      std::free(pixels);
    }
  } catch (const FatalEnd&) {
  }
  return 0;
}
