// Sheet text in a real GL context: the quads of three-dimensional and overlay
// text read back through feedback mode (positions, texture coordinates,
// colours), measuring, styles, the state put back afterwards, and the pixels a
// glyph lights. The sheet is a small hand-made one (N.txt + N.bmp) loaded by
// the toolkit's own loader from a temporary folder.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "gfx/sprite_sheet.h"
#include "scene3d/sheet_text.h"
#include "tests/scene3d/sheettext_feedback.h"
#include "tests/support/test_support.h"
#include "tools/bmp_writer.h"

namespace {

using sheettexttest::FeedbackQuad;
using sheettexttest::feedbackQuads;

// Atlas of 64 x 40 pixels, one row of cells: yUp 4, baseline 20, yDown 26.
// 'A' spans columns 2 to 11 (advance 11.5): white in rows 4 to 14, black below.
// 'B' spans columns 14 to 29 (advance 18): white throughout. Everything else is black.
const int kAtlasWidth = 64;
const int kAtlasHeight = 40;
const int kYUp = 4, kYAlign = 20, kYDown = 26;
const int kALeft = 2, kARight = 12, kBLeft = 14, kBRight = 30;
const float kAAdvance = 11.5f, kBAdvance = 18;

std::string description() {
  std::string banner = "%%%%%%%%% LIGNE 1 %%%%%%%%\r\n";
  return banner + banner + banner + "\r\nyup    =4\r\nyalign =20\r\nydown  =26\r\n\r\n" +
         "A 2 12 11.5\r\nB 14 30 18\r\n";
}

std::vector<unsigned char> atlasPixels() {
  std::vector<unsigned char> rgb(kAtlasWidth * kAtlasHeight * 3, 0);
  auto paint = [&](int left, int right, int top, int bottom) {
    for (int row = top; row < bottom; ++row) {
      for (int column = left; column < right; ++column) {
        for (int c = 0; c < 3; ++c) rgb[(row * kAtlasWidth + column) * 3 + c] = 255;
      }
    }
  };
  paint(kALeft, kARight, kYUp, 15);
  paint(kBLeft, kBRight, kYUp, kYDown);
  return rgb;
}

class SheetTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::ensureGlContext();
    folder = std::make_unique<testsupport::TempDir>();
    std::string name = folder->file("letters");
    testsupport::writeFile(name + ".txt", description());
    std::vector<unsigned char> rgb = atlasPixels();
    bmpwriter::writeBmp(name + ".bmp", kAtlasWidth, kAtlasHeight, rgb.data());
    loadSpriteSheet(sheetTable[7], name);
  }
  static void TearDownTestSuite() { folder.reset(); }

  // Window pixels = scene units, depth z at window depth (1 - z / 100) / 2.
  void SetUp() override {
    sheet = sheetTable[7];
    windowWidth = 1024;
    windowHeight = 768;
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -100, 100);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glShadeModel(GL_FLAT);
    glColor4f(1, 1, 1, 1);
    textAlpha = 1;
  }

  static std::unique_ptr<testsupport::TempDir> folder;
  SpriteSheet sheet;  // a copy of the loaded sheet that a test may change
};

std::unique_ptr<testsupport::TempDir> SheetTextTest::folder;

// A vertex at window (x, y) textured from atlas column and row (rows from the top); feedback
// reports texture coordinates after the texture matrix, as fractions of the atlas.
void expectCorner(const sheettexttest::FeedbackVertex& v, float x, float y, int column, int row) {
  EXPECT_NEAR(v.x, x, 1e-3) << "at " << x << "," << y;
  EXPECT_NEAR(v.y, y, 1e-3) << "at " << x << "," << y;
  EXPECT_FLOAT_EQ(v.s, static_cast<float>(column) / kAtlasWidth) << "at " << x << "," << y;
  EXPECT_FLOAT_EQ(v.t, static_cast<float>(row) / kAtlasHeight) << "at " << x << "," << y;
}

// A cell's quad from left to right, bottom y0 to top, with the texture of its columns and rows.
void expectCellQuad(const FeedbackQuad& q, float left, float right, float y0, float top,
                    int texLeft, int texRight, int texTop, int texBottom) {
  expectCorner(q.v[0], left, y0, texLeft, texBottom);
  expectCorner(q.v[1], left, top, texLeft, texTop);
  expectCorner(q.v[2], right, top, texRight, texTop);
  expectCorner(q.v[3], right, y0, texRight, texBottom);
}

