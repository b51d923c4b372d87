// Text drawing: where glyph vertices land (GL feedback and pixels), measuring,
// centring, and the GL state printing leaves behind.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/text/text_gl_helpers.h"
#include "text/font.h"
#include "text/text_drawing.h"

namespace {

using texttest::boundingBox;
using texttest::Box;
using texttest::dejaVu60;
using texttest::feedbackVertices;
using texttest::Point;
using texttest::ReferenceGlyph;
using texttest::referenceGlyph;

// Each test starts from the window's viewport, identity matrices, modelview mode.
class TextDrawing : public ::testing::Test {
 protected:
  // The matrices and viewport are set again here because tests in this group change them and leave
  // them changed.
  void SetUp() override {
    font_ = &dejaVu60();
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
  }

  // Feedback reports vertices in window coordinates, after all matrices and the viewport, so the
  // results compare directly with boxes given in pixels.
  std::vector<Point> printed(float x, float y, const std::string& text, float scale) {
    return feedbackVertices([&] { printText(*font_, x, y, text, scale); });
  }

  // Window box of glyph `code` printed alone from (x, y) with transform `scale`.
  Box expectedBox(unsigned char code, float x, float y, float scale) {
    // The font is indexed by Windows-1252 byte but the FreeType face by Unicode, so the code is
    // converted first.
    ReferenceGlyph g = referenceGlyph(font_->face, windows1252ToUnicode(code));
    // Offsets are scaled but the start point is not. `top` counts up from the baseline, so the
    // lower edge is top - rows, negative for a descender: y 50, top 10, rows 14 at scale 1 spans
    // 46 to 60.
    return Box{x + scale * g.left, y + scale * (g.top - g.rows), x + scale * (g.left + g.width),
               y + scale * g.top};
  }

  // Borrowed from dejaVu60(), never freed here, and null until SetUp has run.
  const Font* font_ = nullptr;
};

void expectBoxNear(const Box& actual, const Box& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.left, expected.left, tolerance);
  EXPECT_NEAR(actual.bottom, expected.bottom, tolerance);
  EXPECT_NEAR(actual.right, expected.right, tolerance);
  EXPECT_NEAR(actual.top, expected.top, tolerance);
}

// Compares vertex by vertex, so the drawing order has to match too. (dx, dy) is how far `actual`
// is expected to lie from `expected`.
void expectSameVertices(const std::vector<Point>& actual, const std::vector<Point>& expected,
                        float dx = 0, float dy = 0) {
  // Guards the indexing below. A failure leaves only this helper; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x + dx, 1e-3f) << "vertex " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y + dy, 1e-3f) << "vertex " << i;
  }
}

TEST_F(TextDrawing, GlyphLandsAtStartPlusScaledBitmapOffsets) {
  for (float scale : {1.0f, 0.6f, 2.0f}) {
    SCOPED_TRACE(scale);
    expectBoxNear(boundingBox(printed(100, 50, "A", scale)), expectedBox('A', 100, 50, scale));
  }
}

TEST_F(TextDrawing, PenMovesByLeftBearingPlusAdvance) {
  ReferenceGlyph a = referenceGlyph(font_->face, 'A');
  ReferenceGlyph space = referenceGlyph(font_->face, ' ');
  Box two = boundingBox(printed(100, 50, "AA", 1));
  // The first glyph moves the pen by left + advance, and the second bitmap begins another `left`
  // further on. With left 1, advance 40 and width 39 the right edge is 100 + 2 + 40 + 39 = 181.
  EXPECT_NEAR(two.right, 100 + 2 * a.left + a.advance + a.width, 1e-3f);
  Box spaced = boundingBox(printed(100, 50, "A A", 1));
  // The space has no pixels of its own, so its pen movement shows only as the shift of the second
  // A.
  EXPECT_NEAR(spaced.right - two.right, space.left + space.advance, 1e-3f);
  EXPECT_GT(space.advance, 0);
}

TEST_F(TextDrawing, ControlCodesAnd255DrawNothingAndDoNotMoveThePen) {
  // Built by length, because a literal would end at byte 0. The second A below is drawn only if
  // printing goes on past that byte.
  std::string controls(11, '\0');
  for (int code = 0; code <= 10; ++code) controls[code] = static_cast<char>(code);
  EXPECT_TRUE(printed(100, 50, controls + "\xFF", 1).empty());
  expectSameVertices(printed(100, 50, "A" + controls + "\xFF" + "A", 1), printed(100, 50, "AA", 1));
}

