// Font loading: texture sizes and contents of the glyphs, the Windows-1252
// lookup, the character set and table defaults, the FreeType failures, the
// refusal of sizes that outgrow a texture, and releasing a font.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/text/text_gl_helpers.h"
#include "text/font.h"
#include "text/font_testing.h"
#include "text/text_drawing.h"

namespace {

using texttest::dejaVu60;
using texttest::readTexture;
using texttest::ReferenceGlyph;
using texttest::referenceGlyph;
using texttest::TextureImage;

// One glyph bitmap size with the texture size it needs; s and t are the fractions of the texture's
// width and height that the bitmap covers.
struct LayoutCase {
  int width;
  int rows;
  int textureWidth;
  int textureHeight;
  double s;
  double t;
};

TEST(GlyphTextureLayout, RoundsEachSideUpToAPowerOfTwo) {
  // For 5 x 17 the sides round up to 8 and 32, giving s = 5/8 = 0.625 and t = 17/32 = 0.53125. A
  // side that is already a power of two stays as it is, and a side of 0 becomes 1 with a fraction
  // of 0, so an empty glyph still has a valid texture.
  const LayoutCase cases[] = {
      {5, 17, 8, 32, 0.625, 0.53125},
      {0, 0, 1, 1, 0, 0},
      {1, 1, 1, 1, 1, 1},
      {2, 3, 2, 4, 1, 0.75},
      {64, 65, 64, 128, 1, 65.0 / 128},
  };
  for (const LayoutCase& c : cases) {
    GlyphTextureLayout layout = glyphTextureLayout(c.width, c.rows);
    EXPECT_EQ(layout.width, c.textureWidth) << c.width << "x" << c.rows;
    EXPECT_EQ(layout.height, c.textureHeight) << c.width << "x" << c.rows;
    EXPECT_DOUBLE_EQ(layout.s, c.s) << c.width << "x" << c.rows;
    EXPECT_DOUBLE_EQ(layout.t, c.t) << c.width << "x" << c.rows;
  }
}

// Coverage of texel (i, j) of an RGBA read-back; colour and alpha must agree.
int coverage(const TextureImage& image, int i, int j) {
  // Texels are four bytes each, row after row: in an image 8 wide, texel (2, 1) starts at byte 4 *
  // (1 * 8 + 2) = 40.
  const unsigned char* texel = &image.rgba[4 * (j * image.width + i)];
  // Red, green and blue all carry the coverage, as alpha does.
  EXPECT_EQ(texel[0], texel[3]) << "texel " << i << "," << j;
  EXPECT_EQ(texel[1], texel[3]) << "texel " << i << "," << j;
  EXPECT_EQ(texel[2], texel[3]) << "texel " << i << "," << j;
  return texel[3];
}

// Flattens the image row by row from j = 0, the order in which the upload cases list their texels.
std::vector<int> allCoverage(const TextureImage& image) {
  std::vector<int> values;
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < image.width; ++i) values.push_back(coverage(image, i, j));
  }
  return values;
}

// A bitmap to upload and the full texture expected from it, padding included, so texels holds
// textureWidth * textureHeight values.
struct UploadCase {
  const char* name;
  FT_Bitmap bitmap;
  int textureWidth;
  int textureHeight;
  std::vector<int> texels;  // top row first
};

// Fills in only the fields set here and leaves the rest zero. The buffer is not copied, so it must
// outlive the bitmap. It points to the first byte in memory even when pitch is negative.
FT_Bitmap bitmapOf(unsigned rows, unsigned width, int pitch, unsigned char* buffer,
                   unsigned char mode) {
  FT_Bitmap bitmap{};
  bitmap.rows = rows;
  bitmap.width = width;
  bitmap.pitch = pitch;
  bitmap.buffer = buffer;
  bitmap.num_grays = 256;
  bitmap.pixel_mode = mode;
  return bitmap;
}