// Colour of window pixel (x, y) of the back buffer.
struct Rgb {
  int r, g, b;
};
Rgb pixelAt(int x, int y) {
  unsigned char rgb[3];
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(SheetTextTest, LoadedSheetHasTheHandMadeSizes) {
  EXPECT_EQ(sheet.atlasWidth, kAtlasWidth);
  EXPECT_EQ(sheet.maxCellWidth, 16);
  EXPECT_EQ(sheet.maxLineHeight, 22);
  EXPECT_FLOAT_EQ(sheet.cells['A'].advance, kAAdvance);
}

TEST_F(SheetTextTest, PixelSizeTextUsesAtlasSizesAndCellAdvances) {
  float advance = 0;
  auto quads = feedbackQuads([&] { advance = drawSheetText(sheet, 100, 200, 5, -1, -1, "AB", 0); });
  ASSERT_EQ(quads.size(), 2u);
  // Baseline row 20 of rows 4..26 lands on y = 200: 6 of the 22 rows hang below.
  expectCellQuad(quads[0], 100, 110, 194, 216, kALeft, kARight, kYUp, kYDown);
  expectCellQuad(quads[1], 100 + kAAdvance, 100 + kAAdvance + 16, 194, 216, kBLeft, kBRight, kYUp,
                 kYDown);
  EXPECT_FLOAT_EQ(advance, kAAdvance + kBAdvance);
  for (const FeedbackQuad& q : quads) {
    for (const auto& v : q.v) EXPECT_NEAR(v.z, (1 - 5 / 100.0) / 2, 1e-5);
  }
}

TEST_F(SheetTextTest, SizedTextScalesWidestCellAndTallestRow) {
  float advance = 0;
  auto quads = feedbackQuads([&] { advance = drawSheetText(sheet, 100, 300, 0, 32, 44, "AB", 0); });
  ASSERT_EQ(quads.size(), 2u);
  // A: 10 of 16 columns -> 20 wide; 22 of 22 rows -> 44 high, 6/22 of it below the baseline.
  expectCellQuad(quads[0], 100, 120, 288, 332, kALeft, kARight, kYUp, kYDown);
  float bLeft = 120 + 0.07f * 32;
  expectCellQuad(quads[1], bLeft, bLeft + 32, 288, 332, kBLeft, kBRight, kYUp, kYDown);
  EXPECT_NEAR(advance, 20 + 32 + 2 * 0.07f * 32, 1e-4);
  EXPECT_NEAR(measureSheetText(sheet, 32, "AB"), advance, 1e-4);
}

TEST_F(SheetTextTest, WidthMinusOneWithHeightKeepsPixelsAndSpacesByWidthLessSevenHundredths) {
  float advance = drawSheetText(sheet, 0, 100, 0, -1, 44, "AB", 0);
  EXPECT_NEAR(advance, (10 - 0.07f) + (16 - 0.07f), 1e-4);
}

// Spaces, absent cells and empty text, in both forms and in measuring.
TEST_F(SheetTextTest, SpacesAbsentCellsAndEmptyText) {
  struct Case {
    std::string text;
    size_t quads;
    float advance3D;  // charWidth 10, charHeight 20
    float advance2D;  // x = 0
  };
  const float a = 10 * 10.0f / 16 + 0.7f;
  const Case cases[] = {
      {"", 0, 0, 0},
      {"   ", 0, 9, 18},
      {"\x01\xFF", 0, 0, 0},
      {"A\x01", 1, a, 13},
      {"A A", 2, 2 * a + 3, 13 + 6 + 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " bytes");
    float advance3D = 0, advance2D = 0;
    auto quads3D =
        feedbackQuads([&] { advance3D = drawSheetText(sheet, 0, 100, 0, 10, 20, c.text, 0); });
    auto quads2D = feedbackQuads([&] { advance2D = drawSheetText2D(sheet, 0, 100, c.text); });
    EXPECT_EQ(quads3D.size(), c.quads);
    EXPECT_EQ(quads2D.size(), c.quads);
    EXPECT_NEAR(advance3D, c.advance3D, 1e-4);
    EXPECT_NEAR(measureSheetText(sheet, 10, c.text), c.advance3D, 1e-4);
    EXPECT_FLOAT_EQ(advance2D, c.advance2D);
  }
}

// A space moves the pen right at every size: by 0.3 charWidth, or by 0.3 of the widest cell's
// pixels (16) when charWidth keeps pixels. Measuring and centring agree with the drawing.
TEST_F(SheetTextTest, SpacesMoveRightAndMeasuringAgreesWithDrawingAtEverySize) {
  struct Size {
    float charWidth, charHeight;
    float space;    // a space's advance
    float a, b;     // advances of 'A' and 'B'
    bool measured;  // measureSheetText's sizes: both -1 or neither
  };
  const Size sizes[] = {
      {-1, -1, 0.3f * 16, kAAdvance, kBAdvance, true},
      {-1, 44, 0.3f * 16, 10 - 0.07f, 16 - 0.07f, false},
      {10, 20, 3, 10 * 10.0f / 16 + 0.7f, 10 + 0.7f, true},
      {32, -1, 0.3f * 32, kAAdvance, kBAdvance, false},
  };
  struct Text {
    const char* text;
    int spaces, as, bs;
  };
  const Text texts[] = {{"   ", 3, 0, 0}, {"A A", 1, 2, 0}, {" B", 1, 0, 1}, {"AB  A", 2, 2, 1}};
  for (const Size& size : sizes) {
    for (const Text& t : texts) {
      SCOPED_TRACE(std::string("\"") + t.text + "\" at " + std::to_string(size.charWidth) + " x " +
                   std::to_string(size.charHeight));
      const float expected = t.spaces * size.space + t.as * size.a + t.bs * size.b;
      float advance = 0;
      auto quads = feedbackQuads([&] {
        advance = drawSheetText(sheet, 0, 100, 0, size.charWidth, size.charHeight, t.text, 0);
      });
      EXPECT_NEAR(advance, expected, 1e-4);
      EXPECT_GT(advance, 0);
      // Each quad starts right of the one before: no space pulls the pen back.
      for (size_t q = 1; q < quads.size(); ++q) EXPECT_GT(quads[q].v[0].x, quads[q - 1].v[0].x);
      if (size.measured) {
        EXPECT_FLOAT_EQ(measureSheetText(sheet, size.charWidth, t.text), advance);
      }
      float width = 0;
      auto centred = feedbackQuads([&] {
        width =
            drawSheetTextCentred(sheet, 300, 100, 0, size.charWidth, size.charHeight, t.text, 0);
      });
      EXPECT_NEAR(width, expected, 1e-4);
      ASSERT_EQ(centred.size(), quads.size());
      if (!quads.empty()) {
        EXPECT_NEAR(centred[0].v[0].x, 300 - width / 2 + quads[0].v[0].x, 1e-3);
      }
    }
  }
}

// Shaded or flat, the text's alpha is textAlpha, on every vertex.
TEST_F(SheetTextTest, EveryStyleTakesTextAlpha) {
  sheet.styles[2] = {0xFF8000, 0x000040};
  sheet.styles[3] = {0x102030, 0};
  glColor4f(0.8f, 0.6f, 0.4f, 0.9f);
  textAlpha = 0.35f;
  for (float style : {0.5f, 0.2f, 0.3f}) {  // flat, shaded, shaded from one colour
    SCOPED_TRACE("style " + std::to_string(style));
    auto quads = feedbackQuads([&] { drawSheetText(sheet, 50, 100, 0, 10, 20, "AB", style); });
    ASSERT_EQ(quads.size(), 2u);
    for (const FeedbackQuad& q : quads) {
      for (const auto& v : q.v) EXPECT_NEAR(v.a, 0.35f, 1e-3);
    }
  }
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[3], 0.9f);  // the caller's colour comes back
}