// An entry of the font table never created has no lists of its own: list base 0
// would run other fonts' lists (names from 1 up) one code off, so nothing is drawn.
TEST_F(TextDrawing, FontNeverCreatedDrawsNothing) {
  // Shows that text at this position does reach the feedback buffer; otherwise the empty results
  // below would prove nothing.
  ASSERT_FALSE(printed(100, 50, "AA", 1).empty()) << "the created font draws";
  const Font never;
  EXPECT_TRUE(feedbackVertices([&] { printText(never, 100, 50, "BA", 1); }).empty());
  EXPECT_TRUE(feedbackVertices([&] { printTextCentred(never, 100, 50, "BA", 1); }).empty());
}

TEST_F(TextDrawing, CallerModelviewActsAroundTheStartPoint) {
  glTranslatef(10, 0, 0);
  expectBoxNear(boundingBox(printed(100, 50, "A", 1)), expectedBox('A', 110, 50, 1));
  glLoadIdentity();
  // The scale enlarges the glyph but not its start point: the box still starts from (100, 50),
  // exactly as if the text scale were 2.
  glScalef(2, 2, 1);
  expectBoxNear(boundingBox(printed(100, 50, "A", 1)), expectedBox('A', 100, 50, 2));
}

TEST_F(TextDrawing, PositionsAreViewportPixelsWhateverTheProjection) {
  glMatrixMode(GL_PROJECTION);
  // Under this projection x = 100 would lie far outside the view, so the text appears only if
  // printing sets up its own pixel projection.
  gluOrtho2D(0, 10, 0, 10);
  glMatrixMode(GL_MODELVIEW);
  Box underOrtho = boundingBox(printed(100, 50, "A", 1));
  expectBoxNear(underOrtho, expectedBox('A', 100, 50, 1));
  // With the viewport moved and shrunk, (x, y) counts from its lower-left corner
  // and a glyph keeps its pixel size.
  glViewport(200, 100, 512, 384);
  // The viewport origin is added to the position: 200 + 10 = 210 and 100 + 20 = 120.
  expectBoxNear(boundingBox(printed(10, 20, "A", 1)), expectedBox('A', 210, 120, 1));
  glViewport(0, 0, 1024, 768);
}

TEST_F(TextDrawing, CentredTextIsLoweredByHalfTheScaledSizeAndShiftedByHalfTheWidth) {
  const std::string text = "SCORE : 3360";
  float width = measureText(*font_, text, 0.6f);
  // With a width of 0 the horizontal shift checked below would be no shift at all.
  ASSERT_GT(width, 0);
  auto centred = feedbackVertices([&] { printTextCentred(*font_, 500, 400, text, 0.6f); });
  // The drop of 18 is half the scaled size: 60 * 0.6 / 2.
  expectSameVertices(centred, printed(500, 400, text, 0.6f), -0.5f * width, -18);
}

TEST(MeasureText, SumsTheAdvancesOfTheBytesTimesScale) {
  static Font font;
  font.advance[int{'A'}] = 10;
  font.advance[int{' '}] = 4;
  // Bytes above 127 must be read as unsigned; as a signed char, 0xE9 would give a negative index.
  font.advance[0xE9] = 7;
  font.advance[0xFF] = 0;
  const struct {
    std::string text;
    float scale;
    float width;
  } cases[] = {
      {"", 1, 0},           {"\n\n\n", 1, 0},       {"A", 1, 10},       {"A A", 1, 24},
      {"A A", 0.6f, 14.4f}, {"\xE9t\xE9", 0.5f, 7}, {"A\xFF\n", 2, 20},
  };
  // "A A" is 10 + 4 + 10 = 24, and 14.4 at scale 0.6. Bytes given no advance above count as 0, so
  // the case with two 0xE9 around a t is (7 + 0 + 7) * 0.5 = 7.
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(measureText(font, c.text, c.scale), c.width) << c.text;
  }
}

TEST_F(TextDrawing, RealFontWidthIsTheSumOfFreeTypeAdvances) {
  float sum = 0;
  for (FT_ULong c : {0x53, 0x43, 0x4F, 0x52, 0x45, 0xE9})
    sum += referenceGlyph(font_->face, c).advance;
  EXPECT_FLOAT_EQ(measureText(*font_, "SCORE\xE9", 0.6f), 0.6f * sum);
}

struct GlSnapshot {
  GLfloat projection[16];
  GLfloat modelview[16];
  GLint projectionDepth;
  GLint modelviewDepth;
  GLint matrixMode;
  GLint listBase;
  GLfloat colour[4];
  bool lighting;
  bool texturing;
  bool alphaTest;
  bool blend;
};

