// Writes 24-bit uncompressed BMP files: the 54-byte header, then the rows
// bottom row first, blue-green-red, each padded to a multiple of 4 bytes.
// Also puts any BMP together field by field from its parts (other depths, bit
// fields, colour tables, damaged headers), for the tests and benchmarks.
// Header-only (the path goes through the platform's path layer); used by the
// picture generator, the tests' fixtures and the BMP benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/native_path.h"

namespace bmpwriter {

inline void putLittleEndian(std::vector<unsigned char>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A BMP file field by field. Fields not listed here are written as zero.
struct BmpParts {
  uint32_t headerSize = 40;  // 12 for the core header, else 40, 108, 124, or any other size
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  uint32_t bits = 24;
  uint32_t compression = 0;
  uint32_t masks[4] = {};  // written for bit fields: in the header, or after a 40-byte one
  int maskCount = 0;       // words after a 40-byte header
  std::vector<unsigned char> table;  // the colour table as stored
  uint32_t coloursUsed = 0;
  uint32_t pixelsPerMetre = 0;  // both resolutions (2835: 72 dpi)
  size_t gap = 0;                   // bytes between the table and the pixel data
  std::vector<unsigned char> data;  // the pixel data as stored
  int64_t dataOffset = -1;          // the header's offset; -1: where the data is
  bool sRgb = false;                // a 108 or 124-byte header names the sRGB colour space
};

// The file of parts: file header, information header (the masks in its first
// words past 40 bytes, as far as it reaches), maskCount mask words, table, gap
// (bytes 0x77), data; the size field is the file's size. Fields of the
// information header that lie past its headerSize bytes are left out.
inline std::vector<unsigned char> encodeBmpParts(const BmpParts& p) {
  std::vector<unsigned char> file(14 + static_cast<size_t>(p.headerSize), 0);
  const size_t headerEnd = file.size();
  auto put = [&file, headerEnd](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes && at + i < headerEnd; ++i)
      file[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(14, p.headerSize, 4);
  if (p.headerSize == 12) {
    put(18, static_cast<uint32_t>(p.width), 2);
    put(20, static_cast<uint32_t>(p.height), 2);
    put(22, 1, 2);
    put(24, p.bits, 2);
  } else {
    put(18, static_cast<uint32_t>(p.width), 4);
    put(22, static_cast<uint32_t>(p.height), 4);
    put(26, 1, 2);
    put(28, p.bits, 2);
    put(30, p.compression, 4);
    put(34, static_cast<uint32_t>(p.data.size()), 4);
    put(38, p.pixelsPerMetre, 4);
    put(42, p.pixelsPerMetre, 4);
    put(46, p.coloursUsed, 4);
    for (size_t i = 0; i < 4 && 54 + 4 * i + 4 <= headerEnd; ++i) put(54 + 4 * i, p.masks[i], 4);
    if (p.sRgb && p.headerSize >= 108) put(70, 0x73524742, 4);  // "sRGB"
    if (p.sRgb && p.headerSize == 124) put(122, 4, 4);          // intent: pictures
  }
  for (int i = 0; i < p.maskCount; ++i) {
    file.resize(file.size() + 4, 0);
    putLittleEndian(file, file.size() - 4, p.masks[i], 4);
  }
  file.insert(file.end(), p.table.begin(), p.table.end());
  file.resize(file.size() + p.gap, 0x77);
  putLittleEndian(file, 10,
                  p.dataOffset >= 0 ? static_cast<uint32_t>(p.dataOffset)
                                    : static_cast<uint32_t>(file.size()),
                  4);
  file.insert(file.end(), p.data.begin(), p.data.end());
  putLittleEndian(file, 2, static_cast<uint32_t>(file.size()), 4);
  return file;
}

// Order of the rows handed to the writer; the file itself stores the bottom row first.
enum class Rows { topFirst, bottomFirst };

// rgb: width * height * 3 bytes, red-green-blue, rows in the given order.
inline std::vector<unsigned char> encodeBmp(int width, int height, const unsigned char* rgb,
                                            Rows rows = Rows::topFirst) {
  const int pad = (4 - (3 * width) % 4) % 4;
  const size_t rowBytes = static_cast<size_t>(3 * width + pad);
  std::vector<unsigned char> out(54 + rowBytes * height, 0);
  out[0] = 'B';
  out[1] = 'M';
  putLittleEndian(out, 2, static_cast<uint32_t>(out.size()), 4);
  putLittleEndian(out, 10, 54, 4);
  putLittleEndian(out, 14, 40, 4);
  putLittleEndian(out, 18, static_cast<uint32_t>(width), 4);
  putLittleEndian(out, 22, static_cast<uint32_t>(height), 4);
  putLittleEndian(out, 26, 1, 2);
  putLittleEndian(out, 28, 24, 2);
  putLittleEndian(out, 34, static_cast<uint32_t>(rowBytes * height), 4);
  putLittleEndian(out, 38, 2835, 4);  // 72 dpi
  putLittleEndian(out, 42, 2835, 4);
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const int srcRow = rows == Rows::bottomFirst ? fileRow : height - 1 - fileRow;
    const unsigned char* src = rgb + static_cast<size_t>(srcRow) * width * 3;
    unsigned char* dst = &out[54 + rowBytes * fileRow];
    for (int x = 0; x < width; ++x) {
      dst[3 * x + 0] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x + 0];
    }
  }
  return out;
}

inline bool writeBmp(const std::string& path, int width, int height, const unsigned char* rgb,
                     Rows rows = Rows::topFirst) {
  std::vector<unsigned char> bytes = encodeBmp(width, height, rgb, rows);
  FILE* file = openPath(path, "wb");  // never waits on a named pipe nobody reads
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace bmpwriter