TEST(UploadGlyphTexture, HonoursPitchAndPixelModeAndPadsWithZero) {
  testsupport::ensureGlContext();
  // Rows padded to 4 bytes: the padding byte 99 must never show.
  unsigned char padded[] = {10, 20, 30, 99, 40, 50, 60, 99};
  // Bottom-up rows (negative pitch): memory holds the bottom row first.
  unsigned char bottomUp[] = {3, 4, 1, 2};
  // One bit a pixel, most significant bit first: pixels 0, 2 and 9 are set.
  unsigned char mono[] = {0xA0, 0x40};
  // One texel wide: texture rows of 2 bytes must not be read 4 bytes apart.
  unsigned char thin[] = {7, 8, 9};
  // In the monochrome case, 0xA0 is 10100000 and sets pixels 0 and 2, and 0x40 is 01000000 and
  // sets pixel 8 + 1 = 9. Set bits must come out as 255, and the width of 10 is padded to 16.
  const UploadCase cases[] = {
      {"padded rows",
       bitmapOf(2, 3, 4, padded, FT_PIXEL_MODE_GRAY),
       4,
       2,
       {10, 20, 30, 0, 40, 50, 60, 0}},
      {"bottom-up rows", bitmapOf(2, 2, -2, bottomUp, FT_PIXEL_MODE_GRAY), 2, 2, {1, 2, 3, 4}},
      {"monochrome",
       bitmapOf(1, 10, 2, mono, FT_PIXEL_MODE_MONO),
       16,
       1,
       {255, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0}},
      {"one texel wide", bitmapOf(3, 1, 1, thin, FT_PIXEL_MODE_GRAY), 1, 4, {7, 8, 9, 0}},
      {"empty", bitmapOf(0, 0, 0, nullptr, FT_PIXEL_MODE_GRAY), 1, 1, {0}},
  };
  // A value other than OpenGL's default of 4, so the check after the loop can tell a restored
  // alignment from one merely reset to the default.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  for (const UploadCase& c : cases) {
    GLuint texture;
    glGenTextures(1, &texture);
    GlyphTextureLayout layout = uploadGlyphTexture(texture, c.bitmap);
    TextureImage image = readTexture(texture);
    EXPECT_EQ(layout.width, c.textureWidth) << c.name;
    EXPECT_EQ(image.width, c.textureWidth) << c.name;
    EXPECT_EQ(image.height, c.textureHeight) << c.name;
    EXPECT_EQ(allCoverage(image), c.texels) << c.name;
  }
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 8) << "the caller's unpack alignment is kept";
  // Puts the default back for the tests that run later in the same context.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST(FontGlyphs, TextureHoldsTheRenderedGlyphTopLeftWithLinearFilters) {
  const Font& font = dejaVu60();
  ReferenceGlyph reference = referenceGlyph(font.face, 'A');
  ASSERT_GT(reference.width, 1);
  // Glyphs are made on demand, so the texture has no image to read until this call.
  makeGlyphs(font, "A");
  TextureImage image = readTexture(font.textures[int{'A'}]);
  GlyphTextureLayout expected = glyphTextureLayout(reference.width, reference.rows);
  EXPECT_EQ(image.width, expected.width);
  EXPECT_EQ(image.height, expected.height);
  EXPECT_GT(image.width, reference.width) << "this glyph's texture should be padded";

  // Nothing here binds a texture, so these queries read the one currently bound and depend on
  // readTexture leaving the glyph's texture bound.
  GLint format = 0, magnification = 0, minification = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
  EXPECT_EQ(format, GL_RGBA);
  EXPECT_EQ(magnification, GL_LINEAR);
  EXPECT_EQ(minification, GL_LINEAR);

  int mismatches = 0;
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < image.width; ++i) {
      bool inside = i < reference.width && j < reference.rows;
      // Texels past the reference bitmap, to its right or below it, are padding and must be zero.
      // The reference has no padding, so its rows are reference.width apart.
      int want = inside ? reference.coverage[j * reference.width + i] : 0;
      if (coverage(image, i, j) != want) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(font.advance[int{'A'}], static_cast<float>(reference.advance));
}

// A space has an advance but no pixels: its empty bitmap takes the 0 x 0 path of the layout and
// ends as a single transparent texel.
TEST(FontGlyphs, SpaceHasAOneTexelTextureAndStillAdvances) {
  const Font& font = dejaVu60();
  makeGlyphs(font, " ");
  TextureImage image = readTexture(font.textures[int{' '}]);
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(coverage(image, 0, 0), 0);
  EXPECT_GT(font.advance[int{' '}], 0);
  EXPECT_EQ(font.advance[int{' '}], static_cast<float>(referenceGlyph(font.face, ' ').advance));
}

