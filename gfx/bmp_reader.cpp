// BMP reader: the headers (file header, one of the six information headers, bit
// fields, colour table) are read and checked into a layout; then a check that
// the source holds (nearly) the pixels the layout claims; then one pass that
// converts blocks of file rows to red, green, blue and puts each row straight at
// its top-first place (RLE data is decoded the same way, run by run). One decoder
// serves both sources: a byte buffer in memory, and an open file read a block at
// a time. See bmp_reader.h.
#include "gfx/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/current_gl_context.h"
#include "platform/native_path.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kClassicHeaderBytes = 54;  // file header and a 40-byte information header
constexpr size_t kCoreHeaderBytes = 12;
constexpr size_t kLargestHeaderBytes = kFileHeaderBytes + 124;
constexpr int32_t kSideWithoutContext = 16384;

const char* const kShortHeaderMessage = "Oups ! BMP != 54... I did it again!";
const char* const kEmptyPictureMessage = "FOUTAGE DE GUEULE !!!!!";
const char* const kNegativeSizeMessage = "BMP with a negative width or height: ";
const char* const kTooLargeMessage = "BMP too large for a texture: ";
const char* const kPixelSizeMessage = "readBmp: bytesPerPixel must be 3";
const char* const kOutOfMemoryMessage = "Out of memory";
const char* const kMissingDataMessage = "BMP pixel data missing from the file: ";
const char* const kUnknownHeaderMessage = "BMP header of an unknown size: ";
const char* const kBitDepthMessage = "BMP bit depth not supported: ";
const char* const kCompressionMessage = "BMP compression not supported: ";
const char* const kBitFieldsMessage = "BMP bit fields not usable: ";
const char* const kColourTableMessage = "BMP colour table not where the header says: ";
const char* const kDataOffsetMessage = "BMP pixel data not where the header says: ";

// Compression codes of the information header.
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// The size of one read from a file.
constexpr size_t kReadBlockBytes = size_t{64} << 10;

uint32_t littleEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

int32_t littleEndianInt32(const unsigned char* bytes) {
  return static_cast<int32_t>(littleEndian(bytes, 4));
}

bool isKnownHeaderSize(uint32_t size) {
  return size == kCoreHeaderBytes || size == 40 || size == 52 || size == 56 || size == 108 ||
         size == 124;
}

// The picture size a header gives: 16-bit sides in the core header, 32-bit ones
// otherwise; a top-down file's negative height is given as its magnitude.
void pictureSizeOf(const unsigned char* header, int32_t& width, int32_t& height) {
  if (littleEndian(header + 14, 4) == kCoreHeaderBytes) {
    width = static_cast<int32_t>(littleEndian(header + 18, 2));
    height = static_cast<int32_t>(littleEndian(header + 20, 2));
    return;
  }
  width = littleEndianInt32(header + 18);
  height = littleEndianInt32(header + 22);
  if (height < 0 && height != INT32_MIN) height = -height;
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
    uint64_t size = 0;
    if (!regularOpenFileSize(file_, size)) return SIZE_MAX;
    const off_t at = ftello(file_);
    return at >= 0 && size > static_cast<uint64_t>(at) ? static_cast<size_t>(size - at) : 0;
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

// Copies count bytes of the source into out; false when the source ends first.
template <typename Source>
bool readExactly(Source& source, unsigned char* out, size_t count) {
  size_t got = 0;
  const unsigned char* bytes = source.next(count, got);
  if (got > 0) std::memcpy(out, bytes, got);
  return got == count;
}

// Passes over count bytes of the source, a block at a time.
template <typename Source>
void skipBytes(Source& source, size_t count) {
  while (count > 0) {
    size_t got = 0;
    source.next(std::min(count, kReadBlockBytes), got);
    if (got == 0) return;
    count -= got;
  }
}

// One colour channel of a bit-field pixel: (pixel & mask) >> shift, brought to 8
// bits (narrower fields through a table that stretches 0..max over 0..255).
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  unsigned char widen[256] = {};
};

// Fills a channel from its mask; false when the mask's bits are not contiguous.
bool channelFromMask(uint32_t mask, Channel& channel) {
  channel.mask = mask;
  channel.shift = 0;
  channel.bits = 0;
  if (mask == 0) return true;  // a channel the file does not hold reads as 0
  while ((mask >> channel.shift & 1u) == 0) ++channel.shift;
  const uint32_t field = mask >> channel.shift;
  while (channel.bits < 32 && (field >> channel.bits & 1u) != 0) ++channel.bits;
  if (channel.bits < 32 && (field >> channel.bits) != 0) return false;
  if (channel.bits < 8) {
    const uint32_t largest = (1u << channel.bits) - 1;
    for (uint32_t v = 0; v <= largest; ++v)
      channel.widen[v] = static_cast<unsigned char>((v * 255 + largest / 2) / largest);
  }
  return true;
}