GlSnapshot snapshot() {
  GlSnapshot s{};
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
  // The depths are recorded because a push without its pop leaves the top matrix equal and would
  // not show in the matrices alone.
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  glGetIntegerv(GL_LIST_BASE, &s.listBase);
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
  s.lighting = glIsEnabled(GL_LIGHTING);
  s.texturing = glIsEnabled(GL_TEXTURE_2D);
  s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
  s.blend = glIsEnabled(GL_BLEND);
  return s;
}

void setEnabled(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

TEST_F(TextDrawing, LeavesMatricesAndStateAsBeforeButModelviewModeAndBlendingOff) {
  // The pass with the states off comes last, so lighting, texturing and alpha test end up disabled
  // for later tests.
  for (bool on : {true, false}) {
    // The empty string is included because even a call that draws nothing must end in modelview
    // mode with blending off.
    for (const std::string text : {"A\xE9", ""}) {
      SCOPED_TRACE(std::string(on ? "state on, " : "state off, ") + "text \"" + text + "\"");
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      gluOrtho2D(0, 1024, 0, 768);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glTranslatef(3, 4, 0);
      // A translation plus a rotation makes the matrix differ from identity, so resetting it
      // instead of restoring it would be noticed.
      glRotatef(30, 0, 0, 1);
      glMatrixMode(GL_PROJECTION);  // the caller was in projection mode
      setEnabled(GL_LIGHTING, on);
      setEnabled(GL_TEXTURE_2D, on);
      setEnabled(GL_ALPHA_TEST, on);
      // On in both passes, so that finding it off afterwards can only come from printing.
      setEnabled(GL_BLEND, true);
      // Any value but the default 0 will do, to tell a restored list base from a reset one.
      glListBase(7);
      glColor4f(0.25f, 0.5f, 0.75f, 1);
      GlSnapshot before = snapshot();

      printText(*font_, 100, 50, text, 0.6f);

      GlSnapshot after = snapshot();
      for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(after.projection[i], before.projection[i]) << i;
        EXPECT_FLOAT_EQ(after.modelview[i], before.modelview[i]) << i;
      }
      EXPECT_EQ(after.projectionDepth, before.projectionDepth);
      EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
      EXPECT_EQ(after.matrixMode, GL_MODELVIEW);
      EXPECT_EQ(after.listBase, 7);
      for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(after.colour[i], before.colour[i]);
      EXPECT_EQ(after.lighting, on);
      EXPECT_EQ(after.texturing, on);
      EXPECT_EQ(after.alphaTest, on);
      EXPECT_FALSE(after.blend);
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
  }
  // SetUp does not reset the list base, so the default is put back here.
  glListBase(0);
}

TEST_F(TextDrawing, LastGlyphTextureStaysBound) {
  printText(*font_, 100, 50, "AB", 1);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  // Code that draws textured shapes after printing must bind its own texture again.
  EXPECT_EQ(static_cast<GLuint>(bound), font_->textures[int{'B'}]);
}

// The glyph 'I' of the font is a solid bar: its lit pixels must fill exactly
// the box that the start point, the caller's translation and the bitmap give.
TEST_F(TextDrawing, GlyphPixelsLandWhereTheTransformPutsThem) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  glTranslatef(40, 20, 0);
  printText(*font_, 200, 300, "I", 1);
  glFinish();
  std::vector<unsigned char> pixels(1024 * 768);
  // Nothing has swapped the buffers, so the drawing is still in the back buffer.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Row 0 is the bottom one, which matches the upward y of the boxes. Luminance is read as the
  // clamped sum of red, green and blue, so a grey of 70 comes back as 210.
  glReadPixels(0, 0, 1024, 768, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels.data());

  // The limits start inverted, so a picture with no lit pixel fails the comparisons below.
  int left = 1024, right = -1, bottom = 768, top = -1, bright = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      unsigned char value = pixels[y * 1024 + x];
      if (value == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::min(bottom, y);
      top = std::max(top, y);
      if (value > 200) ++bright;
    }
  }
  // The translation is added to the start point: 200 + 40 and 300 + 20.
  Box want = expectedBox('I', 240, 320, 1);
  EXPECT_EQ(left, static_cast<int>(want.left));
  // `right` is the last lit column while the box edge lies just past it, hence the + 1; the same
  // holds for `top`.
  EXPECT_EQ(right + 1, static_cast<int>(want.right));
  EXPECT_EQ(bottom, static_cast<int>(want.bottom));
  EXPECT_EQ(top + 1, static_cast<int>(want.top));
  // Leaves a border one pixel wide for soft edges: a bar of 6 by 44 needs more than 4 * 42 = 168
  // bright pixels.
  EXPECT_GT(bright, (want.right - want.left - 2) * (want.top - want.bottom - 2));
}

}  // namespace