// The echo of shaded text is blended with its own alpha over what is behind it: read back, a
// pixel of the echo alone is a quarter as bright as a pixel of the first copy.
TEST_F(SheetTextTest, ShadedEchoIsBlendedWithItsAlpha) {
  sheet.styles[1] = {0xFFFFFF, 0xFFFFFF};
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // 'B' drawn 32 x 44 from x = 100; the echo 16 pixels (five tenths of charWidth) to the right.
  auto quads =
      feedbackQuads([&] { drawSheetTextEcho(sheet, 100, 200, 0, 32, 44, "B", 0.1f, 0.25f, 5, 0); });
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_NEAR(quads[1].v[0].a, 0.25f, 1e-3);
  EXPECT_NEAR(quads[1].v[1].a, 0.25f, 1e-3);
  glClear(GL_COLOR_BUFFER_BIT);
  drawSheetTextEcho(sheet, 100, 200, 0, 32, 44, "B", 0.1f, 0.25f, 5, 0);
  const int y = 210;
  EXPECT_NEAR(pixelAt(105, y).r, 254, 2);         // the first copy alone
  EXPECT_NEAR(pixelAt(140, y).r, 0.25 * 254, 3);  // the echo alone
  EXPECT_NEAR(pixelAt(125, y).r, 254, 2);         // both: the echo over the first copy
  EXPECT_EQ(textAlpha, 1);
}

