// BMP layouts as the usual tools write them: files made here by ImageMagick's
// convert and, for the layouts it cannot make, by a small writer of the test's
// own, each read back (from the file and from memory) and compared pixel for
// pixel with its source picture, with the size probe; the layouts refused, each
// checked in a child process for its message; and the memory a child takes for
// headers of other layouts that claim far more than the file holds.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/bmp_reader.h"
#include "tests/gfx/bmp_fixtures.h"
#include "tests/gfx/memory_fixtures.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/bmp_writer.h"

namespace {

using bmpfixtures::Picture;
using bmpfixtures::readPicture;
using bmpwriter::BmpParts;
using picturefixtures::Bytes;
using picturefixtures::haveConvert;
using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

// A picture top row first, 3 bytes a pixel (4 when hasAlpha).
struct Source {
  int width = 0;
  int height = 0;
  Bytes pixels;
  bool hasAlpha = false;
  Bytes rgb() const {
    if (!hasAlpha) return pixels;
    Bytes out;
    for (size_t i = 0; i < pixels.size(); i += 4) out.insert(out.end(), &pixels[i], &pixels[i + 3]);
    return out;
  }
};

// The eight colours whose channels are 0 or 255: exact in any bit field.
const unsigned char kCorners[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                      {0, 0, 255}, {255, 255, 0},   {0, 255, 255}, {255, 0, 255}};

// 7 x 5 of the eight corner colours, every colour in several places.
Source cornerPicture() {
  Source picture{7, 5, {}, false};
  for (int i = 0; i < 35; ++i) {
    const unsigned char* c = kCorners[(i * 3 + i / 7) % 8];
    picture.pixels.insert(picture.pixels.end(), c, c + 3);
  }
  return picture;
}

// 9 x 6 of 40 colours, no two alike: needs an 8-bit table.
Source richPicture() {
  Source picture{9, 6, {}, false};
  for (int i = 0; i < 54; ++i) {
    const int k = i % 40;
    picture.pixels.push_back(static_cast<unsigned char>(k * 53 + 7));
    picture.pixels.push_back(static_cast<unsigned char>(k * 97 + 1));
    picture.pixels.push_back(static_cast<unsigned char>(255 - k * 6));
  }
  return picture;
}

// 11 x 3 in two colours.
Source twoColourPicture() {
  Source picture{11, 3, {}, false};
  for (int i = 0; i < 33; ++i) {
    const unsigned char value = (i * 5 + i / 11) % 3 == 0 ? 255 : 0;
    picture.pixels.insert(picture.pixels.end(), {value, value, value});
  }
  return picture;
}

// The corner picture with alpha 255 and 128 in turn.
Source alphaPicture() {
  Source corners = cornerPicture();
  Source picture{corners.width, corners.height, {}, true};
  for (int i = 0; i < 35; ++i) {
    picture.pixels.insert(picture.pixels.end(), &corners.pixels[3 * i], &corners.pixels[3 * i + 3]);
    picture.pixels.push_back(i % 2 == 0 ? 255 : 128);
  }
  return picture;
}

// A picture as a PPM (or PAM with alpha) file, which convert reads as it is.
std::string netpbmOf(const Source& picture) {
  const std::string size = std::to_string(picture.width) + " " + std::to_string(picture.height);
  std::string file = picture.hasAlpha ? "P7\nWIDTH " + std::to_string(picture.width) + "\nHEIGHT " +
                                            std::to_string(picture.height) +
                                            "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                                      : "P6\n" + size + "\n255\n";
  return file + std::string(picture.pixels.begin(), picture.pixels.end());
}

// convert from input to output with options in between.
bool runConvert(const std::string& input, const std::string& options, const std::string& output) {
  return picturefixtures::runConvert("'" + input + "' " + options + " '" + output + "'");
}

// Runs convert on the source picture, from a PNG that convert made first when
// fromPng (as a user converts a drawing); bounded, so a hang fails the test.
bool convertTo(const TempDir& dir, const Source& picture, const std::string& options,
               const std::string& output, bool fromPng = false) {
  std::string input = dir.file(picture.hasAlpha ? "source.pam" : "source.ppm");
  writeFile(input, netpbmOf(picture));
  if (fromPng) {
    if (!runConvert(input, "", dir.file("source.png"))) return false;
    input = dir.file("source.png");
  }
  return runConvert(input, options, output);
}

uint32_t field(const std::string& file, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(file.at(at + i));
  return value;
}

// Header size, bits per pixel and compression of a BMP file.
struct LayoutFields {
  uint32_t headerSize;
  uint32_t bits;
  uint32_t compression;
  bool operator==(const LayoutFields& o) const {
    return headerSize == o.headerSize && bits == o.bits && compression == o.compression;
  }
};

LayoutFields layoutOf(const std::string& file) {
  const uint32_t headerSize = field(file, 14, 4);
  if (headerSize == 12) return {12, field(file, 24, 2), 0};
  return {headerSize, field(file, 28, 2), field(file, 30, 4)};
}

std::ostream& operator<<(std::ostream& out, const LayoutFields& f) {
  return out << "header " << f.headerSize << ", " << f.bits << " bits, compression "
             << f.compression;
}

// The file read by readBmp, by decodeBmp from memory and by the size probe gives
// the expected picture and size.
void expectReads(const std::string& path, int width, int height, const Bytes& rgb) {
  const Picture picture = readPicture(path);
  EXPECT_EQ(picture.width, width);
  EXPECT_EQ(picture.height, height);
  EXPECT_EQ(picture.rgb, rgb);
  int32_t probedWidth = 0, probedHeight = 0;
  readBmpSize(path, probedWidth, probedHeight);
  EXPECT_EQ(probedWidth, width);
  EXPECT_EQ(probedHeight, height);
  const std::string bytes = testsupport::readFile(path);
  unsigned char* pixels = nullptr;
  int32_t w = 0, h = 0;
  ASSERT_EQ(decodeBmp(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      {16384, kBmpMostMissingBytes}, pixels, w, h),
            BmpStatus::ok);
  EXPECT_EQ(Bytes(pixels, pixels + 3 * w * h), rgb);
  std::free(pixels);
}

// Every layout convert writes for the usual picture kinds.
TEST(BmpLayouts, FilesMadeByConvertReadAsTheirSourcePicture) {
  if (!haveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct Case {
    const char* name;
    Source picture;
    std::string options;
    std::string output;  // with convert's format prefix
    LayoutFields layout;
    bool fromPng = false;
  };
  const Source corners = cornerPicture(), rich = richPicture(), two = twoColourPicture(),
               alpha = alphaPicture();
  const Case cases[] = {
      {"core, 24 bits", corners, "-type TrueColor", "BMP2:", {12, 24, 0}},
      {"core, 4-bit table", corners, "-type Palette", "BMP2:", {12, 4, 0}},
      {"core, 8-bit table", rich, "-type Palette", "BMP2:", {12, 8, 0}},
      {"core, 1-bit table", two, "-type Palette", "BMP2:", {12, 1, 0}},
      {"classic 24 bits", rich, "-type TrueColor", "BMP3:", {40, 24, 0}},
      {"40, 4-bit table", corners, "-type Palette", "BMP3:", {40, 4, 0}},
      {"40, 8-bit table", rich, "-type Palette -compress None", "BMP3:", {40, 8, 0}},
      {"40, RLE8", rich, "-type Palette -compress RLE", "BMP3:", {40, 8, 1}},
      {"40, 32 bits", alpha, "-type TrueColorAlpha -define bmp3:alpha=true", "BMP3:", {40, 32, 0}},
      {"124, 4-bit table (a PNG of few colours)", corners, "", "BMP:", {124, 4, 0}, true},
      {"124, 8-bit table (a PNG of 40 colours)", rich, "", "BMP:", {124, 8, 1}, true},
      {"124, RLE8 (the default for 8 bits)", rich, "-type Palette", "BMP:", {124, 8, 1}},
      {"124, 8-bit table", rich, "-type Palette -compress None", "BMP:", {124, 8, 0}},
      {"124, 24 bits", rich, "-type TrueColor", "BMP:", {124, 24, 0}},
      {"124, 32-bit fields", alpha, "-type TrueColorAlpha", "BMP:", {124, 32, 3}},
      {"124, 5-6-5", corners, "-type TrueColor -define bmp:subtype=RGB565", "BMP:", {124, 16, 3}},
      {"124, 5-5-5", corners, "-type TrueColor -define bmp:subtype=RGB555", "BMP:", {124, 16, 3}},
      {"124, 1-5-5-5",
       alpha,
       "-type TrueColorAlpha -define bmp:subtype=ARGB1555",
       "BMP:",
       {124, 16, 3}},
      {"124, 4-4-4-4",
       alpha,
       "-type TrueColorAlpha -define bmp:subtype=ARGB4444",
       "BMP:",
       {124, 16, 3}},
      {"format bmp2", corners, "-define bmp:format=bmp2", "", {12, 4, 0}, true},
      {"format bmp3", corners, "-define bmp:format=bmp3", "", {40, 4, 0}, true},
      {"format bmp4", corners, "-define bmp:format=bmp4", "", {124, 4, 0}, true},
      {"108, 1 bit", two, "-monochrome", "BMP:", {108, 1, 0}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("picture.bmp");
    std::remove(path.c_str());
    ASSERT_TRUE(convertTo(dir, c.picture, c.options, c.output + path, c.fromPng));
    // The layout the case is about, so that another choice of convert shows.
    EXPECT_EQ(layoutOf(testsupport::readFile(path)), c.layout);
    expectReads(path, c.picture.width, c.picture.height, c.picture.rgb());
  }
}

// A BMP file put together field by field, for the layouts convert does not write.
std::string build(const BmpParts& p) {
  const Bytes file = bmpwriter::encodeBmpParts(p);
  return std::string(file.begin(), file.end());
}

// Colour table entries (blue, green, red, and a fourth byte unless core) of colours.
Bytes tableOf(const std::vector<std::vector<unsigned char>>& colours, bool core = false) {
  Bytes table;
  for (const auto& c : colours) {
    table.insert(table.end(), {c[2], c[1], c[0]});
    if (!core) table.push_back(0);
  }
  return table;
}

// File rows (bottom row first unless topDown) padded to 4 bytes; pixel(x, y) adds
// the bytes of a pixel, y counted from the top; indexed rows pack bits per index.
template <typename PixelBytes>
Bytes rowsOf(int height, bool topDown, PixelBytes pixelBytes) {
  Bytes data;
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const int y = topDown ? fileRow : height - 1 - fileRow;
    Bytes row = pixelBytes(y);
    row.resize((row.size() + 3) / 4 * 4, 0);
    data.insert(data.end(), row.begin(), row.end());
  }
  return data;
}

Bytes indexedRows(const Bytes& indices, int width, int height, int bits, bool topDown = false) {
  return rowsOf(height, topDown, [&](int y) {
    Bytes row((width * bits + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
      row[x * bits / 8] |= indices[y * width + x] << (8 - bits - x * bits % 8);
    return row;
  });
}

// Pixels of bits bits through masks; each channel's top bits, so that colours of
// 0 and 255 are exact at any width, and any colour at 8 bits and more.
Bytes fieldRows(const Source& picture, int bits, const uint32_t masks[3], bool topDown = false) {
  const Bytes rgb = picture.rgb();
  return rowsOf(picture.height, topDown, [&](int y) {
    Bytes row;
    for (int x = 0; x < picture.width; ++x) {
      uint64_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        int shift = 0, width = 0;
        while ((masks[c] >> shift & 1) == 0) ++shift;
        while (shift + width < 32 && (masks[c] >> (shift + width) & 1) != 0) ++width;
        const uint64_t value = rgb[3 * (y * picture.width + x) + c];
        const uint64_t wide =
            width >= 8 ? value << (width - 8) | value >> (16 - width) : value >> (8 - width);
        pixel |= wide << shift;
      }
      for (int i = 0; i < bits / 8; ++i) row.push_back(static_cast<unsigned char>(pixel >> 8 * i));
    }
    return row;
  });
}

Bytes bgrRows(const Source& picture, bool topDown = false) {
  return rowsOf(picture.height, topDown, [&](int y) {
    Bytes row;
    for (int x = 0; x < picture.width; ++x) {
      const unsigned char* p = &picture.pixels[3 * (y * picture.width + x)];
      row.insert(row.end(), {p[2], p[1], p[0]});
    }
    return row;
  });
}

using Colours = std::vector<std::vector<unsigned char>>;

const Colours kTable = {{10, 20, 30}, {200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                        {90, 90, 90}, {255, 128, 0}, {1, 2, 3},     {250, 251, 252},
                        {7, 77, 177}, {99, 0, 99},   {33, 66, 99},  {128, 128, 255},
                        {5, 10, 15},  {60, 70, 80},  {222, 111, 0}, {0, 111, 222}};

// The picture that indices into colours make; indices past the colours are black.
Bytes paint(const Bytes& indices, const Colours& colours) {
  Bytes rgb;
  for (unsigned char i : indices) {
    if (i < colours.size()) {
      rgb.insert(rgb.end(), colours[i].begin(), colours[i].end());
    } else {
      rgb.insert(rgb.end(), {0, 0, 0});
    }
  }
  return rgb;
}

Bytes indicesOf(int count, int modulo) {
  Bytes indices;
  for (int i = 0; i < count; ++i)
    indices.push_back(static_cast<unsigned char>((i * 7 + i / 5) % modulo));
  return indices;
}

// A case of the own writer: the file and the picture it holds, top row first.
struct Made {
  const char* name;
  std::string file;
  int width;
  int height;
  Bytes rgb;
};

std::vector<Made> madeLayouts() {
  std::vector<Made> made;
  const Source corners = cornerPicture(), rich = richPicture();
  const uint32_t rgb565[3] = {0xF800, 0x7E0, 0x1F}, rgb555[3] = {0x7C00, 0x3E0, 0x1F};
  const uint32_t rgbaBytes[3] = {0xFF, 0xFF00, 0xFF0000}, ten[3] = {0x3FF00000, 0xFFC00, 0x3FF};
  const uint32_t rgb444[3] = {0xF00, 0xF0, 0xF}, bgrx[3] = {0xFF0000, 0xFF00, 0xFF};
  BmpParts p;

  p = BmpParts{};  // 16 bits without bit fields: 5-5-5
  p.width = 7, p.height = 5, p.bits = 16, p.data = fieldRows(corners, 16, rgb555);
  made.push_back({"40, 16 bits 5-5-5", build(p), 7, 5, corners.rgb()});

  p = BmpParts{};  // bit fields after a 40-byte header
  p.width = 7, p.height = 5, p.bits = 16, p.compression = 3, p.maskCount = 3;
  std::copy(rgb444, rgb444 + 3, p.masks);
  p.data = fieldRows(corners, 16, rgb444);
  made.push_back({"40, 4-4-4 fields after the header", build(p), 7, 5, corners.rgb()});

  p = BmpParts{};  // alpha bit fields after a 40-byte header, 10 bits a channel
  p.width = 9, p.height = 6, p.bits = 32, p.compression = 6, p.maskCount = 4;
  std::copy(ten, ten + 3, p.masks);
  p.masks[3] = 0xC0000000;
  p.data = fieldRows(rich, 32, ten);
  made.push_back({"40, 10-10-10 alpha fields", build(p), 9, 6, rich.rgb()});

  p = BmpParts{};  // the 52-byte header with 5-6-5 fields
  p.headerSize = 52, p.width = 7, p.height = 5, p.bits = 16, p.compression = 3;
  std::copy(rgb565, rgb565 + 3, p.masks);
  p.data = fieldRows(corners, 16, rgb565);
  made.push_back({"52, 5-6-5", build(p), 7, 5, corners.rgb()});

  p = BmpParts{};  // the 56-byte header, red in the lowest byte, an alpha mask
  p.headerSize = 56, p.width = 9, p.height = 6, p.bits = 32, p.compression = 3;
  std::copy(rgbaBytes, rgbaBytes + 3, p.masks);
  p.masks[3] = 0xFF000000;
  p.data = fieldRows(rich, 32, rgbaBytes);
  made.push_back({"56, 32 bits red first", build(p), 9, 6, rich.rgb()});

  p = BmpParts{};  // 32 bits without fields, a gap before the data
  p.width = 9, p.height = 6, p.bits = 32, p.gap = 10, p.data = fieldRows(rich, 32, bgrx);
  made.push_back({"40, 32 bits plain after a gap", build(p), 9, 6, rich.rgb()});

  p = BmpParts{};  // top-down 24 bits
  p.width = 9, p.height = -6, p.data = bgrRows(rich, true);
  made.push_back({"40, 24 bits top-down", build(p), 9, 6, rich.rgb()});

  p = BmpParts{};  // top-down 32-bit fields under the largest header
  p.headerSize = 124, p.width = 9, p.height = -6, p.bits = 32, p.compression = 3;
  std::copy(bgrx, bgrx + 3, p.masks);
  p.data = fieldRows(rich, 32, bgrx, true);
  made.push_back({"124, 32-bit fields top-down", build(p), 9, 6, rich.rgb()});

  const Bytes indices16 = indicesOf(35, 16);
  p = BmpParts{};  // top-down 4 bits
  p.width = 7, p.height = -5, p.bits = 4, p.table = tableOf(kTable);
  p.data = indexedRows(indices16, 7, 5, 4, true);
  made.push_back({"40, 4 bits top-down", build(p), 7, 5, paint(indices16, kTable)});

  Bytes indices3 = indicesOf(35, 3);
  indices3[4] = 200;  // past the table: black
  p = BmpParts{};     // a table of 3 of 256 colours, stated in the header
  p.width = 7, p.height = 5, p.bits = 8, p.coloursUsed = 3;
  p.table = tableOf({kTable.begin(), kTable.begin() + 3});
  p.data = indexedRows(indices3, 7, 5, 8);
  made.push_back({"40, 8 bits, 3 colours", build(p), 7, 5,
                  paint(indices3, {kTable.begin(), kTable.begin() + 3})});

  const Colours five(kTable.begin(), kTable.begin() + 5);
  const Bytes indices5 = indicesOf(35, 5);
  p = BmpParts{};  // a core table of 5 of 16 colours, implied by the data offset
  p.headerSize = 12, p.width = 7, p.height = 5, p.bits = 4, p.table = tableOf(five, true);
  p.data = indexedRows(indices5, 7, 5, 4);
  made.push_back({"12, 4 bits, 5 colours", build(p), 7, 5, paint(indices5, five)});

  p = BmpParts{};  // the same under a 40-byte header that states no count
  p.width = 7, p.height = 5, p.bits = 4, p.table = tableOf(five),
  p.data = indexedRows(indices5, 7, 5, 4);
  made.push_back({"40, 4 bits, 5 colours unstated", build(p), 7, 5, paint(indices5, five)});

  const Colours pair = {{200, 30, 30}, {10, 10, 90}};
  const Bytes indices2 = indicesOf(99, 2);
  p = BmpParts{};  // 1 bit in two colours that are not black and white
  p.headerSize = 108, p.width = 33, p.height = 3, p.bits = 1, p.coloursUsed = 2;
  p.table = tableOf(pair);
  p.data = indexedRows(indices2, 33, 3, 1);
  made.push_back({"108, 1 bit, 33 wide", build(p), 33, 3, paint(indices2, pair)});

  // Headers in the manner of GIMP's export: 124 bytes naming sRGB, the data at 138
  // or after the table, masks filled in even where the compression says none.
  p = BmpParts{};
  p.headerSize = 124, p.sRgb = true, p.width = 9, p.height = 6;
  std::copy(bgrx, bgrx + 3, p.masks);
  p.data = bgrRows(rich);
  made.push_back({"GIMP-like 124, 24 bits", build(p), 9, 6, rich.rgb()});
  p.bits = 32, p.compression = 3, p.masks[3] = 0xFF000000, p.data = fieldRows(rich, 32, bgrx);
  made.push_back({"GIMP-like 124, 32-bit fields", build(p), 9, 6, rich.rgb()});
  p = BmpParts{};
  p.headerSize = 124, p.sRgb = true, p.width = 7, p.height = 5, p.bits = 16, p.compression = 3;
  std::copy(rgb565, rgb565 + 3, p.masks);
  p.data = fieldRows(corners, 16, rgb565);
  made.push_back({"GIMP-like 124, 5-6-5", build(p), 7, 5, corners.rgb()});
  p = BmpParts{};
  p.headerSize = 124, p.sRgb = true, p.width = 7, p.height = 5, p.bits = 8, p.coloursUsed = 5;
  std::copy(bgrx, bgrx + 3, p.masks);
  p.table = tableOf(five), p.data = indexedRows(indices5, 7, 5, 8);
  made.push_back({"GIMP-like 124, 8 bits, 5 colours", build(p), 7, 5, paint(indices5, five)});

  // RLE8, 6 x 4: a run, a literal run with its pad byte, the end of a line; a
  // jump over a line and a half; a run past the right edge; the end of the picture.
  p = BmpParts{};
  p.width = 6, p.height = 4, p.bits = 8, p.compression = 1, p.coloursUsed = 6;
  p.table = tableOf({kTable.begin(), kTable.begin() + 6});
  p.data = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom row: 1 1 1 2 3 4
            0, 2, 2, 1,                    // jump to x 2 of the third row from the bottom
            2, 5, 0, 0,                    // 5 5, end of line
            8, 1, 0, 1};                   // top row: eight 1s, six kept; end
  const Colours six(kTable.begin(), kTable.begin() + 6);
  made.push_back(
      {"40, RLE8 with jumps", build(p), 6, 4,
       paint({1, 1, 1, 1, 1, 1, 9, 9, 5, 5, 9, 9, 9, 9, 9, 9, 9, 9, 1, 1, 1, 2, 3, 4}, six)});

  // RLE4, 5 x 4: a run of two alternating indices; an even literal run and a run;
  // an odd literal run of 3 bytes and its pad; the top row never painted.
  p = BmpParts{};
  p.width = 5, p.height = 4, p.bits = 4, p.compression = 2, p.table = tableOf(kTable);
  p.data = {5, 0x12, 0,    0,                       // bottom row: 1 2 1 2 1
            0, 3,    0x34, 0x50, 2,    0x66, 0, 0,  // 3 4 5 6 6
            0, 5,    0x7A, 0xBC, 0xD0, 0,           // 7 10 11 12 13
            0, 0,    0,    1};
  made.push_back(
      {"40, RLE4", build(p), 5, 4,
       paint({99, 99, 99, 99, 99, 7, 10, 11, 12, 13, 3, 4, 5, 6, 6, 1, 2, 1, 2, 1}, kTable)});
  return made;
}

TEST(BmpLayouts, LayoutsWrittenByHandReadAsTheirPicture) {
  TempDir dir;
  for (const Made& m : madeLayouts()) {
    SCOPED_TRACE(m.name);
    writeFile(dir.file("made.bmp"), m.file);
    expectReads(dir.file("made.bmp"), m.width, m.height, m.rgb);
  }
}

// The classic 24-bit file under a 124-byte header and after a gap reads exactly as
// the 54-byte one does.
TEST(BmpLayouts, TheDataOffsetIsWhereThePixelsStart) {
  const Source rich = richPicture();
  BmpParts p;
  p.headerSize = 124, p.width = 9, p.height = 6, p.gap = 33, p.data = bgrRows(rich);
  TempDir dir;
  writeFile(dir.file("gap.bmp"), build(p));
  expectReads(dir.file("gap.bmp"), 9, 6, rich.pixels);
}

// Each refused layout ends the program with its message naming the file.
TEST(BmpLayouts, LayoutsThatCannotBeReadEndWithTheirMessage) {
  struct Case {
    const char* name;
    std::string file;
    std::string message;  // followed by the path when it ends in a space
  };
  std::vector<Case> cases;
  auto parts = [](uint32_t headerSize, uint32_t bits, uint32_t compression) {
    BmpParts p;
    p.headerSize = headerSize, p.width = 4, p.height = 2, p.bits = bits,
    p.compression = compression;
    p.data = Bytes(64, 0x11);
    return p;
  };
  const std::string unknownHeader = "BMP header of an unknown size: ";
  const std::string depth = "BMP bit depth not supported: ";
  const std::string compression = "BMP compression not supported: ";
  const std::string fields = "BMP bit fields not usable: ";
  const std::string table = "BMP colour table not where the header says: ";
  const std::string offset = "BMP pixel data not where the header says: ";
  cases.push_back({"64-byte header", build(parts(64, 24, 0)), unknownHeader});
  cases.push_back({"header size 0", build(parts(0, 24, 0)), unknownHeader});
  cases.push_back({"JPEG inside", build(parts(40, 0, 4)), compression});
  cases.push_back({"PNG inside", build(parts(124, 0, 5)), compression});
  cases.push_back({"code 11", build(parts(40, 24, 11)), compression});
  cases.push_back({"RLE8 of 4 bits", build(parts(40, 4, 1)), compression});
  cases.push_back({"RLE4 of 8 bits", build(parts(40, 8, 2)), compression});
  cases.push_back({"24-bit fields", build(parts(52, 24, 3)), compression});
  cases.push_back({"2 bits", build(parts(40, 2, 0)), depth});
  cases.push_back({"0 bits", build(parts(40, 0, 0)), depth});
  cases.push_back({"64 bits", build(parts(40, 64, 0)), depth});
  cases.push_back({"core, 16 bits", build(parts(12, 16, 0)), depth});
  for (auto masks : {std::vector<uint32_t>{0xFF00, 0x0FF0, 0x000F},
                     {0xF0F0, 0x0F00, 0x000F},
                     {0x1F0000, 0x7E0, 0x1F},
                     {0, 0, 0}}) {
    BmpParts p = parts(52, 16, 3);
    std::copy(masks.begin(), masks.end(), p.masks);
    cases.push_back({"bad fields", build(p), fields});
  }
  BmpParts p = parts(40, 8, 0);
  p.coloursUsed = 300, p.table = Bytes(1200, 0);
  cases.push_back({"300 colours of 8 bits", build(p), table});
  p = parts(40, 4, 0);
  p.coloursUsed = 16, p.table = Bytes(16, 0);
  cases.push_back({"16 colours stated, room for 4", build(p), table});
  p = parts(40, 8, 0);
  p.data.clear();
  p.dataOffset = 54 + 1024;
  cases.push_back({"table cut by the end of the file", build(p), table});
  p = parts(40, 8, 0);
  p.data.clear();
  p.dataOffset = 54;
  cases.push_back({"no room for any colour", build(p), table});
  p = parts(40, 24, 0);
  p.dataOffset = 30;
  cases.push_back({"data inside the header", build(p), offset});
  p = parts(40, 24, 0);
  p.dataOffset = 5000;
  cases.push_back({"data past the end", build(p), offset});
  p = parts(40, 4, 0);
  p.table = tableOf(kTable);
  p.dataOffset = 54 + 64 + 200;
  cases.push_back({"4 bits, data past the end", build(p), offset});
  p = parts(40, 16, 3);
  p.dataOffset = 54;  // the masks after the header would be the pixels
  cases.push_back({"fields after the header, data at 54", build(p), offset});
  p = parts(12, 24, 0);
  p.width = 0;
  cases.push_back({"core, width 0", build(p), "FOUTAGE DE GUEULE !!!!!"});
  cases.push_back({"core, cut in the header", build(parts(12, 24, 0)).substr(0, 25),
                   "Oups ! BMP != 54... I did it again!"});
  p = parts(40, 16, 3);
  cases.push_back(
      {"40, fields cut", build(p).substr(0, 60), "Oups ! BMP != 54... I did it again!"});
  p = parts(124, 24, 0);
  cases.push_back(
      {"124, cut in the header", build(p).substr(0, 100), "Oups ! BMP != 54... I did it again!"});
  p = parts(124, 24, 0);
  p.height = -2, p.width = -4;
  cases.push_back({"negative width, top-down", build(p), "BMP with a negative width or height: "});

  TempDir dir;
  // convert's own 5-5-5 file under a 40-byte header: bit fields announced, pixel
  // data at 54 where the masks would be.
  if (haveConvert()) {
    const std::string made = dir.file("convert555.bmp");
    ASSERT_TRUE(convertTo(dir, cornerPicture(), "-type TrueColor -define bmp:subtype=RGB555",
                          "BMP3:" + made));
    cases.push_back({"convert's 40-byte 5-5-5", testsupport::readFile(made), offset});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("refused.bmp");
    writeFile(path, c.file);
    std::string expected = c.message;
    if (expected.back() == ' ') expected += path;
    ChildEnd end = runInChild(
        dir.path(),
        [&] {
          unsigned char* pixels = nullptr;
          int32_t width = 0, height = 0;
          readBmp(path, pixels, width, height, 3);
        },
        60);
    EXPECT_TRUE(end.exitedNormally);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, expected);
    std::remove(dir.file("ERROR.txt").c_str());
  }
}

// Headers of other layouts that claim far more than the file holds are refused,
// naming the file, before the memory is taken: a 4096 x 4096 picture is 48 MiB.
TEST(BmpLayouts, OtherLayoutsClaimingFarMoreEndWithoutTakingTheMemory) {
  struct Case {
    const char* name;
    uint32_t bits;
    uint32_t compression;
    size_t dataBytes;
    uint32_t headerSize = 40;
  };
  const Case cases[] = {
      {"8 bits, 1 MB of 16 MiB", 8, 0, 1000000},
      {"1 bit, nothing", 1, 0, 0},
      {"4 bits, 100 kB of 8 MiB", 4, 0, 100000},
      {"RLE8, 100 bytes", 8, 1, 100},
      {"RLE4, 1 kB", 4, 2, 1000},
      {"16-bit fields, 1 MB of 32 MiB", 16, 3, 1000000, 124},
      {"32 bits, 1 MB of 64 MiB", 32, 0, 1000000},
      {"core, 24 bits, 1 kB", 24, 0, 1000, 12},
  };
  TempDir dir;
  const long baseline = memoryfixtures::runMeasured(dir.path(), [] {}).peakBytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpParts p;
    p.headerSize = c.headerSize, p.width = 4096, p.height = 4096, p.bits = c.bits,
    p.compression = c.compression;
    if (c.compression == 3) p.masks[0] = 0xF800, p.masks[1] = 0x7E0, p.masks[2] = 0x1F;
    if (c.bits <= 8) p.table = tableOf(kTable);
    p.coloursUsed = c.bits <= 8 ? 2 : 0;
    p.table.resize(c.bits <= 8 ? 8 : 0);
    const bool rle = c.compression == 1 || c.compression == 2;
    p.data = Bytes(c.dataBytes, rle ? 0 : 0x5A);  // RLE: ends of lines
    const std::string path = dir.file("claims.bmp");
    writeFile(path, build(p));
    memoryfixtures::MeasuredEnd measured = memoryfixtures::runMeasured(dir.path(), [&] {
      unsigned char* pixels = nullptr;
      int32_t width = 0, height = 0;
      readBmp(path, pixels, width, height, 3);
    });
    EXPECT_EQ(measured.end.exitStatus, 0);
    EXPECT_EQ(measured.end.report, "BMP pixel data missing from the file: " + path);
    EXPECT_LT(measured.peakBytes - baseline, 16 * memoryfixtures::kMiB);
  }
}

// The fuzz target's seeds: one file of each layout taken, each one read whole.
TEST(BmpLayouts, TheFuzzSeedsHoldEveryLayoutTaken) {
  const std::string folder = testsupport::sourcePath("fuzz/corpus/bmp_reader");
  DIR* listing = opendir(folder.c_str());
  ASSERT_NE(listing, nullptr) << folder;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, "layout-", 7) == 0) names.push_back(entry->d_name);
  }
  closedir(listing);
  // Header size, bits, compression and whether the rows run top-down.
  using Kind = std::tuple<uint32_t, uint32_t, uint32_t, bool>;
  std::set<Kind> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = testsupport::readFile(folder + "/" + name);
    ASSERT_GE(bytes.size(), 26u);
    const LayoutFields layout = layoutOf(bytes);
    const bool topDown = layout.headerSize != 12 && static_cast<int32_t>(field(bytes, 22, 4)) < 0;
    seen.insert(Kind{layout.headerSize, layout.bits, layout.compression, topDown});
    int32_t width = 0, height = 0, probedWidth = 0, probedHeight = 0;
    unsigned char* pixels = nullptr;
    EXPECT_EQ(decodeBmp(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                        {256, kBmpMostMissingBytes}, pixels, width, height),
              BmpStatus::ok);
    std::free(pixels);
    decodeBmpSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), probedWidth,
                  probedHeight);
    EXPECT_EQ(width, probedWidth);
    EXPECT_EQ(height, probedHeight);
  }
  const Kind taken[] = {
      {12, 1, 0, false},   {12, 4, 0, false},   {12, 8, 0, false},  {12, 24, 0, false},
      {40, 4, 0, false},   {40, 8, 0, false},   {40, 24, 0, false}, {40, 16, 0, false},
      {40, 32, 0, false},  {40, 8, 1, false},   {40, 4, 2, false},  {40, 16, 3, false},
      {40, 32, 6, false},  {52, 16, 3, false},  {56, 32, 3, false}, {108, 1, 0, false},
      {124, 4, 0, false},  {124, 8, 0, false},  {124, 8, 1, false}, {124, 24, 0, false},
      {124, 16, 3, false}, {124, 32, 3, false}, {40, 24, 0, true},  {40, 4, 0, true},
      {124, 32, 3, true},
  };
  for (const Kind& kind : taken) {
    EXPECT_EQ(seen.count(kind), 1u)
        << "no seed of header " << std::get<0>(kind) << ", " << std::get<1>(kind)
        << " bits, compression " << std::get<2>(kind) << (std::get<3>(kind) ? ", top-down" : "");
  }
}

}  // namespace