TEST(FontGlyphs, CodesUpToLineFeedAndCode255HaveNoAdvance) {
  const Font& font = dejaVu60();
  for (int code = 0; code <= 10; ++code) EXPECT_EQ(font.advance[code], 0) << code;
  EXPECT_EQ(font.advance[255], 0);
  EXPECT_GT(font.advance[11], 0) << "code 11 has no character but still gets FreeType's glyph 0";
}

// The two encodings differ only within 0x80 to 0x9F. The cases take in both ends of that range,
// their neighbours 0x7F and 0xA0, and the five bytes with no assigned character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D), which map to themselves.
TEST(Windows1252, BytesMapToTheirUnicodeCharacters) {
  const std::pair<unsigned char, FT_ULong> cases[] = {
      {0x00, 0x00},   {0x41, 0x41},   {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0x81},   {0x82, 0x201A},
      {0x8C, 0x0152}, {0x8D, 0x8D},   {0x8F, 0x8F}, {0x90, 0x90},   {0x92, 0x2019}, {0x99, 0x2122},
      {0x9D, 0x9D},   {0x9F, 0x0178}, {0xA0, 0xA0}, {0xE9, 0xE9},   {0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows1252ToUnicode(c.first), c.second) << std::hex << int(c.first);
  }
}

// Each byte's texture and advance are those of its own character, so the
// euro, quotes and accented letters are drawn rather than FreeType's glyph 0.
TEST(Windows1252, FontBytesDrawTheGlyphsOfTheirCharacters) {
  const Font& font = dejaVu60();
  const std::pair<unsigned char, FT_ULong> cases[] = {
      {0x80, 0x20AC}, {0x8A, 0x0160}, {0x92, 0x2019}, {0x93, 0x201C},
      {0x9F, 0x0178}, {0xE9, 0x00E9}, {0xB5, 0x00B5}, {0xFE, 0x00FE},
  };
  // The font has no character 0x81, so FreeType's fallback glyph is rendered. Comparing against it
  // below proves that each reference is a real character and not the same fallback on both sides.
  ReferenceGlyph missing = referenceGlyph(font.face, 0x81);  // glyph 0
  for (const auto& c : cases) {
    ASSERT_NE(FT_Get_Char_Index(font.face, c.second), 0u) << std::hex << c.second;
    ReferenceGlyph reference = referenceGlyph(font.face, c.second);
    makeGlyphs(font, std::string(1, static_cast<char>(c.first)));
    TextureImage image = readTexture(font.textures[c.first]);
    // Only the area of the reference bitmap is gathered, so the vectors match in size and order
    // without the texture's padding.
    std::vector<int> top;
    for (int j = 0; j < reference.rows; ++j) {
      for (int i = 0; i < reference.width; ++i) top.push_back(coverage(image, i, j));
    }
    std::vector<int> want(reference.coverage.begin(), reference.coverage.end());
    EXPECT_EQ(top, want) << std::hex << int(c.first);
    EXPECT_EQ(font.advance[c.first], static_cast<float>(reference.advance)) << int(c.first);
    EXPECT_NE(reference.coverage, missing.coverage) << std::hex << int(c.first);
  }
}

// Compiles a visible 50 x 50 quad into a list allocated after the font's own. If printing byte
// 0xFF ran that list, its vertices would turn up in the feedback.
TEST(FontGlyphs, Code255DrawsNothingEvenWhenTheNextListIsInUse) {
  const Font& font = dejaVu60();
  GLuint other = glGenLists(1);
  glNewList(other, GL_COMPILE);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(50, 0);
  glVertex2f(50, 50);
  glVertex2f(0, 50);
  glEnd();
  glEndList();
  auto vertices = texttest::feedbackVertices([&] { printText(font, 100, 100, "\xFF", 1); });
  EXPECT_TRUE(vertices.empty());
}

