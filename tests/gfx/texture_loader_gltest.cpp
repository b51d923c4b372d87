// Texture loading in a real GL context: what each file type uploads (read back
// with glGetTexImage), the record it fills, the filters, and the conversions of
// decoded pictures in other layouts (PNG without alpha, paletted, padded rows).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmp_reader.h"
#include "gfx/texture_loader.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"
#include "util/path_tools.h"

namespace {

using picturefixtures::Bytes;

struct Level0 {
  GLint width = 0;
  GLint height = 0;
  GLint internalFormat = 0;
  Bytes pixels;  // top row first, packed
};

// Level 0 of a texture as GL holds it, read back in format (GL_RGB or GL_RGBA).
Level0 readTexture(GLuint name, GLenum format) {
  Level0 level;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &level.height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.internalFormat);
  const int channels = format == GL_RGBA ? 4 : 3;
  level.pixels.assign(static_cast<size_t>(level.width * level.height * channels), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, level.pixels.data());
  return level;
}

void expectNearestFilters(GLuint name) {
  glBindTexture(GL_TEXTURE_2D, name);
  GLint mag = 0, min = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  EXPECT_EQ(mag, GL_NEAREST);
  EXPECT_EQ(min, GL_NEAREST);
}

// rgb with a fourth byte appended to every pixel.
Bytes withAlpha(const Bytes& rgb, const Bytes& alpha) {
  Bytes rgba;
  for (size_t i = 0; i < alpha.size(); ++i) {
    rgba.insert(rgba.end(), rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3);
    rgba.push_back(alpha[i]);
  }
  return rgba;
}

// Distinct bytes for every channel of a width x height picture.
Bytes gradient(int width, int height, int channels) {
  Bytes bytes(static_cast<size_t>(width * height * channels));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(7 * i + 3);
  return bytes;
}

class TextureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ensureGlContext(); }
  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  std::string bmp(const std::string& name, int width, int height, const Bytes& rgb) {
    testsupport::writeFile(dir.file(name), picturefixtures::bmpFile(width, height, rgb));
    return dir.file(name);
  }
  // Loads path into a record that starts out full of junk.
  Sprite load(const std::string& path, bool blackIsTransparent) {
    Sprite slot = {-7, -7, -7, !blackIsTransparent};
    loadTexture(slot, path, blackIsTransparent);
    return slot;
  }

  testsupport::TempDir dir;
};

TEST_F(TextureLoaderTest, BlackKeyMakesOnlyPureBlackTransparent) {
  const Bytes rgb = {0, 0, 0, 1,   0,   0,   0, 1, 0,  // top row
                     0, 0, 1, 255, 255, 255, 0, 0, 0};
  Sprite slot = load(bmp("A1.bmp", 3, 2, rgb), true);
  EXPECT_GT(slot.texture, 0);
  EXPECT_EQ(slot.width, 3);
  EXPECT_EQ(slot.height, 2);
  EXPECT_TRUE(slot.blend);
  Level0 level = readTexture(slot.texture, GL_RGBA);
  EXPECT_EQ(level.internalFormat, GL_RGBA8);
  EXPECT_EQ(level.width, 3);
  EXPECT_EQ(level.height, 2);
  EXPECT_EQ(level.pixels, withAlpha(rgb, {0, 255, 255, 255, 255, 0}));
  expectNearestFilters(slot.texture);
}

// Widths whose packed rows are not a multiple of 4 bytes must not be read with
// row padding (that would shift rows and read past the buffer).
TEST_F(TextureLoaderTest, PlainBmpIsOpaqueRgbAtAnyWidth) {
  for (int width : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(width);
    const Bytes rgb = gradient(width, 3, 3);
    Sprite slot = load(bmp("plain.bmp", width, 3, rgb), false);
    EXPECT_EQ(slot.width, width);
    EXPECT_EQ(slot.height, 3);
    EXPECT_FALSE(slot.blend);
    Level0 level = readTexture(slot.texture, GL_RGB);
    EXPECT_EQ(level.internalFormat, GL_RGB8);
    EXPECT_EQ(level.width, width);
    EXPECT_EQ(level.pixels, rgb);
    expectNearestFilters(slot.texture);
  }
}

