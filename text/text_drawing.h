// Text drawing with a Font: print a byte string with its baseline starting at
// a point in viewport pixels, measure its width, or centre it on a point.
//
// Printing sets up its own pixel projection of the current viewport and puts
// the matrices back afterwards; the caller's modelview acts on the text around
// its start point. Lines are never broken: codes 0 to 10 and 255 draw nothing
// and do not move the pen. Needs a current GL context.
//
// Failures: nothing here fails or ends the program; give it a font made by createFont.
// Depends on: OpenGL, GLU, text/font.h.
#pragma once

#include <string>

#include "text/font.h"

// Draws text in the current colour, baseline from (x, y) in viewport pixels
// (origin at the viewport's lower-left corner), glyphs scaled by scale. Afterwards
// the matrix mode is the modelview, blending is off and the last glyph's texture
// stays bound; matrices, lighting, texturing, alpha test, list base and colour
// are as before. A font never created (or released) draws nothing.
void printText(const Font& font, float x, float y, const std::string& text, float scale);
// Width of text: scale times the sum of the advances of its bytes (left bearings excluded).
float measureText(const Font& font, const std::string& text, float scale);
// Prints text centred on (x, y): half its measured width to the left and half
// of scale * size down.
void printTextCentred(const Font& font, float x, float y, const std::string& text, float scale);