TEST_F(SheetTextTest, UnloadedSheetDrawsNothingAndChangesNothing) {
  SpriteSheet empty{};
  glMatrixMode(GL_PROJECTION);
  float advance = -1;
  auto quads = feedbackQuads([&] { advance = drawSheetText(empty, 0, 0, 0, 10, 10, "AB", 0); });
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(advance, 0);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// Style = first decimal of style + 0.001, modulo 10; shaded styles colour the bottom and top
// vertices from their packed colours (over 256) times the colour current at the start.
TEST_F(SheetTextTest, StyleSelectsShadingFromTheFirstDecimal) {
  sheet.styles[0] = {0x00FF00, 0x0000FF};
  sheet.styles[2] = {0xFF8000, 0x000040};
  sheet.styles[3] = {0x102030, 0};  // one colour set is enough to shade
  const float start[4] = {1, 0.5f, 0.25f, 1};
  struct Case {
    float style;
    int expected;  // -1: flat
  };
  const Case cases[] = {{0, 0},    {0.25f, 2},   {2.05f, 0}, {0.3f, 3},
                        {1.3f, 3}, {0.9999f, 0}, {0.5f, -1}};  // style 5 is all 0: flat
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    glColor4fv(start);
    auto quads = feedbackQuads([&] { drawSheetText(sheet, 50, 100, 0, 10, 20, "A", c.style); });
    ASSERT_EQ(quads.size(), 1u);
    for (int corner = 0; corner < 4; ++corner) {
      const auto& v = quads[0].v[corner];
      float r = start[0], g = start[1], b = start[2];
      if (c.expected >= 0) {
        const SheetStyle& style = sheet.styles[c.expected];
        int packed = (corner == 0 || corner == 3) ? style.bottomColour : style.topColour;
        r *= (packed >> 16) / 256.0f;
        g *= ((packed >> 8) % 256) / 256.0f;
        b *= (packed % 256) / 256.0f;
      }
      EXPECT_NEAR(v.r, r, 1e-3) << "corner " << corner;
      EXPECT_NEAR(v.g, g, 1e-3) << "corner " << corner;
      EXPECT_NEAR(v.b, b, 1e-3) << "corner " << corner;
    }
  }
}

TEST_F(SheetTextTest, NegativeStyleDrawsFlat) {
  sheet.styles[7] = {0xFF0000, 0xFF0000};
  auto quads = feedbackQuads([&] { drawSheetText(sheet, 50, 100, 0, 10, 20, "A", -0.3f); });
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].v[0].g, 1);
}

TEST_F(SheetTextTest, FlatTextTakesTextAlpha) {
  glColor4f(0.2f, 0.4f, 0.6f, 0.9f);
  textAlpha = 0.3f;
  auto quads = feedbackQuads([&] { drawSheetText(sheet, 50, 100, 0, 10, 20, "A", 0); });
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].v[2].r, 0.2f, 1e-3);
  EXPECT_NEAR(quads[0].v[2].b, 0.6f, 1e-3);
  EXPECT_NEAR(quads[0].v[2].a, 0.3f, 1e-3);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[3], 0.9f);
}

TEST_F(SheetTextTest, ThreeDimensionalTextPutsBackWhatItChanges) {
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  const GLfloat envColour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
  glViewport(10, 20, 500, 400);
  glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
  sheet.styles[0] = {0xFFFFFF, 0x808080};  // shaded: switches to smooth shading
  glMatrixMode(GL_PROJECTION);

  drawSheetText(sheet, 0, 0, 0, 10, 20, "AB", 0);

  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  GLint value = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_DECAL);
  GLfloat colour[4];
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[2], 0.3f);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_FLAT);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  EXPECT_FLOAT_EQ(colour[3], 0.8f);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[3], 400);
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);
  GLfloat texture[16];
  glGetFloatv(GL_TEXTURE_MATRIX, texture);
  EXPECT_FLOAT_EQ(texture[0], 1);
  EXPECT_FLOAT_EQ(texture[13], 0);
  // The atlas stays bound; blending was off before and is off again.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<GLuint>(value), sheet.texture);
}