TEST_F(TextureLoaderTest, BrightnessAlphaIsTheLargestChannel) {
  const Bytes rgb = {10, 200, 30, 0, 0, 0, 255, 1, 2, 3, 4, 5, 9, 9, 9};
  GLuint texture = 0;
  bmpTextureBrightnessAlpha(bmp("sheet.bmp", 5, 1, rgb), texture);
  ASSERT_NE(texture, 0u);
  Level0 level = readTexture(texture, GL_RGBA);
  EXPECT_EQ(level.internalFormat, GL_RGBA8);
  EXPECT_EQ(level.pixels, withAlpha(rgb, {200, 0, 255, 5, 9}));
  expectNearestFilters(texture);
}

TEST_F(TextureLoaderTest, MakersCreateANewTextureEachTime) {
  const std::string path = bmp("one.bmp", 1, 1, {1, 2, 3});
  GLuint first = 0, second = 0, third = 0;
  bmpTextureRgb(path, first);
  bmpTextureBlackKey(path, second);
  bmpTextureBrightnessAlpha(path, third);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_EQ(readTexture(first, GL_RGB).pixels, Bytes({1, 2, 3}));
}

// PNG in any letter case is RGBA and blended whatever the flag; the pixels,
// alpha included, arrive unchanged.
TEST_F(TextureLoaderTest, PngIsBlendedRgbaInAnyCase) {
  const Bytes rgba = gradient(3, 2, 4);
  for (const char* name : {"V.png", "X.PNG", "mixed.PnG"}) {
    for (bool flag : {false, true}) {
      SCOPED_TRACE(std::string(name) + (flag ? " flag true" : " flag false"));
      ASSERT_TRUE(picturefixtures::writePng(dir.file(name), 3, 2, 4, rgba));
      Sprite slot = load(dir.file(name), flag);
      EXPECT_EQ(slot.width, 3);
      EXPECT_EQ(slot.height, 2);
      EXPECT_TRUE(slot.blend);
      Level0 level = readTexture(slot.texture, GL_RGBA);
      EXPECT_EQ(level.internalFormat, GL_RGBA8);
      EXPECT_EQ(level.pixels, rgba);
      expectNearestFilters(slot.texture);
    }
  }
}

TEST_F(TextureLoaderTest, PngWithoutAlphaBecomesOpaqueRgba) {
  const Bytes rgb = gradient(5, 3, 3);  // 15-byte rows
  ASSERT_TRUE(picturefixtures::writePng(dir.file("rgb.png"), 5, 3, 3, rgb));
  Sprite slot = load(dir.file("rgb.png"), false);
  EXPECT_TRUE(slot.blend);
  Level0 level = readTexture(slot.texture, GL_RGBA);
  EXPECT_EQ(level.internalFormat, GL_RGBA8);
  EXPECT_EQ(level.pixels, withAlpha(rgb, Bytes(15, 255)));
}

TEST_F(TextureLoaderTest, PalettedPngBecomesItsColours) {
  const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 128, 3};
  const Bytes indices = {3, 0, 1, 2, 2, 1, 0, 3, 3};
  ASSERT_TRUE(picturefixtures::writePalettedPng(dir.file("pal.png"), 3, 3, palette, indices));
  Sprite slot = load(dir.file("pal.png"), false);
  EXPECT_EQ(slot.width, 3);
  Bytes expected;
  for (unsigned char index : indices) {
    expected.insert(expected.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
    expected.push_back(255);
  }
  EXPECT_EQ(readTexture(slot.texture, GL_RGBA).pixels, expected);
}