TEST(DefaultCharset, HoldsThe106BytesInOrder) {
  // The expected string is 23 signs, 26 + 26 letters, 10 digits and the 21 codes of the tail, 106
  // in all. Order matters as well as content, since whole strings are compared.
  std::string expected = "!?#$%&'()*+,-./:;<=>[]@";
  for (char c = 'A'; c <= 'Z'; ++c) expected += c;
  for (char c = 'a'; c <= 'z'; ++c) expected += c;
  for (char c = '0'; c <= '9'; ++c) expected += c;
  const int tail[] = {0xE9, 0xE8, 0xEE, 0xEA, 0xF4, 0xFB, 0xE2, 0xE0, 0xEF, 0xF9, 0xE7,
                      '|',  '{',  '}',  0xB2, 0xA3, '_',  0xA7, 0xB5, '"',  '\\'};
  for (int code : tail) {
    // Codes above 0x7F become single Windows-1252 bytes here, not UTF-8 sequences.
    expected += static_cast<char>(code);
  }
  ASSERT_EQ(expected.size(), 106u);
  EXPECT_EQ(std::string(defaultCharset), expected);
  EXPECT_EQ(kDefaultCharsetLength, 106);
  EXPECT_EQ(defaultCharset[106], '\0');
}

// Relies on no other test in this program creating entry 9, since the table is shared by the whole
// process.
TEST(FontTable, AnEntryNeverCreatedHasTheDefaults) {
  const Font& entry = fontTable[9];
  EXPECT_EQ(entry.charset, std::string(defaultCharset, 106));
  EXPECT_FLOAT_EQ(entry.lineSpacing, 1.3f);
  EXPECT_EQ(entry.size, 0);
  EXPECT_EQ(entry.textures, nullptr);
  EXPECT_EQ(entry.listBase, 0u);
  EXPECT_EQ(entry.library, nullptr);
  EXPECT_EQ(entry.face, nullptr);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(entry.advance[code], 0) << code;
}

// A copy of a real font whose glyph outlines are overwritten with 0xFF bytes:
// the face opens, but no outline glyph loads.
std::string fontWithBrokenOutlines(const testsupport::TempDir& dir) {
  std::string bytes = testsupport::readFile(texttest::kDejaVuSans);
  // Goes through unsigned char so that bytes from 0x80 up are not sign-extended where char is
  // signed.
  auto byte = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(bytes[at])); };
  auto u16 = [&](size_t at) { return byte(at) << 8 | byte(at + 1); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  // A TrueType file has its table count at byte 4 and 16-byte records from byte 12, each holding a
  // tag, a checksum, an offset at +8 and a length at +12, all big-endian.
  size_t tables = u16(4);
  for (size_t t = 0; t < tables; ++t) {
    size_t record = 12 + 16 * t;
    if (bytes.compare(record, 4, "glyf") == 0) {
      // The replacement has the same length as the table, so the file size and the offsets of the
      // other tables stay valid. That is why the face still opens.
      bytes.replace(u32(record + 8), u32(record + 12), u32(record + 12), '\xFF');
    }
  }
  std::string path = dir.file("broken.ttf");
  testsupport::writeFile(path, bytes);
  return path;
}

TEST(CreateFont, FreeTypeFailuresThrowTheirFixedMessages) {
  testsupport::ensureGlContext();
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("notes.ttf"), "not a font at all");
  const std::string newFaceFailed =
      "FT_New_Face failed (there is probably a problem with your font file)";
  // The first two files fail when the face is opened, the third only when a glyph is loaded.
  // Creation loads glyphs to measure their advances, so that failure appears here and not at the
  // first drawing.
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("missing.ttf"), newFaceFailed},
      {dir.file("notes.ttf"), newFaceFailed},
      {fontWithBrokenOutlines(dir), "FT_Load_Glyph failed"},
  };
  for (const auto& c : cases) {
    Font font;
    try {
      createFont(font, c.first, 60);
      // Records a failure without leaving the loop, so the remaining files are still tried.
      ADD_FAILURE() << c.first << " did not throw";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), c.second) << c.first;
    }
  }
}

TEST(CreateFont, RecordsSizeAndKeepsTheTableDefaults) {
  const Font& font = dejaVu60();
  EXPECT_EQ(font.size, 60);
  EXPECT_NE(font.library, nullptr);
  EXPECT_NE(font.face, nullptr);
  EXPECT_NE(font.listBase, 0u);
  EXPECT_FLOAT_EQ(font.lineSpacing, 1.3f);
  EXPECT_EQ(font.charset, std::string(defaultCharset, 106));
  // A point is 1/72 inch, so 60 * 96 / 72 = 80 pixels.
  EXPECT_EQ(font.face->size->metrics.x_ppem, 80) << "size 60 at 96 dpi is an 80-pixel em";
}

