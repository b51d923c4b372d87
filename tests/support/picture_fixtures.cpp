// Picture fixture writers; see picture_fixtures.h. The paletted PNG is built
// chunk by chunk with stb's zlib compressor and a local CRC-32.
#include "tests/support/picture_fixtures.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>

#include "tools/bmp_writer.h"

// Compiled with stb_image_write's implementation, which declares it only there.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len,
                                             int quality);

namespace picturefixtures {

// Encodes an empty 0 x 0 image to get a well-formed header, then overwrites the width at byte 18
// and the height at byte 22. Neither value is checked, so a malformed size can be claimed: -1 is
// stored as the bytes FF FF FF FF.
std::string bmpHeader(int32_t width, int32_t height) {
  unsigned char none[1] = {0};
  Bytes header = bmpwriter::encodeBmp(0, 0, none);
  bmpwriter::putLittleEndian(header, 18, static_cast<uint32_t>(width), 4);
  bmpwriter::putLittleEndian(header, 22, static_cast<uint32_t>(height), 4);
  // Only the header is returned; a caller wanting pixel data after it appends its own.
  return std::string(header.begin(), header.begin() + 54);
}

std::string bmpFile(int32_t width, int32_t height, const Bytes& rgb) {
  Bytes file = bmpwriter::encodeBmp(width, height, rgb.data());
  return std::string(file.begin(), file.end());
}

bool writePng(const std::string& path, int width, int height, int comp, const Bytes& pixels) {
  // The last argument is the row stride, so rows must be packed without padding: 5 RGB pixels take
  // 15 bytes.
  return stbi_write_png(path.c_str(), width, height, comp, pixels.data(), width * comp) != 0;
}

bool writeJpeg(const std::string& path, int width, int height, const Bytes& rgb) {
  return stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), 100) != 0;
}

namespace {

// Bitwise CRC-32 with the reflected polynomial, as PNG chunks require. The mask 0u - (crc & 1u) is
// all ones when the low bit is set and zero otherwise, so the polynomial is applied without a
// branch.
uint32_t crc32(const unsigned char* bytes, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

// Length, type, data, CRC of type and data.
void appendChunk(Bytes& png, const char* type, const Bytes& data) {
  putBigEndian(png, static_cast<uint32_t>(data.size()));
  // Kept as an offset because the inserts below may reallocate the buffer. The checksum starts
  // here, after the length field, which PNG leaves out of it.
  const size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBigEndian(png, crc32(png.data() + typeAt, png.size() - typeAt));
}

}  // namespace

bool writePalettedPng(const std::string& path, int width, int height, const Bytes& palette,
                      const Bytes& indices) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, paletted, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "PLTE", palette);
  // For width 2 and height 2, indices a b c d become 0 a b 0 c d. Indices must therefore hold at
  // least width * height bytes.
  Bytes filtered;  // each row: filter type 0, then its indices
  for (int row = 0; row < height; ++row) {
    filtered.push_back(0);
    filtered.insert(filtered.end(), indices.begin() + row * width,
                    indices.begin() + (row + 1) * width);
  }
  int zlibSize = 0;
  unsigned char* zlib =
      stbi_zlib_compress(filtered.data(), static_cast<int>(filtered.size()), &zlibSize, 8);
  appendChunk(png, "IDAT", Bytes(zlib, zlib + zlibSize));
  // The chunk has its own copy by now, and stb's default allocator is malloc, so free is the
  // match.
  std::free(zlib);
  appendChunk(png, "IEND", Bytes());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Closing comes first so the file is closed after a short write too, and a failure to flush the
  // last bytes also counts as not written.
  return std::fclose(file) == 0 && written;
}

bool haveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

bool runConvert(const std::string& arguments) {
  // A run stopped by timeout ends with a non-zero status, so it reads as a failure like an error
  // from convert itself.
  return std::system(("timeout 60 convert " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace picturefixtures
