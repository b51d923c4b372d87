// Writes 24-bit uncompressed BMP files: the 54-byte header, then the rows
// bottom row first, blue-green-red, each padded to a multiple of 4 bytes.
// Header-only (the path goes through the platform's path layer); used by the
// picture generator and by the tests' fixtures.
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
