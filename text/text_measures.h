// Text conveniences beside text drawing (text/text_drawing.h): source text in
// UTF-8 turned into the Windows-1252 bytes the fonts draw, the width a string's
// ink covers when printed (where measureText sums advances and leaves out the
// left bearings), and a font's ascent and line height in pixels.
//
// Reads only a font's public data (its face, size and advances); needs a font
// made by createFont, no GL context. Measures are in viewport pixels, like
// printText's positions, times scale.
//
// Failures: none; FreeType's failure to render a glyph counts as no ink.
// Depends on: FreeType 2, text/font.h.
#pragma once

#include <string>

#include "text/font.h"

// The Windows-1252 bytes of UTF-8 text: ASCII and U+00A0..U+00FF as their own
// byte, the code page's other characters (the euro sign, curly quotes, the
// dashes, œ, Š...) as their byte 0x80..0x9F; any other character and every
// malformed byte become replacement ('?').
std::string utf8ToWindows1252(const std::string& utf8, char replacement = '?');

// Where printText's ink falls along the baseline, in pixels from the start point
// (scaled): from the left edge of the first glyph's bitmap to the right edge of
// the rightmost one. Both 0 for text without ink (empty, spaces only).
struct InkExtent {
  float left = 0.0f;
  float right = 0.0f;
  float width() const { return right - left; }
};
InkExtent measureInk(const Font& font, const std::string& text, float scale);
// measureInk(...).width(): the drawn width beside measureText's advance width.
float measureInkWidth(const Font& font, const std::string& text, float scale);

// The font's ascent, from the baseline up to the top of its tallest letters as
// the font designer set it, in whole pixels (FreeType's size metrics); 0 for a
// font not created.
int fontAscent(const Font& font);
// The font's descent below the baseline in whole pixels, as a positive number.
int fontDescent(const Font& font);
// The distance in whole pixels from one baseline to the next the font asks for.
int fontLineHeight(const Font& font);
