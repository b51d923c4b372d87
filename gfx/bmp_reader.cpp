// BMP reader: header checks, a check that the file holds (nearly) the pixel data
// the header claims, then one pass that reads blocks of rows, swaps blue and red
// and puts each row straight at its top-first place. See bmp_reader.h.
#include "gfx/bmp_reader.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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
const char* const kMissingDataMessage = "BMP pixel data missing from the file: ";

// Black rows a short file may leave to be filled in, and the size of one read.
constexpr size_t kMostZeroFilledBytes = size_t{4} << 20;
constexpr size_t kReadBlockBytes = size_t{64} << 10;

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

// Bytes of pixel data a regular file holds after its header; SIZE_MAX for other
// files (pipes, devices), whose length shows only while they are read.
size_t pixelBytesInFile(FILE* file) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return SIZE_MAX;
  const off_t header = static_cast<off_t>(kHeaderBytes);
  return status.st_size > header ? static_cast<size_t>(status.st_size - header) : 0;
}

// The layout of the pixel data: rows of rowBytes pixel bytes, stride bytes apart in
// the file (the pixels and their padding).
struct RowLayout {
  size_t rowBytes;
  size_t stride;
  size_t rows;
};

RowLayout rowLayoutOf(int32_t width, int32_t height) {
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  return {rowBytes, rowBytes + (4 - rowBytes % 4) % 4, static_cast<size_t>(height)};
}

// Picture bytes left to zero-fill when the file holds only `available` bytes of
// pixel data (a row cut short keeps the bytes it has).
size_t missingPictureBytes(const RowLayout& layout, size_t available) {
  const size_t wholeRows = available / layout.stride;
  if (wholeRows >= layout.rows) return 0;
  const size_t partRow = std::min(available % layout.stride, layout.rowBytes);
  return (layout.rows - wholeRows) * layout.rowBytes - partRow;
}

// A short file is filled with black rows only up to this much: beyond it the
// header claims far more than the file holds, and the picture is refused
// instead of making a mostly black buffer many times the file's size.
bool tooMuchMissing(size_t missingBytes) { return missingBytes > kMostZeroFilledBytes; }

// One file row (blue, green, red) into its picture row (red, green, blue).
void placeRow(const unsigned char* fileRow, unsigned char* pictureRow, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; i += 3) {
    pictureRow[i] = fileRow[i + 2];
    pictureRow[i + 1] = fileRow[i + 1];
    pictureRow[i + 2] = fileRow[i];
  }
}

// Reads the pixel data in blocks of whole file rows and places each row, colours
// swapped, at its place counted from the bottom of the buffer, so that the top row
// comes first. A row cut short by the end of the data keeps the bytes it has and
// zeros for the rest. Returns the bytes of pixel data the file held.
size_t readRows(FILE* file, unsigned char* buffer, const RowLayout& layout) {
  const size_t rowsPerRead = std::max<size_t>(1, kReadBlockBytes / layout.stride);
  std::vector<unsigned char> block(rowsPerRead * layout.stride);
  auto pictureRow = [&](size_t fileRow) {
    return buffer + (layout.rows - 1 - fileRow) * layout.rowBytes;
  };
  size_t row = 0;  // file rows placed so far
  while (row < layout.rows) {
    const size_t wanted = std::min(rowsPerRead, layout.rows - row);
    const size_t got = std::fread(block.data(), 1, wanted * layout.stride, file);
    const size_t whole = got / layout.stride;
    for (size_t i = 0; i < whole; ++i)
      placeRow(&block[i * layout.stride], pictureRow(row + i), layout.rowBytes);
    if (whole == wanted) {
      row += whole;
      continue;
    }
    const size_t partBytes = got % layout.stride;
    if (partBytes > 0) {
      unsigned char* part = &block[whole * layout.stride];
      std::memset(part + partBytes, 0, layout.stride - partBytes);
      placeRow(part, pictureRow(row + whole), layout.rowBytes);
    }
    return (row + whole) * layout.stride + partBytes;
  }
  return layout.rows * layout.stride;
}

// Zeroes the picture rows the pixel data did not reach (the top rows).
void zeroRowsNotRead(unsigned char* buffer, const RowLayout& layout, size_t available) {
  const size_t rowsReached = (available + layout.stride - 1) / layout.stride;
  if (rowsReached < layout.rows)
    std::memset(buffer, 0, (layout.rows - rowsReached) * layout.rowBytes);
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
  const RowLayout layout = rowLayoutOf(width, height);
  // A regular file shows its length now: refuse before reserving any memory.
  if (tooMuchMissing(missingPictureBytes(layout, pixelBytesInFile(file)))) {
    closeAndFail(file, kMissingDataMessage + path);
  }
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(layout.rows * layout.rowBytes));
  if (buffer == nullptr) closeAndFail(file, kOutOfMemoryMessage);
  const size_t available = readRows(file, buffer, layout);
  std::fclose(file);
  // Any other file is judged once read; the rows not yet zeroed were never touched.
  if (tooMuchMissing(missingPictureBytes(layout, available))) {
    std::free(buffer);
    fatalError(kMissingDataMessage + path);
  }
  zeroRowsNotRead(buffer, layout, available);
  pixels = buffer;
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
  // Swaps row pairs from the outside in through one row of scratch: the picture is
  // never held twice.
  std::vector<unsigned char> scratch(rowBytes);
  for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    unsigned char* upper = buffer + top * rowBytes;
    unsigned char* lower = buffer + bottom * rowBytes;
    std::memcpy(scratch.data(), upper, rowBytes);
    std::memcpy(upper, lower, rowBytes);
    std::memcpy(lower, scratch.data(), rowBytes);
  }
  return buffer;
}