unsigned char channelValue(const Channel& channel, uint32_t pixel) {
  const uint32_t value = (pixel & channel.mask) >> channel.shift;
  if (channel.bits >= 8) return static_cast<unsigned char>(value >> (channel.bits - 8));
  return channel.widen[value];
}

// How the pixel data of a file is laid out and turned into colours.
struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kUncompressed;
  Channel red, green, blue;            // bit-field pixels (16 and 32 bits)
  bool plainBytes = false;             // 32 bits whose fields are the blue, green and red bytes
  unsigned char palette[256][3] = {};  // red, green, blue; entries past the table black
  size_t dataOffset = 0;
};

// The fields of the headers that choose the layout.
struct HeaderFields {
  uint32_t headerSize;
  uint32_t bitsPerPixel;
  uint32_t compression;
  uint32_t coloursUsed;
  size_t dataOffset;
};

HeaderFields fieldsOf(const unsigned char* header) {
  HeaderFields fields;
  fields.headerSize = littleEndian(header + 14, 4);
  fields.dataOffset = littleEndian(header + 10, 4);
  const bool core = fields.headerSize == kCoreHeaderBytes;
  fields.bitsPerPixel = littleEndian(header + (core ? 24 : 28), 2);
  fields.compression = core ? kUncompressed : littleEndian(header + 30, 4);
  fields.coloursUsed = core ? 0 : littleEndian(header + 46, 4);
  return fields;
}

bool isBitFields(uint32_t compression) {
  return compression == kBitFields || compression == kAlphaBitFields;
}

// Compression codes the reader knows, then depths, then the two together.
BmpStatus checkDepthAndCompression(const HeaderFields& fields) {
  const uint32_t code = fields.compression;
  if (code != kUncompressed && code != kRle8 && code != kRle4 && !isBitFields(code)) {
    return BmpStatus::unsupportedCompression;  // JPEG, PNG and the rest
  }
  const uint32_t bits = fields.bitsPerPixel;
  const bool core = fields.headerSize == kCoreHeaderBytes;
  const bool knownDepth =
      bits == 1 || bits == 4 || bits == 8 || bits == 24 || (!core && (bits == 16 || bits == 32));
  if (!knownDepth) return BmpStatus::unsupportedDepth;
  const bool fits = code == kUncompressed || (code == kRle8 && bits == 8) ||
                    (code == kRle4 && bits == 4) ||
                    (isBitFields(code) && (bits == 16 || bits == 32));
  return fits ? BmpStatus::ok : BmpStatus::unsupportedCompression;
}

// The colour masks of a 16 or 32-bit file: the file's own bit fields, or the
// fixed 5-5-5 and 8-8-8 layouts of uncompressed files.
BmpStatus setChannels(const uint32_t masks[3], Layout& layout) {
  const uint64_t depthMask = (uint64_t{1} << layout.bitsPerPixel) - 1;
  if ((masks[0] | masks[1] | masks[2]) == 0) return BmpStatus::badBitFields;
  for (int i = 0; i < 3; ++i) {
    if ((masks[i] & ~depthMask) != 0) return BmpStatus::badBitFields;
    for (int j = i + 1; j < 3; ++j)
      if ((masks[i] & masks[j]) != 0) return BmpStatus::badBitFields;
  }
  if (!channelFromMask(masks[0], layout.red) || !channelFromMask(masks[1], layout.green) ||
      !channelFromMask(masks[2], layout.blue)) {
    return BmpStatus::badBitFields;
  }
  layout.plainBytes = layout.bitsPerPixel == 32 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u &&
                      masks[2] == 0xFFu;
  return BmpStatus::ok;
}

