// BMP reader: header checks, a check that the source holds (nearly) the pixel
// data the header claims, then one pass that takes blocks of rows, swaps blue and
// red and puts each row straight at its top-first place. One decoder serves both
// sources: a byte buffer in memory, and an open file read a block at a time.
// See bmp_reader.h.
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

// The size of one read from a file.
constexpr size_t kReadBlockBytes = size_t{64} << 10;

int32_t littleEndianInt32(const unsigned char* bytes) {
  uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(value);
}

// A BMP file held in memory, handed out in place.
class MemorySource {
 public:
  MemorySource(const unsigned char* bytes, size_t size) : bytes_(bytes), left_(size) {}
  // Bytes not yet handed out.
  size_t knownBytes() const { return left_; }
  // The next wanted bytes or as many as are left (got); valid as long as the buffer.
  const unsigned char* next(size_t wanted, size_t& got) {
    got = std::min(wanted, left_);
    const unsigned char* at = bytes_;
    bytes_ += got;
    left_ -= got;
    return at;
  }

 private:
  const unsigned char* bytes_;
  size_t left_;
};

// An open file, read a block at a time into one reused block.
class FileSource {
 public:
  explicit FileSource(FILE* file) : file_(file) {}
  // Bytes a regular file holds from the position on; SIZE_MAX for other files
  // (pipes, devices), whose length shows only while they are read.
  size_t knownBytes() const {
    struct stat status;
    if (fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode)) return SIZE_MAX;
    const off_t at = ftello(file_);
    return at >= 0 && status.st_size > at ? static_cast<size_t>(status.st_size - at) : 0;
  }
  // The next wanted bytes or those up to the end of the file (got); valid until the
  // next call.
  const unsigned char* next(size_t wanted, size_t& got) {
    if (block_.size() < wanted) block_.resize(wanted);
    got = std::fread(block_.data(), 1, wanted, file_);
    return block_.data();
  }

 private:
  FILE* file_;
  std::vector<unsigned char> block_;
};

// An empty picture first; then sizes that could not size a buffer or a texture:
// negative, wider or taller than a texture, or beyond size_t.
BmpStatus checkPictureSize(int32_t width, int32_t height, int32_t largestSide) {
  if (width == 0 || height == 0) return BmpStatus::emptyPicture;
  if (width < 0 || height < 0) return BmpStatus::negativeSize;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  if (width > largestSide || height > largestSide || w > SIZE_MAX / 3 / h) {
    return BmpStatus::tooLarge;
  }
  return BmpStatus::ok;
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

// Picture bytes left to zero-fill when the source holds only `available` bytes of
// pixel data (a row cut short keeps the bytes it has).
size_t missingPictureBytes(const RowLayout& layout, size_t available) {
  const size_t wholeRows = available / layout.stride;
  if (wholeRows >= layout.rows) return 0;
  const size_t partRow = std::min(available % layout.stride, layout.rowBytes);
  return (layout.rows - wholeRows) * layout.rowBytes - partRow;
}

// A short source is filled with black rows only up to the limit: beyond it the
// header claims far more than the source holds, and the picture is refused
// instead of making a mostly black buffer many times the source's size.
bool tooMuchMissing(size_t missingBytes, const BmpLimits& limits) {
  return missingBytes > limits.mostMissingBytes;
}

// One file row (blue, green, red) into its picture row (red, green, blue). Each
// pixel is loaded whole before it is stored, so no store waits on a reload.
void placeRow(const unsigned char* fileRow, unsigned char* pictureRow, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; i += 3) {
    const unsigned char blue = fileRow[i], green = fileRow[i + 1], red = fileRow[i + 2];
    pictureRow[i] = red;
    pictureRow[i + 1] = green;
    pictureRow[i + 2] = blue;
  }
}

