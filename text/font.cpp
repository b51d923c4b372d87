#include "text/font.h"

#include <stdexcept>

const char defaultCharset[107] = "";

// Placeholder until the font loader lands.
void createFont(Font&, const std::string&, int) {}
void createGlyphLists(Font&) {}
float buildGlyph(FT_Face, unsigned char, GLuint, GLuint*) { return 0; }