// Reads the colour table (entryBytes a colour, blue first) and passes over what lies
// between it and the pixel data. The table holds the header's colour count, or
// all the depth allows when the header gives none; a table that the pixel data
// leaves no room for is cut to what fits when its length is implied, and refused
// when the header states it.
template <typename Source>
BmpStatus readColourTable(Source& source, const HeaderFields& fields, size_t position,
                          Layout& layout) {
  const size_t entryBytes = fields.headerSize == kCoreHeaderBytes ? 3 : 4;
  const size_t largest = size_t{1} << fields.bitsPerPixel;
  if (fields.coloursUsed > largest) return BmpStatus::badColourTable;
  size_t entries = fields.coloursUsed != 0 ? fields.coloursUsed : largest;
  const size_t room = (layout.dataOffset - position) / entryBytes;
  if (entries > room) {
    if (fields.coloursUsed != 0) return BmpStatus::badColourTable;
    entries = room;
  }
  if (entries == 0) return BmpStatus::badColourTable;
  unsigned char table[256 * 4];
  if (!readExactly(source, table, entries * entryBytes)) return BmpStatus::badColourTable;
  for (size_t i = 0; i < entries; ++i) {
    layout.palette[i][0] = table[i * entryBytes + 2];
    layout.palette[i][1] = table[i * entryBytes + 1];
    layout.palette[i][2] = table[i * entryBytes];
  }
  const size_t gap = layout.dataOffset - position - entries * entryBytes;
  if (gap > source.knownBytes()) return BmpStatus::badDataOffset;
  skipBytes(source, gap);
  return BmpStatus::ok;
}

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

// Reads everything before the pixel data into a layout and leaves the source at
// the first pixel byte. width and height receive the picture size as soon as the
// information header is whole.
template <typename Source>
BmpStatus readLayout(Source& source, const BmpLimits& limits, Layout& layout, int32_t& width,
                     int32_t& height) {
  unsigned char header[kLargestHeaderBytes] = {};
  if (!readExactly(source, header, 18)) return BmpStatus::shortHeader;
  const uint32_t headerSize = littleEndian(header + 14, 4);
  // An unknown size is judged once the classic 54 bytes are there.
  const size_t headerBytes =
      isKnownHeaderSize(headerSize) ? kFileHeaderBytes + headerSize : kClassicHeaderBytes;
  if (!readExactly(source, header + 18, headerBytes - 18)) return BmpStatus::shortHeader;
  pictureSizeOf(header, width, height);
  if (!isKnownHeaderSize(headerSize)) return BmpStatus::unknownHeader;
  const HeaderFields fields = fieldsOf(header);
  const BmpStatus sizeStatus = checkPictureSize(width, height, limits.largestSide);
  if (sizeStatus != BmpStatus::ok) return sizeStatus;
  const BmpStatus depthStatus = checkDepthAndCompression(fields);
  if (depthStatus != BmpStatus::ok) return depthStatus;

  layout.width = width;
  layout.height = height;
  layout.topDown = headerSize != kCoreHeaderBytes && littleEndianInt32(header + 22) < 0;
  layout.bitsPerPixel = fields.bitsPerPixel;
  layout.compression = fields.compression;
  layout.dataOffset = fields.dataOffset;
  size_t position = headerBytes;
  // The bit fields of a 40-byte header follow it; longer headers hold them.
  if (isBitFields(fields.compression) && headerSize == 40) {
    const size_t maskBytes = fields.compression == kAlphaBitFields ? 16 : 12;
    if (!readExactly(source, header + position, maskBytes)) return BmpStatus::shortHeader;
    position += maskBytes;
  }
  if (layout.dataOffset < position) return BmpStatus::badDataOffset;
  if (fields.bitsPerPixel == 16 || fields.bitsPerPixel == 32) {
    uint32_t masks[3] = {0x7C00u, 0x3E0u, 0x1Fu};
    if (fields.bitsPerPixel == 32) masks[0] = 0xFF0000u, masks[1] = 0xFF00u, masks[2] = 0xFFu;
    if (isBitFields(fields.compression)) {
      for (int i = 0; i < 3; ++i) masks[i] = littleEndian(header + 54 + 4 * i, 4);
    }
    const BmpStatus maskStatus = setChannels(masks, layout);
    if (maskStatus != BmpStatus::ok) return maskStatus;
  }
  if (fields.bitsPerPixel <= 8) return readColourTable(source, fields, position, layout);
  if (layout.dataOffset - position > source.knownBytes()) return BmpStatus::badDataOffset;
  skipBytes(source, layout.dataOffset - position);
  return BmpStatus::ok;
}

// The rows of uncompressed pixel data: rows of fileRowBytes pixel bytes, stride
// bytes apart in the file (the pixels and their padding), and pictureRowBytes
// bytes in the result.
struct RowLayout {
  size_t fileRowBytes;
  size_t stride;
  size_t pictureRowBytes;
  size_t rows;
  size_t bitsPerPixel;
};