// A decoded JPEG of odd width has rows padded to 4 bytes; one flat, non-grey
// colour shows any byte shift between rows as swapped channels.
TEST_F(TextureLoaderTest, JpegIsOpaqueRgbAtOddWidths) {
  for (int width : {5, 7}) {
    for (const char* name : {"bg.jpg", "bg.JPEG"}) {
      SCOPED_TRACE(std::string(name) + " width " + std::to_string(width));
      Bytes rgb;
      for (int i = 0; i < width * 4; ++i) rgb.insert(rgb.end(), {200, 40, 90});
      ASSERT_TRUE(picturefixtures::writeJpeg(dir.file(name), width, 4, rgb));
      Sprite slot = load(dir.file(name), true);
      EXPECT_EQ(slot.width, width);
      EXPECT_EQ(slot.height, 4);
      EXPECT_FALSE(slot.blend);
      Level0 level = readTexture(slot.texture, GL_RGB);
      EXPECT_EQ(level.internalFormat, GL_RGB8);
      ASSERT_EQ(level.pixels.size(), rgb.size());
      for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(level.pixels[i], rgb[i], 4) << i;
      expectNearestFilters(slot.texture);
    }
  }
}

// No dot, no extension: SDL_image finds the format itself and the upload is RGB.
TEST_F(TextureLoaderTest, PathWithoutDotIsDecodedAsRgb) {
  const Bytes rgba = gradient(3, 2, 4);
  const std::string path = dir.file("picture");
  ASSERT_EQ(pathTools.extensionOf(path), "");
  ASSERT_TRUE(picturefixtures::writePng(path, 3, 2, 4, rgba));
  Sprite slot = load(path, true);
  EXPECT_FALSE(slot.blend);
  Level0 level = readTexture(slot.texture, GL_RGB);
  EXPECT_EQ(level.internalFormat, GL_RGB8);
  Bytes rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
  EXPECT_EQ(level.pixels, rgb);
}

// A picture decoded ahead uploads what loadTexture would have read itself, and
// is used once: the same path loads again afterwards, from the file.
TEST_F(TextureLoaderTest, PicturesDecodedAheadLoadAsTheFilesDo) {
  const Bytes rgba = gradient(5, 3, 4);
  const std::string png = dir.file("ahead.png");
  const std::string jpeg = dir.file("ahead.jpg");
  ASSERT_TRUE(picturefixtures::writePng(png, 5, 3, 4, rgba));
  Bytes flat;
  for (int i = 0; i < 5 * 3; ++i) flat.insert(flat.end(), {200, 40, 90});
  ASSERT_TRUE(picturefixtures::writeJpeg(jpeg, 5, 3, flat));
  const std::pair<std::string, GLenum> pictures[] = {{png, GL_RGBA}, {jpeg, GL_RGB}};
  std::vector<Level0> fromFile;
  for (const auto& picture : pictures) {
    fromFile.push_back(readTexture(load(picture.first, true).texture, picture.second));
  }
  const PicturePreloader preloader({png, jpeg, dir.file("missing.png")});
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(pictures[i].first + " round " + std::to_string(round));
      Sprite slot = load(pictures[i].first, true);
      EXPECT_EQ(slot.width, 5);
      EXPECT_EQ(slot.height, 3);
      EXPECT_EQ(slot.blend, pictures[i].second == GL_RGBA);
      Level0 level = readTexture(slot.texture, pictures[i].second);
      EXPECT_EQ(level.internalFormat, fromFile[i].internalFormat);
      EXPECT_EQ(level.pixels, fromFile[i].pixels);
    }
  }
}

