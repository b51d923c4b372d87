// What the BMP reader's tests share: a file read by readBmp into a picture of
// their own (its RGB bytes and the size it gave), the buffer freed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfx/bmp_reader.h"
#include "tests/support/picture_fixtures.h"

namespace bmpfixtures {

struct Picture {
  picturefixtures::Bytes rgb;
  int32_t width = -1;
  int32_t height = -1;
};

inline Picture readPicture(const std::string& path) {
  Picture picture;
  unsigned char* pixels = nullptr;
  readBmp(path, pixels, picture.width, picture.height, 3);
  picture.rgb.assign(pixels, pixels + 3 * picture.width * picture.height);
  std::free(pixels);
  return picture;
}

}  // namespace bmpfixtures
