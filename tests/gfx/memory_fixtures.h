// Helpers for the memory tests of the picture readers: a child process whose peak
// resident memory is measured (wait4's ru_maxrss), and large BMP files written row
// by row with a pattern that can be checked pixel by pixel without a second copy.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace memoryfixtures {

const long kMiB = 1024 * 1024;

// How a measured child ended, and its peak resident memory in bytes.
struct MeasuredEnd {
  testsupport::ChildEnd end;
  long peakBytes = 0;
};

// Runs body in a forked child in folder with testsupport::runInChild (a deadline of
// 120 s), then removes the ERROR.txt it left, so the next child starts clean. The
// child starts from the parent's resident pages, so compare its peak against
// another measured child rather than against zero.
inline MeasuredEnd runMeasured(const std::string& folder, const std::function<void()>& body) {
  MeasuredEnd measured;
  measured.end = testsupport::runInChild(folder, body, 120);
  std::remove((folder + "/ERROR.txt").c_str());
  measured.peakBytes = measured.end.peakBytes;
  return measured;
}

// Red, green, blue of picture pixel (x, y), y counted from the top.
inline void patternPixel(int x, int y, unsigned char* rgb) {
  rgb[0] = static_cast<unsigned char>(x * 7 + y);
  rgb[1] = static_cast<unsigned char>(x ^ (y * 3));
  rgb[2] = static_cast<unsigned char>((x + y) * 5 + 1);
}

// Writes a complete width x height 24-bit BMP of the pattern, one row at a time
// (bottom row first, padded), so the test itself never holds the picture.
inline bool writePatternBmp(const std::string& path, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const std::string header = picturefixtures::bmpHeader(width, height);
  bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
  const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
  std::vector<unsigned char> row(stride, 0);
  for (int y = height - 1; y >= 0 && written; --y) {
    for (int x = 0; x < width; ++x) {
      unsigned char rgb[3];
      patternPixel(x, y, rgb);
      row[3 * x] = rgb[2];
      row[3 * x + 1] = rgb[1];
      row[3 * x + 2] = rgb[0];
    }
    written = std::fwrite(row.data(), 1, stride, file) == stride;
  }
  return std::fclose(file) == 0 && written;
}

}  // namespace memoryfixtures