RowLayout rowLayoutOf(const Layout& layout) {
  const size_t width = static_cast<size_t>(layout.width);
  const size_t fileRowBytes = (width * layout.bitsPerPixel + 7) / 8;
  return {fileRowBytes, fileRowBytes + (4 - fileRowBytes % 4) % 4, 3 * width,
          static_cast<size_t>(layout.height), layout.bitsPerPixel};
}

// Picture bytes left to zero-fill when the source holds only `available` bytes of
// pixel data (a row cut short keeps the pixels it has).
size_t missingPictureBytes(const RowLayout& rows, size_t available) {
  const size_t wholeRows = available / rows.stride;
  if (wholeRows >= rows.rows) return 0;
  const size_t partRow =
      std::min(available % rows.stride, rows.fileRowBytes) * 24 / rows.bitsPerPixel;
  return (rows.rows - wholeRows) * rows.pictureRowBytes - std::min(partRow, rows.pictureRowBytes);
}

// A short source is filled with black rows only up to the limit: beyond it the
// header claims far more than the source holds, and the picture is refused
// instead of making a mostly black buffer many times the source's size.
bool tooMuchMissing(size_t missingBytes, const BmpLimits& limits) {
  return missingBytes > limits.mostMissingBytes;
}

// One 24-bit file row (blue, green, red) into its picture row (red, green, blue).
// Each pixel is loaded whole before it is stored, so no store waits on a reload.
void placeRow(const unsigned char* fileRow, unsigned char* pictureRow, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; i += 3) {
    const unsigned char blue = fileRow[i], green = fileRow[i + 1], red = fileRow[i + 2];
    pictureRow[i] = red;
    pictureRow[i + 1] = green;
    pictureRow[i + 2] = blue;
  }
}

// Rows of colour-table indices, Bits (1, 4 or 8) each, the leftmost pixel in the
// highest bits of its byte. The depth is a constant of each copy, so that finding
// an index takes no division.
template <unsigned Bits>
void placeIndexedRowOf(const Layout& layout, const unsigned char* fileRow,
                       unsigned char* pictureRow) {
  const size_t width = static_cast<size_t>(layout.width);
  constexpr unsigned kPerByte = 8 / Bits;
  constexpr unsigned kIndexMask = (1u << Bits) - 1;
  for (size_t x = 0; x < width; ++x) {
    const unsigned shift = 8 - Bits * (1 + x % kPerByte);
    const unsigned char* colour = layout.palette[fileRow[x / kPerByte] >> shift & kIndexMask];
    const unsigned char red = colour[0], green = colour[1], blue = colour[2];
    pictureRow[3 * x] = red;
    pictureRow[3 * x + 1] = green;
    pictureRow[3 * x + 2] = blue;
  }
}

void placeIndexedRow(const Layout& layout, const unsigned char* fileRow,
                     unsigned char* pictureRow) {
  if (layout.bitsPerPixel == 8) {
    placeIndexedRowOf<8>(layout, fileRow, pictureRow);
  } else if (layout.bitsPerPixel == 4) {
    placeIndexedRowOf<4>(layout, fileRow, pictureRow);
  } else {
    placeIndexedRowOf<1>(layout, fileRow, pictureRow);
  }
}

// Rows of 16 or 32-bit pixels through their bit fields.
void placeBitFieldRow(const Layout& layout, const unsigned char* fileRow,
                      unsigned char* pictureRow) {
  const size_t width = static_cast<size_t>(layout.width);
  if (layout.plainBytes) {
    for (size_t x = 0; x < width; ++x) {
      const unsigned char* in = fileRow + 4 * x;
      const unsigned char blue = in[0], green = in[1], red = in[2];
      pictureRow[3 * x] = red;
      pictureRow[3 * x + 1] = green;
      pictureRow[3 * x + 2] = blue;
    }
    return;
  }
  const int bytes = static_cast<int>(layout.bitsPerPixel / 8);
  for (size_t x = 0; x < width; ++x) {
    const uint32_t pixel = littleEndian(fileRow + bytes * x, bytes);
    pictureRow[3 * x] = channelValue(layout.red, pixel);
    pictureRow[3 * x + 1] = channelValue(layout.green, pixel);
    pictureRow[3 * x + 2] = channelValue(layout.blue, pixel);
  }
}