// Creation measures every advance and renders nothing: a glyph's texture and list
// stay empty until the glyph is drawn, and drawing makes only the glyphs drawn.
TEST(CreateFont, MakesEachGlyphWhenItIsFirstDrawn) {
  testsupport::ensureGlContext();
  Font font;
  createFont(font, texttest::kDejaVuSans, 30);
  for (int code = 11; code < kGlyphTextureCount; ++code) {
    ASSERT_FALSE(font.glyphMade[code]) << code;
    ASSERT_FALSE(glIsTexture(font.textures[code])) << "nothing uploaded for code " << code;
  }
  EXPECT_GT(font.advance[int{'W'}], font.advance[int{'i'}]) << "advances are there at once";
  // The list number is already reserved but its glyph is not made, so calling it adds no vertices.
  EXPECT_TRUE(texttest::feedbackVertices([&] { glCallList(font.listBase + 'A'); }).empty());

  glColor3f(1, 1, 1);
  const std::vector<texttest::Point> drawn =
      texttest::feedbackVertices([&] { printText(font, 10, 10, "AVA", 1); });
  EXPECT_EQ(drawn.size(), 3u * 6u) << "three quads, as two triangles each";
  for (int code = 11; code < kGlyphTextureCount; ++code) {
    // After printing "AVA" exactly two codes may be marked as made; the repeated A needs no second
    // glyph.
    EXPECT_EQ(font.glyphMade[code], code == 'A' || code == 'V') << code;
  }
  EXPECT_GT(readTexture(font.textures[int{'V'}]).width, 1);
  // Printing again uses the glyphs already made and must give the same vertices, so making a glyph
  // while drawing must not disturb the pen position.
  const std::vector<texttest::Point> again =
      texttest::feedbackVertices([&] { printText(font, 10, 10, "AVA", 1); });
  ASSERT_EQ(again.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(again[i].x, drawn[i].x);
    EXPECT_EQ(again[i].y, drawn[i].y);
  }
  releaseFont(font);
}

// Text printed into a display list being compiled makes no glyph there (that would
// nest list compilations and end the caller's list early): the caller's list
// compiles whole, and runs the glyphs once they are made.
TEST(CreateFont, TextCompiledIntoAListLeavesTheListWholeAndDrawsGlyphsMadeLater) {
  testsupport::ensureGlContext();
  Font font;
  createFont(font, texttest::kDejaVuSans, 30);
  // Empties any errors left by earlier tests, so the check after glEndList sees only what this
  // test raised.
  while (glGetError() != GL_NO_ERROR) {
  }
  glColor3f(1, 1, 1);
  const GLuint outer = glGenLists(1);
  glNewList(outer, GL_COMPILE);
  printText(font, 10, 10, "AV", 1);
  // GL_LIST_INDEX is the name of the list being compiled, or 0 when none is open. Had printing
  // opened or closed a list of its own, it would no longer equal outer.
  GLint compiling = 0;
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  EXPECT_EQ(static_cast<GLuint>(compiling), outer) << "the caller's list is still open";
  glEndList();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(font.glyphMade[int{'A'}]);
  EXPECT_FALSE(font.glyphMade[int{'V'}]);

  // A compiled list stores calls to other lists by name, and those are looked up when it runs.
  // Making the glyphs now therefore lets the older outer list draw them.
  makeGlyphs(font, "AV");
  const std::vector<texttest::Point> direct =
      texttest::feedbackVertices([&] { printText(font, 10, 10, "AV", 1); });
  const std::vector<texttest::Point> replayed =
      texttest::feedbackVertices([&] { glCallList(outer); });
  ASSERT_EQ(direct.size(), 2u * 6u);
  // Stops the test on a size mismatch, since the loop below indexes both vectors with one counter.
  ASSERT_EQ(replayed.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(replayed[i].x, direct[i].x);
    EXPECT_EQ(replayed[i].y, direct[i].y);
  }
  glDeleteLists(outer, 1);
  releaseFont(font);
}

// A font size in points, the largest texture side in pixels (0 when unknown), and whether the size
// should be accepted.
struct FitCase {
  int size;
  int largestTextureSide;
  bool fits;
};

