// Picture files written by the tests themselves: raw BMP bytes with any header
// (valid or malformed), and PNG / JPEG files through stb_image_write, including a
// hand-assembled paletted PNG (stb writes none). Pixels are given top row first.
// Also the ImageMagick convert runner the picture tests share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picturefixtures {

using Bytes = std::vector<unsigned char>;

// The 54-byte header of a 24-bit BMP claiming width x height (data offset 54).
std::string bmpHeader(int32_t width, int32_t height);
// A whole valid 24-bit BMP file of width x height from RGB pixels, top row first.
std::string bmpFile(int32_t width, int32_t height, const Bytes& rgb);

// PNG of comp channels per pixel (1 grey, 3 RGB, 4 RGBA); false if not written.
bool writePng(const std::string& path, int width, int height, int comp, const Bytes& pixels);
// Baseline JPEG of RGB pixels at quality 100.
bool writeJpeg(const std::string& path, int width, int height, const Bytes& rgb);
// 8-bit paletted PNG: palette holds RGB triples, indices one byte per pixel.
bool writePalettedPng(const std::string& path, int width, int height, const Bytes& palette,
                      const Bytes& indices);

// True when ImageMagick's convert can be run.
bool haveConvert();
// Runs convert with arguments (paths quoted by the caller), its output and
// messages discarded; bounded to 60 seconds, so a hang fails. True on success.
bool runConvert(const std::string& arguments);

}  // namespace picturefixtures
