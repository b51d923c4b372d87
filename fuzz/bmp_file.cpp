// Fuzz target: the BMP reader's file road, readBmp and readBmpSize on a real
// file (the scratch file of util_fuzz_file.h), as the texture loader and the
// sprite-sheet loader call them. A file the reader refuses ends through
// fatalError, caught here. Checks that the header size read from the file is the
// one read from memory, and that a picture read from the file is the one decoded
// from its bytes with the same limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fatal_end.h"
#include "fuzz/util_fuzz_file.h"
#include "gfx/bmp_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzzfile::writeScratch(data, size);
  int32_t width = -1, height = -1, memoryWidth = 0, memoryHeight = 0;
  readBmpSize(path, width, height);
  decodeBmpSize(data, size, memoryWidth, memoryHeight);
  check(width == memoryWidth && height == memoryHeight);

  unsigned char* pixels = nullptr;
  const bool fatal = fuzzfatal::endsFatally([&] { readBmp(path, pixels, width, height, 3); });
  unsigned char* decoded = nullptr;
  int32_t decodedWidth = 0, decodedHeight = 0;
  const BmpLimits limits{largestBmpSide(), kBmpMostMissingBytes};
  const BmpStatus status = decodeBmp(data, size, limits, decoded, decodedWidth, decodedHeight);
  check(fatal == (status != BmpStatus::ok));
  if (!fatal) {
    check(pixels != nullptr && width == decodedWidth && height == decodedHeight);
    check(std::memcmp(pixels, decoded, 3 * static_cast<size_t>(width) * height) == 0);
  }
  std::free(pixels);
  std::free(decoded);
  return 0;
}
