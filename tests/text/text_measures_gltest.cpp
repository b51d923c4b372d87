// Text conveniences: UTF-8 source text to Windows-1252, the ink printText
// really draws (read back from its quads in feedback mode) against
// measureInk, and a font's ascent, descent and line height.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/text/text_gl_helpers.h"
#include "text/text_drawing.h"
#include "text/text_measures.h"

namespace {

TEST(Utf8ToWindows1252, CodePageLettersKeepTheirBytesOthersAreReplaced) {
  const std::pair<std::string, std::string> cases[] = {
      {"Niveau FACILE", "Niveau FACILE"},
      {"caf\xC3\xA9 \xC3\xA0 \xC3\xA7"
       "a",
       "caf\xE9 \xE0 \xE7"
       "a"},
      {"\xC2\xB2 \xC2\xA3 \xC2\xA7 \xC2\xB5", "\xB2 \xA3 \xA7 \xB5"},
      {"\xE2\x82\xAC \xC5\x93 \xE2\x80\x99 \xE2\x80\x94",
       "\x80 \x9C \x92 \x97"},                 // euro, oe, quote, dash
      {"\xE6\x97\xA5\xF0\x9F\x99\x82", "??"},  // a CJK character and an emoji
      {"\xC2\x81", "?"},                       // U+0081: no character of the code page
      {"a\xC3", "a?"},                         // cut short
      {"\xC0\xAF", "??"},                      // overlong
      {"\xED\xA0\x80", "???"},                 // a surrogate
      {"\xFF"
       "b",
       "?b"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToWindows1252(c.first), c.second) << c.first;
  EXPECT_EQ(utf8ToWindows1252("\xE6\x97\xA5", '_'), "_");
}

// Bounds of the quads with an area that printText draws for text from
// (100, 300): a glyph without pixels (the space) draws a quad of no width.
texttest::Box drawnBox(const Font& font, const std::string& text, float scale) {
  std::vector<texttest::Point> inked;
  glfeedback::capture(
      GL_2D, [&] { printText(font, 100, 300, text, scale); },
      [&](GLint, int count, const GLfloat* v) {
        float left = v[0], right = v[0];
        for (int k = 1; k < count; ++k) {
          left = std::min(left, v[2 * k]);
          right = std::max(right, v[2 * k]);
        }
        if (right - left < 0.001f) return;
        for (int k = 0; k < count; ++k) inked.push_back({v[2 * k], v[2 * k + 1]});
      });
  return texttest::boundingBox(inked);
}

TEST(MeasureInk, MatchesTheQuadsPrintTextDraws) {
  const Font& font = texttest::dejaVu60();
  for (const char* text : {"Hello", "AVA", "j", "W ", " Tij\xE9",
                           "\xE7"
                           "a va"}) {
    for (float scale : {1.0f, 0.5f}) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(scale));
      const texttest::Box drawn = drawnBox(font, text, scale);
      const InkExtent ink = measureInk(font, text, scale);
      EXPECT_NEAR(100 + ink.left, drawn.left, 0.01);
      EXPECT_NEAR(100 + ink.right, drawn.right, 0.01);
      EXPECT_FLOAT_EQ(measureInkWidth(font, text, scale), ink.width());
    }
  }
  // A glyph's left bearing is left out of measureText, not of the ink.
  EXPECT_NE(measureInkWidth(font, "j", 1), measureText(font, "j", 1));
  EXPECT_EQ(measureInkWidth(font, "   ", 1), 0.0f);
  EXPECT_EQ(measureInkWidth(font, "", 1), 0.0f);
  EXPECT_EQ(measureInkWidth(Font{}, "text", 1), 0.0f);
}

// DejaVu Sans: 2048 units per em, ascender 1901, descender -483, no line gap.
// At size 60 (an 80-pixel em) FreeType rounds them out to whole pixels.
TEST(FontMetrics, AscentDescentAndLineHeightInPixels) {
  const Font& font = texttest::dejaVu60();
  EXPECT_EQ(fontAscent(font), 75);   // 74.3 rounded up
  EXPECT_EQ(fontDescent(font), 19);  // 18.9 rounded up
  EXPECT_EQ(fontLineHeight(font), 93);
  // The tallest capital printed reaches no higher than the ascent.
  const texttest::Box capitals = drawnBox(font, "\xC9H", 1);
  EXPECT_LE(capitals.top - 300, fontAscent(font));
  EXPECT_EQ(fontAscent(Font{}), 0);
  EXPECT_EQ(fontLineHeight(Font{}), 0);
}

}  // namespace
