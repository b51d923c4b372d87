// BMP reader: header checks, row reads with padding skipped, blue-red swap and
// the final flip to top row first. See bmp_reader.h for the accepted layout.
#include "gfx/bmp_reader.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/native_path.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"

namespace {

constexpr size_t kHeaderBytes = 54;
constexpr int32_t kSideWithoutContext = 16384;

const char* const kShortHeaderMessage = "Oups ! BMP != 54... I did it again!";
const char* const kEmptyPictureMessage = "FOUTAGE DE GUEULE !!!!!";
const char* const kNegativeSizeMessage = "BMP with a negative width or height: ";
const char* const kTooLargeMessage = "BMP too large for a texture: ";
const char* const kPixelSizeMessage = "readBmp: bytesPerPixel must be 3";
const char* const kOutOfMemoryMessage = "Out of memory";

int32_t littleEndianInt32(const unsigned char* bytes) {
  uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(value);
}

// Closes the file first so that a fatal end caught by a hook leaks nothing.
[[noreturn]] void closeAndFail(FILE* file, const std::string& message) {
  std::fclose(file);
  fatalError(message);
}

// Existence check with the path as the message, then binary reading.
FILE* openExisting(const std::string& path) {
  if (!fileTools.fileExists(path)) fatalError(path);
  FILE* file = openPath(path, "rb");
  if (file == nullptr) fatalError(path);
  return file;
}

// Reads the 54 header bytes; false when the file holds fewer.
bool readHeader(FILE* file, unsigned char* header) {
  return std::fread(header, 1, kHeaderBytes, file) == kHeaderBytes;
}

// An empty picture first (its own message); then sizes that could not size a buffer
// or a texture: negative, wider or taller than a texture, or beyond size_t.
void checkPictureSize(FILE* file, const std::string& path, int32_t width, int32_t height) {
  if (width == 0 || height == 0) closeAndFail(file, kEmptyPictureMessage);
  if (width < 0 || height < 0) closeAndFail(file, kNegativeSizeMessage + path);
  const int32_t largest = largestBmpSide();
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  if (width > largest || height > largest || w > SIZE_MAX / 3 / h) {
    closeAndFail(file, kTooLargeMessage + path);
  }
}

// One read per row into the buffer, one for its padding. Rows the file does not
// hold (and the rest of a row cut short) are zeroed: they come out black.
void readRows(FILE* file, unsigned char* buffer, int32_t width, int32_t height) {
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  const size_t totalBytes = rowBytes * static_cast<size_t>(height);
  const size_t pad = (4 - rowBytes % 4) % 4;
  unsigned char padding[3];
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    unsigned char* target = buffer + row * rowBytes;
    size_t got = std::fread(target, 1, rowBytes, file);
    if (got < rowBytes) {
      std::memset(target + got, 0, totalBytes - row * rowBytes - got);
      return;
    }
    if (std::fread(padding, 1, pad, file) < pad) {
      std::memset(target + rowBytes, 0, totalBytes - (row + 1) * rowBytes);
      return;
    }
  }
}

// Blue, green, red becomes red, green, blue.
void swapBlueAndRed(unsigned char* buffer, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i) {
    unsigned char blue = buffer[3 * i];
    buffer[3 * i] = buffer[3 * i + 2];
    buffer[3 * i + 2] = blue;
  }
}

}  // namespace

int32_t largestBmpSide() {
  if (glXGetCurrentContext() == nullptr) return kSideWithoutContext;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return largest > 0 ? largest : kSideWithoutContext;
}

void readBmp(const std::string& path, unsigned char*& pixels, int32_t& width, int32_t& height,
             int32_t bytesPerPixel) {
  FILE* file = openExisting(path);
  if (bytesPerPixel != 3) closeAndFail(file, kPixelSizeMessage);
  unsigned char header[kHeaderBytes] = {};
  if (!readHeader(file, header)) closeAndFail(file, kShortHeaderMessage);
  width = littleEndianInt32(header + 18);
  height = littleEndianInt32(header + 22);
  checkPictureSize(file, path, width, height);
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(pixelCount * 3));
  if (buffer == nullptr) closeAndFail(file, kOutOfMemoryMessage);
  readRows(file, buffer, width, height);
  swapBlueAndRed(buffer, pixelCount);
  std::fclose(file);
  pixels = flipRows(buffer, width, height, bytesPerPixel);
}

void readBmpSize(const std::string& path, int32_t& width, int32_t& height) {
  FILE* file = openExisting(path);
  unsigned char header[kHeaderBytes] = {};
  readHeader(file, header);  // what a short file does not hold stays zero
  width = littleEndianInt32(header + 18);
  height = littleEndianInt32(header + 22);
  std::fclose(file);
}

unsigned char* flipRows(unsigned char*& buffer, int32_t width, int32_t height,
                        int32_t bytesPerPixel) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return buffer;
  const size_t rows = static_cast<size_t>(height);
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
  if (rowBytes > SIZE_MAX / rows) fatalError(kOutOfMemoryMessage);
  unsigned char* flipped = static_cast<unsigned char*>(std::malloc(rowBytes * rows));
  if (flipped == nullptr) fatalError(kOutOfMemoryMessage);
  for (size_t i = 0; i < rows; ++i) {
    std::memcpy(flipped + i * rowBytes, buffer + (rows - 1 - i) * rowBytes, rowBytes);
  }
  std::free(buffer);
  buffer = flipped;
  return flipped;
}