// Takes the pixel data in blocks of whole file rows and places each row, colours
// swapped, at its place counted from the bottom of the buffer, so that the top row
// comes first. A row cut short by the end of the data keeps the bytes it has and
// zeros for the rest. Returns the bytes of pixel data the source held.
template <typename Source>
size_t readRows(Source& source, unsigned char* buffer, const RowLayout& layout) {
  const size_t rowsPerRead = std::max<size_t>(1, kReadBlockBytes / layout.stride);
  auto pictureRow = [&](size_t fileRow) {
    return buffer + (layout.rows - 1 - fileRow) * layout.rowBytes;
  };
  size_t row = 0;  // file rows placed so far
  while (row < layout.rows) {
    const size_t wanted = std::min(rowsPerRead, layout.rows - row);
    size_t got = 0;
    const unsigned char* block = source.next(wanted * layout.stride, got);
    const size_t whole = got / layout.stride;
    for (size_t i = 0; i < whole; ++i)
      placeRow(block + i * layout.stride, pictureRow(row + i), layout.rowBytes);
    if (whole == wanted) {
      row += whole;
      continue;
    }
    const size_t partBytes = got % layout.stride;
    if (partBytes > 0) {
      std::vector<unsigned char> part(layout.stride, 0);
      std::memcpy(part.data(), block + whole * layout.stride, partBytes);
      placeRow(part.data(), pictureRow(row + whole), layout.rowBytes);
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

// The decoder itself, on either source: the header, its checks, the rows.
template <typename Source>
BmpStatus decodeFrom(Source& source, const BmpLimits& limits, unsigned char*& pixels,
                     int32_t& width, int32_t& height) {
  size_t got = 0;
  const unsigned char* header = source.next(kHeaderBytes, got);
  if (got < kHeaderBytes) return BmpStatus::shortHeader;
  width = littleEndianInt32(header + 18);
  height = littleEndianInt32(header + 22);
  const BmpStatus sizeStatus = checkPictureSize(width, height, limits.largestSide);
  if (sizeStatus != BmpStatus::ok) return sizeStatus;
  const RowLayout layout = rowLayoutOf(width, height);
  // A source of known length is judged now, before any memory is reserved.
  if (tooMuchMissing(missingPictureBytes(layout, source.knownBytes()), limits)) {
    return BmpStatus::missingData;
  }
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(layout.rows * layout.rowBytes));
  if (buffer == nullptr) return BmpStatus::outOfMemory;
  const size_t available = readRows(source, buffer, layout);
  // Any other source is judged once read; the rows not yet zeroed were never touched.
  if (tooMuchMissing(missingPictureBytes(layout, available), limits)) {
    std::free(buffer);
    return BmpStatus::missingData;
  }
  zeroRowsNotRead(buffer, layout, available);
  pixels = buffer;
  return BmpStatus::ok;
}

// The fatal message of a refused picture; those about the file's content name it.
std::string messageFor(BmpStatus status, const std::string& path) {
  switch (status) {
    case BmpStatus::ok: break;
    case BmpStatus::shortHeader: return kShortHeaderMessage;
    case BmpStatus::emptyPicture: return kEmptyPictureMessage;
    case BmpStatus::negativeSize: return kNegativeSizeMessage + path;
    case BmpStatus::tooLarge: return kTooLargeMessage + path;
    case BmpStatus::missingData: return kMissingDataMessage + path;
    case BmpStatus::outOfMemory: return kOutOfMemoryMessage;
  }
  return "";
}

// Existence check with the path as the message, then binary reading.
FILE* openExisting(const std::string& path) {
  if (!fileTools.fileExists(path)) fatalError(path);
  FILE* file = openPath(path, "rb");
  if (file == nullptr) fatalError(path);
  return file;
}

}  // namespace

BmpStatus decodeBmp(const unsigned char* bytes, size_t size, const BmpLimits& limits,
                    unsigned char*& pixels, int32_t& width, int32_t& height) {
  MemorySource source(bytes, size);
  return decodeFrom(source, limits, pixels, width, height);
}

void decodeBmpSize(const unsigned char* bytes, size_t size, int32_t& width, int32_t& height) {
  unsigned char header[kHeaderBytes] = {};
  if (size > 0) std::memcpy(header, bytes, std::min(size, kHeaderBytes));
  width = littleEndianInt32(header + 18);
  height = littleEndianInt32(header + 22);
}

int32_t largestBmpSide() {
  if (glXGetCurrentContext() == nullptr) return kSideWithoutContext;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return largest > 0 ? largest : kSideWithoutContext;
}

void readBmp(const std::string& path, unsigned char*& pixels, int32_t& width, int32_t& height,
             int32_t bytesPerPixel) {
  FILE* file = openExisting(path);
  // Closed before any fatal end, so that one caught by a hook leaks nothing.
  if (bytesPerPixel != 3) {
    std::fclose(file);
    fatalError(kPixelSizeMessage);
  }
  FileSource source(file);
  const BmpStatus status =
      decodeFrom(source, {largestBmpSide(), kBmpMostMissingBytes}, pixels, width, height);
  std::fclose(file);
  if (status != BmpStatus::ok) fatalError(messageFor(status, path));
}

void readBmpSize(const std::string& path, int32_t& width, int32_t& height) {
  FILE* file = openExisting(path);
  unsigned char header[kHeaderBytes] = {};
  const size_t got = std::fread(header, 1, kHeaderBytes, file);
  std::fclose(file);
  decodeBmpSize(header, got, width, height);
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