// A 24-bit TGA of rgb (top row first): the rows stored from the bottom (origin
// bit clear) or from the top (origin bit set), as the file says; run-length coded,
// each row one raw packet (width at most 128), when runLength.
std::string tgaFile(int width, int height, const Bytes& rgb, bool topFirst,
                    bool runLength = false) {
  std::string file(18, '\0');
  file[2] = runLength ? 10 : 2;  // true colour, run-length coded or not
  file[12] = static_cast<char>(width), file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height), file[15] = static_cast<char>(height >> 8);
  file[16] = 24;
  file[17] = topFirst ? 0x20 : 0;
  for (int row = 0; row < height; ++row) {
    const int y = topFirst ? row : height - 1 - row;
    if (runLength) file += static_cast<char>(width - 1);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgb[3 * (y * width + x)];
      file += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
  }
  return file;
}

// Every picture SDL_image decodes reaches the texture with the file's top row
// first: TGA stored either way (and run-length coded), GIF, PNG without alpha,
// paletted and 16-bit PNG; the last ones made by convert from a PPM. convert's
// TGA is asked for its top-left origin: by default it marks its rows as stored
// bottom first while it stores the top row first.
TEST_F(TextureLoaderTest, PicturesDecodedBySdlImageKeepTheirTopRowFirst) {
  const int width = 5, height = 4;
  Bytes rgb;  // a few colours, none alike in neighbouring rows
  for (int i = 0; i < width * height; ++i) {
    const unsigned char level = static_cast<unsigned char>(40 * (i / width) + 20 * (i % 3));
    rgb.insert(rgb.end(), {level, static_cast<unsigned char>(255 - level), 90});
  }
  auto expectTopRowFirst = [&](const std::string& name) {
    SCOPED_TRACE(name);
    const bool png = name.find(".png") != std::string::npos;
    Sprite slot = load(dir.file(name), false);
    EXPECT_EQ(slot.width, width);
    EXPECT_EQ(slot.height, height);
    EXPECT_EQ(readTexture(slot.texture, png ? GL_RGBA : GL_RGB).pixels,
              png ? withAlpha(rgb, Bytes(width * height, 255)) : rgb);
  };
  testsupport::writeFile(dir.file("bottom.tga"), tgaFile(width, height, rgb, false));
  testsupport::writeFile(dir.file("top.tga"), tgaFile(width, height, rgb, true));
  testsupport::writeFile(dir.file("bottom-rle.tga"), tgaFile(width, height, rgb, false, true));
  expectTopRowFirst("bottom.tga");
  expectTopRowFirst("top.tga");
  expectTopRowFirst("bottom-rle.tga");
  if (!picturefixtures::haveConvert()) {
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  testsupport::writeFile(dir.file("source.ppm"),
                         "P6\n5 4\n255\n" + std::string(rgb.begin(), rgb.end()));
  const std::string source = "'" + dir.file("source.ppm") + "' ";
  const std::pair<const char*, const char*> made[] = {
      {"-orient TopLeft -compress RLE", "rle.tga"},
      {"", "picture.gif"},
      {"-type TrueColor", "PNG24:rgb.png"},
      {"", "PNG8:palette.png"},
      {"-depth 16", "PNG48:deep.png"},
  };
  for (const auto& m : made) {
    const std::string output = m.second;
    const size_t colon = output.find(':');
    const std::string prefix = colon == std::string::npos ? "" : output.substr(0, colon + 1);
    const std::string name = output.substr(colon + 1);
    ASSERT_TRUE(picturefixtures::runConvert(source + m.first + " " + prefix + "'" + dir.file(name) + "'")) << output;
    ASSERT_TRUE(testsupport::fileIsThere(dir.file(name))) << output;
    expectTopRowFirst(name);
  }
}

TEST_F(TextureLoaderTest, UploadLeavesThePixelStoreAsItWas) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  Sprite slot = load(bmp("odd.bmp", 3, 3, gradient(3, 3, 3)), false);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(readTexture(slot.texture, GL_RGB).pixels, gradient(3, 3, 3));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(TextureLoaderTest, LargestBmpSideFollowsTheContext) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  EXPECT_EQ(largestBmpSide(), largest);
}

}  // namespace