void placeAnyRow(const Layout& layout, const RowLayout& rows, const unsigned char* fileRow,
                 unsigned char* pictureRow) {
  if (layout.bitsPerPixel == 24) {
    placeRow(fileRow, pictureRow, rows.pictureRowBytes);
  } else if (layout.bitsPerPixel <= 8) {
    placeIndexedRow(layout, fileRow, pictureRow);
  } else {
    placeBitFieldRow(layout, fileRow, pictureRow);
  }
}

// The picture row that file row fileRow fills: counted from the bottom of the
// buffer for bottom-up files, so that the top row comes first either way.
unsigned char* pictureRowOf(const Layout& layout, unsigned char* buffer, size_t rowBytes,
                            size_t fileRow) {
  const size_t rows = static_cast<size_t>(layout.height);
  return buffer + (layout.topDown ? fileRow : rows - 1 - fileRow) * rowBytes;
}

// Takes the pixel data in blocks of whole file rows and places each row, converted,
// at its picture row. A row cut short by the end of the data keeps the pixels it
// has (a pixel cut short, the bytes it has) and black for the rest. Returns the
// bytes of pixel data the source held.
template <typename Source>
size_t readRows(Source& source, unsigned char* buffer, const Layout& layout,
                const RowLayout& rows) {
  const size_t rowsPerRead = std::max<size_t>(1, kReadBlockBytes / rows.stride);
  size_t row = 0;  // file rows placed so far
  while (row < rows.rows) {
    const size_t wanted = std::min(rowsPerRead, rows.rows - row);
    size_t got = 0;
    const unsigned char* block = source.next(wanted * rows.stride, got);
    const size_t whole = got / rows.stride;
    for (size_t i = 0; i < whole; ++i) {
      placeAnyRow(layout, rows, block + i * rows.stride,
                  pictureRowOf(layout, buffer, rows.pictureRowBytes, row + i));
    }
    if (whole == wanted) {
      row += whole;
      continue;
    }
    const size_t partBytes = got % rows.stride;
    if (partBytes > 0) {
      std::vector<unsigned char> part(rows.stride, 0);
      std::memcpy(part.data(), block + whole * rows.stride, partBytes);
      unsigned char* pictureRow = pictureRowOf(layout, buffer, rows.pictureRowBytes, row + whole);
      placeAnyRow(layout, rows, part.data(), pictureRow);
      const size_t reached = std::min(
          rows.pictureRowBytes, (partBytes * 8 + rows.bitsPerPixel - 1) / rows.bitsPerPixel * 3);
      std::memset(pictureRow + reached, 0, rows.pictureRowBytes - reached);
    }
    return (row + whole) * rows.stride + partBytes;
  }
  return rows.rows * rows.stride;
}

// Zeroes the picture rows the pixel data did not reach.
void zeroRowsNotRead(unsigned char* buffer, const Layout& layout, const RowLayout& rows,
                     size_t available) {
  const size_t rowsReached = (available + rows.stride - 1) / rows.stride;
  for (size_t fileRow = rowsReached; fileRow < rows.rows; ++fileRow)
    std::memset(pictureRowOf(layout, buffer, rows.pictureRowBytes, fileRow), 0,
                rows.pictureRowBytes);
}

// Bytes of a source handed out one at a time, a block at a time.
template <typename Source>
class ByteStream {
 public:
  explicit ByteStream(Source& source) : source_(source) {}
  // The next byte, or -1 at the end of the data.
  int next() {
    if (left_ == 0) {
      at_ = source_.next(kReadBlockBytes, left_);
      if (left_ == 0) return -1;
    }
    --left_;
    return *at_++;
  }

 private:
  Source& source_;
  const unsigned char* at_ = nullptr;
  size_t left_ = 0;
};

// Most pixels the RLE data of `bytes` bytes can paint: a run of 255 every 2 bytes.
size_t mostPaintedPixels(size_t bytes) {
  return bytes / 2 > SIZE_MAX / 255 ? SIZE_MAX : bytes / 2 * 255;
}