// createFont measures the advances and leaves each glyph to be made when it is
// first drawn; every code printed must then come out as createGlyphLists builds
// it at once: advance, texture and quad.
TEST(CreateFont, BuildsEveryGlyphAsCreateGlyphListsDoes) {
  testsupport::ensureGlContext();
  Font together;
  createFont(together, texttest::kDejaVuSans, 30);
  std::string everyCode;
  // Code 0 is not printed, yet the comparison below starts at 0 and so covers it as well.
  for (int code = 1; code < 256; ++code) everyCode += static_cast<char>(code);
  printText(together, 0, 0, everyCode, 1);
  Font alone;
  // Opens the font by hand, without createFont, so that createGlyphLists builds all its glyphs at
  // once.
  ASSERT_EQ(FT_Init_FreeType(&alone.library), 0);
  ASSERT_EQ(FT_New_Face(alone.library, texttest::kDejaVuSans, 0, &alone.face), 0);
  // FreeType takes sizes in 26.6 fixed point, so 30 points is 30 * 64 = 1920; 96 is the resolution
  // in dots per inch for both axes.
  FT_Set_Char_Size(alone.face, 30 * 64, 30 * 64, 96, 96);
  alone.size = 30;
  createGlyphLists(alone);
  int differing = 0;
  for (int code = 0; code < kGlyphTextureCount; ++code) {
    TextureImage a = readTexture(together.textures[code]);
    TextureImage b = readTexture(alone.textures[code]);
    // Captures the vertices of one glyph list. The matrix is saved around the call so that any
    // movement the list makes does not shift the next glyph's capture.
    auto quad = [](const Font& font, int c) {
      return texttest::feedbackVertices([&] {
        glPushMatrix();
        glCallList(font.listBase + c);
        glPopMatrix();
      });
    };
    std::vector<texttest::Point> quadA = quad(together, code), quadB = quad(alone, code);
    // Matching vertex counts are part of this condition because the loop after it reads quadB with
    // quadA's index.
    bool same = together.advance[code] == alone.advance[code] && a.width == b.width &&
                a.height == b.height && a.rgba == b.rgba && quadA.size() == quadB.size();
    for (size_t i = 0; same && i < quadA.size(); ++i) {
      same = quadA[i].x == quadB[i].x && quadA[i].y == quadB[i].y;
    }
    if (!same) ADD_FAILURE() << "code " << code << " differs";
    differing += same ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
  releaseFont(together);
  releaseFont(alone);
}

// The em in pixels is size * 96 / 72 and must not exceed the texture side: 48 points give 64,
// which fits a side of 64, while 49 give about 65.3. The size times 64 must also fit a signed
// 32-bit integer: 33554431 * 64 = 2147483584 does, and 33554432 * 64 = 2^31 does not.
TEST(FontSizeFits, BoundsTheEmByTheTextureSideAndTheSizeByFixedPoint) {
  const FitCase cases[] = {
      {60, 16384, true},      // an 80-pixel em
      {12288, 16384, true},   // em exactly 16384 pixels
      {12289, 16384, false},  // em 16386 pixels
      {48, 64, true},         // the smallest side OpenGL allows
      {49, 64, false},        //
      {33554431, 0, true},    // no side known: only the 26.6 bound
      {33554432, 0, false},   // size * 64 would overflow
      {INT_MAX, 1 << 30, false},
      {1, 2, true},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fontSizeFits(c.size, c.largestTextureSide), c.fits)
        << c.size << " points, side " << c.largestTextureSide;
  }
}

// A refused size opens nothing: the font stays a fresh entry. The alarm ends
// the test program should a size be taken and its glyphs built at length.
TEST(CreateFont, RefusesSizesWhoseGlyphsCannotBecomeTextures) {
  testsupport::ensureGlContext();
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  ASSERT_GE(side, 64);
  // Inverts the em formula: for a side of 16384 this is 12288, so one point more is the smallest
  // size to be refused for its texture.
  const int largestFitting = side * 72 / 96;
  // The first three sizes overflow the fixed-point limit whatever the driver's texture side is;
  // the last two depend on that side.
  const int sizes[] = {33554432, INT_MAX, 40000000, largestFitting + 1, side};
  alarm(120);
  for (int size : sizes) {
    Font font;
    try {
      createFont(font, texttest::kDejaVuSans, size);
      ADD_FAILURE() << size << " did not throw";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), kFontSizeTooLarge) << size;
    }
    EXPECT_EQ(font.size, 0) << size;
    EXPECT_EQ(font.library, nullptr) << size;
    EXPECT_EQ(font.textures, nullptr) << size;
    EXPECT_EQ(font.listBase, 0u) << size;
  }
  // Cancels the pending alarm, which would otherwise end the program during a later test.
  alarm(0);
}