TEST_F(SheetTextTest, CentredTextStartsHalfItsMeasuredWidthLeft) {
  // 'B' is the widest cell: charWidth / (1 + 0.07) makes "B" measure exactly 4.
  const float charWidth = 4 / 1.07f;
  ASSERT_NEAR(measureSheetText(sheet, charWidth, "B"), 4, 1e-5);
  float width = 0;
  auto quads = feedbackQuads(
      [&] { width = drawSheetTextCentred(sheet, 300, 100, 0, charWidth, 8, "B", 0); });
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].v[0].x, 298, 1e-3);
  EXPECT_NEAR(width, 4, 1e-4);
}

TEST_F(SheetTextTest, EchoDrawsASecondOffsetCopyWithItsOwnAlpha) {
  auto quads =
      feedbackQuads([&] { drawSheetTextEcho(sheet, 100, 200, 0, 10, 20, "A", 0, 0.25f, 3, -2); });
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_NEAR(quads[1].v[0].x - quads[0].v[0].x, 10 * 3 * 0.1f, 1e-3);
  EXPECT_NEAR(quads[1].v[0].y - quads[0].v[0].y, 20 * -2 * 0.1f, 1e-3);
  EXPECT_NEAR(quads[0].v[0].a, 1, 1e-3);
  EXPECT_NEAR(quads[1].v[0].a, 0.25f, 1e-3);
  EXPECT_EQ(textAlpha, 1);
}

// Overlay text: integer pen and baseline, texture rows yUp to yDown + 1, 3 pixels between
// cells, 6 for a space; the result is the integer pen minus the unrounded x.
TEST_F(SheetTextTest, OverlayTextSnapsToWholePixels) {
  float advance = 0;
  auto quads = feedbackQuads([&] { advance = drawSheetText2D(sheet, 100.7f, 200.4f, "A B"); });
  ASSERT_EQ(quads.size(), 2u);
  expectCellQuad(quads[0], 100, 110, 194, 216, kALeft, kARight, kYUp, kYDown + 1);
  expectCellQuad(quads[1], 119, 135, 194, 216, kBLeft, kBRight, kYUp, kYDown + 1);
  EXPECT_NEAR(advance, 138 - 100.7f, 1e-4);
}

TEST_F(SheetTextTest, OverlayTextUsesTheWindowSizeAndPutsTheCallersStateBack) {
  windowWidth = 512;  // the overlay maps 512 x 384 pixels onto the viewport it sets
  windowHeight = 384;
  glViewport(10, 20, 300, 200);
  glEnable(GL_DEPTH_TEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_PROJECTION);
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);

  auto quads = feedbackQuads([&] { drawSheetText2D(sheet, 100, 200, "A"); });
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].v[0].x, 100, 1e-3);  // window pixels of a 512 x 384 viewport at 0, 0
  EXPECT_NEAR(quads[0].v[1].y, 216, 1e-3);

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[2], 300);
  GLfloat after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], projection[i]);
  GLint value = 0;
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_MODULATE);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));  // left on, as documented
}

// The texture matrix addresses atlas pixels with rows from the top: the white upper part of
// 'A' (rows 4 to 14) is drawn above y0 + 11, its black (transparent) lower part not at all.
void expectAGlyphPixels(int left, int y0) {
  for (int row = 0; row < 22; ++row) {
    const int red = row >= 11 ? 255 : 0;  // screen rows count up from the bottom of the quad
    for (int column : {left + 1, left + 8}) {
      EXPECT_EQ(pixelAt(column, y0 + row).r, red) << "row " << row << " column " << column;
    }
  }
}

TEST_F(SheetTextTest, GlyphPixelsComeFromTheCellsRowsTopFirst) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  drawSheetText(sheet, 100, 200, 0, -1, -1, "A", 0);
  expectAGlyphPixels(100, 194);
  glClear(GL_COLOR_BUFFER_BIT);
  drawSheetText2D(sheet, 300, 200, "A");
  // Overlay rows run to yDown + 1, one row more than the quad is high; the white part
  // still fills the top 11 rows, give or take the row that is dropped on the way.
  for (int column : {301, 308}) {
    EXPECT_EQ(pixelAt(column, 215).r, 255);
    EXPECT_EQ(pixelAt(column, 206).r, 255);
    EXPECT_EQ(pixelAt(column, 203).r, 0);
    EXPECT_EQ(pixelAt(column, 194).r, 0);
  }
}

}  // namespace