// Decodes RLE8 or RLE4 data into a zeroed buffer: runs of one index (two
// alternating indices for RLE4), literal runs padded to 16 bits, and the escapes
// for the end of a line, the end of the picture and a jump ahead. Pixels past the
// right edge are dropped; those the data never paints stay black. Returns the
// pixels painted (each at most once, as the position only moves forward).
template <typename Source>
size_t decodeRle(Source& source, unsigned char* buffer, const Layout& layout) {
  ByteStream<Source> bytes(source);
  const size_t width = static_cast<size_t>(layout.width);
  const size_t height = static_cast<size_t>(layout.height);
  const bool four = layout.compression == kRle4;
  size_t x = 0, y = 0, painted = 0;
  auto paint = [&](unsigned index) {
    if (x < width && y < height) {
      std::memcpy(pictureRowOf(layout, buffer, 3 * width, y) + 3 * x, layout.palette[index], 3);
      ++painted;
    }
    ++x;
  };
  while (y < height) {
    const int count = bytes.next();
    const int value = bytes.next();
    if (count < 0 || value < 0) break;
    if (count > 0) {
      for (int i = 0; i < count; ++i) paint(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      const int dx = bytes.next();
      const int dy = bytes.next();
      if (dx < 0 || dy < 0) break;
      x += static_cast<size_t>(dx);
      y += static_cast<size_t>(dy);
    } else {
      const int dataBytes = four ? (value + 1) / 2 : value;
      int current = 0;
      for (int i = 0; i < value; ++i) {
        if (!four || i % 2 == 0) current = bytes.next();
        if (current < 0) return painted;
        paint(four ? (i % 2 == 0 ? current >> 4 : current & 15) : current);
      }
      if (dataBytes % 2 == 1 && bytes.next() < 0) break;
    }
  }
  return painted;
}

// The RLE road: a known source that cannot paint all but the allowed black is
// refused before the buffer is taken; any source, once decoded.
template <typename Source>
BmpStatus decodeRleFrom(Source& source, const BmpLimits& limits, const Layout& layout,
                        unsigned char*& pixels) {
  const size_t pixelCount = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
  const size_t paintable = std::min(pixelCount, mostPaintedPixels(source.knownBytes()));
  if (tooMuchMissing(3 * (pixelCount - paintable), limits)) return BmpStatus::missingData;
  unsigned char* buffer = static_cast<unsigned char*>(std::calloc(pixelCount, 3));
  if (buffer == nullptr) return BmpStatus::outOfMemory;
  const size_t painted = decodeRle(source, buffer, layout);
  if (tooMuchMissing(3 * (pixelCount - painted), limits)) {
    std::free(buffer);
    return BmpStatus::missingData;
  }
  pixels = buffer;
  return BmpStatus::ok;
}

// The decoder itself, on either source: the headers, their checks, the pixels.
template <typename Source>
BmpStatus decodeFrom(Source& source, const BmpLimits& limits, unsigned char*& pixels,
                     int32_t& width, int32_t& height) {
  Layout layout;
  const BmpStatus headerStatus = readLayout(source, limits, layout, width, height);
  if (headerStatus != BmpStatus::ok) return headerStatus;
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    return decodeRleFrom(source, limits, layout, pixels);
  }
  const RowLayout rows = rowLayoutOf(layout);
  // A source of known length is judged now, before any memory is reserved.
  if (tooMuchMissing(missingPictureBytes(rows, source.knownBytes()), limits)) {
    return BmpStatus::missingData;
  }
  unsigned char* buffer =
      static_cast<unsigned char*>(std::malloc(rows.rows * rows.pictureRowBytes));
  if (buffer == nullptr) return BmpStatus::outOfMemory;
  const size_t available = readRows(source, buffer, layout, rows);
  // Any other source is judged once read; the rows not yet zeroed were never touched.
  if (tooMuchMissing(missingPictureBytes(rows, available), limits)) {
    std::free(buffer);
    return BmpStatus::missingData;
  }
  zeroRowsNotRead(buffer, layout, rows, available);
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
    case BmpStatus::unknownHeader: return kUnknownHeaderMessage + path;
    case BmpStatus::unsupportedDepth: return kBitDepthMessage + path;
    case BmpStatus::unsupportedCompression: return kCompressionMessage + path;
    case BmpStatus::badBitFields: return kBitFieldsMessage + path;
    case BmpStatus::badColourTable: return kColourTableMessage + path;
    case BmpStatus::badDataOffset: return kDataOffsetMessage + path;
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
  unsigned char header[kClassicHeaderBytes] = {};
  if (size > 0) std::memcpy(header, bytes, std::min(size, kClassicHeaderBytes));
  pictureSizeOf(header, width, height);
}

int32_t largestBmpSide() {
  const int32_t largest = largestTextureSide();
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
  unsigned char header[kClassicHeaderBytes] = {};
  const size_t got = std::fread(header, 1, kClassicHeaderBytes, file);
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