// Takes the texture names and list base as they were before the release, because the font no
// longer holds them afterwards. It also requires that no OpenGL error is pending.
void expectReleased(const Font& font, const std::vector<GLuint>& textures, GLuint listBase) {
  for (size_t code = 0; code < textures.size(); ++code)
    EXPECT_FALSE(glIsTexture(textures[code])) << "texture of code " << code;
  // A base of 0 means no lists were ever allocated, so there are none to check.
  for (int code = 0; listBase != 0 && code < kGlyphListCount; ++code)
    EXPECT_FALSE(glIsList(listBase + code)) << "list of code " << code;
  EXPECT_EQ(font.size, 0);
  EXPECT_EQ(font.textures, nullptr);
  EXPECT_EQ(font.listBase, 0u);
  EXPECT_EQ(font.face, nullptr);
  EXPECT_EQ(font.library, nullptr);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(font.advance[code], 0) << code;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

std::vector<GLuint> textureNames(const Font& font) {
  // Creation can stop before the texture array exists; an empty vector then leaves expectReleased
  // no textures to check.
  if (font.textures == nullptr) return {};
  return std::vector<GLuint>(font.textures, font.textures + kGlyphTextureCount);
}

TEST(ReleaseFont, GivesBackEveryTextureAndListAndTheFontCanBeMadeAgain) {
  testsupport::ensureGlContext();
  Font font;
  // Set before creation to show that neither createFont nor releaseFont resets the caller's line
  // spacing.
  font.lineSpacing = 1.5f;
  createFont(font, texttest::kDejaVuSans, 20);
  // glIsTexture and glIsList are true only for objects that have really been created, so every
  // glyph is made first to give the release something to remove.
  makeAllGlyphs(font);
  std::vector<GLuint> textures = textureNames(font);
  GLuint listBase = font.listBase;
  ASSERT_TRUE(glIsTexture(textures['A']));
  ASSERT_TRUE(glIsList(listBase + 'A'));
  ASSERT_TRUE(glIsList(listBase + 255));

  releaseFont(font);
  expectReleased(font, textures, listBase);
  EXPECT_FLOAT_EQ(font.lineSpacing, 1.5f);
  EXPECT_EQ(font.charset, std::string(defaultCharset, kDefaultCharsetLength));

  // Uses the same Font object again, so anything left over from the first life would show in the
  // second round of checks.
  createFont(font, texttest::kDejaVuSans, 20);
  EXPECT_EQ(font.size, 20);
  EXPECT_GT(font.advance['A'], 0);
  makeGlyphs(font, "A");
  EXPECT_TRUE(glIsTexture(font.textures['A']));
  EXPECT_TRUE(glIsList(font.listBase + 'A'));
  std::vector<GLuint> again = textureNames(font);
  GLuint againBase = font.listBase;
  releaseFont(font);
  expectReleased(font, again, againBase);
}

// Fonts whose creation stopped part way (no face, or some glyphs built) and a
// font never created release cleanly too.
TEST(ReleaseFont, ReleasesPartlyBuiltAndNeverCreatedFonts) {
  testsupport::ensureGlContext();
  testsupport::TempDir dir;
  // The missing file stops creation with the library open but no face; the broken one gets as far
  // as an open face and then fails on a glyph.
  const std::string paths[] = {dir.file("missing.ttf"), fontWithBrokenOutlines(dir)};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Font font;
    EXPECT_THROW(createFont(font, path, 20), std::runtime_error);
    // A failed creation leaves its library open in the font, so the caller must still release it.
    EXPECT_NE(font.library, nullptr);
    std::vector<GLuint> textures = textureNames(font);
    GLuint listBase = font.listBase;
    releaseFont(font);
    expectReleased(font, textures, listBase);
  }
  Font never;
  releaseFont(never);
  expectReleased(never, {}, 0);
  releaseFont(never);  // twice is harmless
  expectReleased(never, {}, 0);
}

}  // namespace
