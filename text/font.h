// TrueType fonts at one size, with one texture and one display list per
// character code (0 to 254). Creating a font measures every glyph's advance;
// a glyph is rasterised into its texture and list once, the first time it is
// drawn (printText makes the glyphs of its text first; makeGlyphs does it for
// a caller that uses the textures or lists itself). Text is Windows-1252: each
// byte is looked up in the face as the Unicode character that code page gives it.
//
// Limits: codes 0 to 10 and 255 have no glyph (their lists are empty); a size
// whose em in pixels is wider than the largest texture side is refused. The
// game's fonts are never released; a font made for a while (a tool's) is given
// back with releaseFont. Needs a current GL context while a font is created or
// released.
//
// Example:
//
//     loadFontOrFail(fontTable[0], "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
//     printText(fontTable[0], 20, 40, "SCORE : 120", 1);          // text/text_drawing.h
//     float width = measureText(fontTable[0], "SCORE : 120", 1);  // in viewport pixels
//
// Failures: FreeType problems throw std::runtime_error; loadFontOrFail ends through fatalError.
// Depends on: FreeType 2 (in the sources only: this header does not include it;
// text/font_private.h does, for the text layer's own files), OpenGL 1.1.
#pragma once

#include <GL/gl.h>

#include <string>

#include "util/toolkit_limits.h"

// FreeType's instance and face records: a Font holds them as FT_Library and
// FT_Face (pointers to these) without its users including FreeType's headers.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The characters every font is meant to cover, Windows-1252, 106 bytes, no space.
// Constant-initialised so the font table can be built from it before main.
extern const char defaultCharset[107];
const int kDefaultCharsetLength = 106;

// Codes 0 to 254 have a texture and a list; one more list, left empty, is
// reserved for code 255 so that byte never runs a list that belongs to others.
const int kGlyphTextureCount = 255;
const int kGlyphListCount = 256;

struct Font {
  int size = 0;                // points at 96 dpi (60 gives an 80-pixel em)
  float advance[256] = {};     // pen advance in pixels per code; 0 without glyph
  GLuint* textures = nullptr;  // 255 texture names, codes 0 to 254
  GLuint listBase = 0;         // first of the font's lists, one per code (see below)
  float lineSpacing = 1.3f;    // line pitch as a multiple of size
  std::string charset{defaultCharset, kDefaultCharsetLength};
  FT_LibraryRec_* library = nullptr;  // the FreeType instance this font opened (FT_Library)
  FT_FaceRec_* face = nullptr;        // the open face (FT_Face), kept until releaseFont
  // True once the code's texture and list hold its glyph (made on first drawing;
  // they stay empty until then). Mutable: drawing makes glyphs of a const font.
  mutable bool glyphMade[kGlyphTextureCount] = {};
};

extern Font fontTable[kFontEntryCount];

// Opens the face at path, sets its size, reserves the lists and 255 textures and
// loads every glyph of codes 10 to 254 for its advance; the glyphs' textures and
// lists are made when first drawn (makeGlyphs).
// Throws std::runtime_error with a fixed message on a FreeType failure (a glyph
// that cannot be loaded throws at its code, the advances below it filled), and
// with kFontSizeTooLarge, before opening anything, for a size that does not fit.
void createFont(Font& font, const std::string& path, int size);
// Makes the texture and list of every glyph of text not made yet, in the current
// GL context. A glyph FreeType cannot render then draws nothing and still advances.
// Nothing for a font not created, nor while a display list is being compiled (no
// list can be made then): text printed into a list runs, when the list is called,
// the glyph lists made by then, so its glyphs are drawn or made with makeGlyphs first.
void makeGlyphs(const Font& font, const std::string& text);
// makeGlyphs for every code from 11 to 254.
void makeAllGlyphs(const Font& font);
// createFont with the fatal policy: a font that cannot be created ends the
// program through fatalError with fontFailureMessage (its path and the message
// createFont throws); one loaded before any window exists ends with
// windowFirstMessage (gfx/window_first.h).
void loadFontOrFail(Font& font, const std::string& path, int size);
// "Cannot load the font PATH: REASON", REASON being createFont's fixed message.
std::string fontFailureMessage(const std::string& path, const std::string& reason);
// Gives back what createFont took, also from a partly built font: the textures
// and display lists (in the current GL context), the face and the FreeType
// instance. The font is left as a fresh table entry (size 0, no glyphs; its
// lineSpacing and charset unchanged), ready for createFont again.
void releaseFont(Font& font);

// The message createFont throws for a size that does not fit (see fontSizeFits).
extern const char kFontSizeTooLarge[];
// True when a font of size points at 96 dpi has an em, in pixels, no wider than
// largestTextureSide (GL_MAX_TEXTURE_SIZE) and its 26.6 size fits in an int.
// A largestTextureSide of 0 or less (no answer from GL) bounds only the latter.
bool fontSizeFits(int size, int largestTextureSide);
