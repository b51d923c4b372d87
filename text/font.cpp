// Font creation: each code's glyph is rendered by FreeType into an anti-aliased
// bitmap, copied into a power-of-two GL_RGBA texture (colour and alpha all
// the coverage) and drawn by a display list that also moves the pen.
//
// Limits: gray and monochrome bitmaps are copied; other pixel modes (never made
// by the normal render mode) give an empty glyph that still advances.
// Dependencies: FreeType 2 (with its glyph module), OpenGL 1.1, gfx/texture_loader.
#include "text/font.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "gfx/texture_loader.h"
#include "gfx/window_first.h"
#include "platform/current_gl_context.h"
#include "platform/native_path.h"
#include "text/font_private.h"
#include "text/font_testing.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"

const char defaultCharset[107] =
    "!?#$%&'()*+,-./:;<=>[]@"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "0123456789"
    "\xE9\xE8\xEE\xEA\xF4\xFB\xE2\xE0\xEF\xF9\xE7"
    "|{}\xB2\xA3_\xA7\xB5"
    "\"\\";

const char kFontSizeTooLarge[] = "Font size too large (its glyphs would not fit in a texture)";

namespace {

// FreeType sizes are 26.6 fixed point: 64 units per point.
const int kUnitsPerPoint = 64;
// Sizes are points at this resolution; the em is size * kDotsPerInch / 72 pixels.
const int kDotsPerInch = 96;

// The face's glyphs at size points.
void setGlyphSize(FT_Face face, int size) {
  FT_Set_Char_Size(face, size * kUnitsPerPoint, size * kUnitsPerPoint, kDotsPerInch, kDotsPerInch);
}

// Codes up to this one (line feed) have no glyph.
const unsigned char kLastCodeWithoutGlyph = 10;

// Unicode characters of Windows-1252 bytes 0x80 to 0x9F; the five bytes the
// code page leaves undefined keep their own code.
const FT_ULong kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Smallest power of two not below value (1 for 0 and 1).
int nextPowerOfTwo(int value) {
  int power = 1;
  while (power < value) power <<= 1;
  return power;
}

// Start of row j (0 = top) of a bitmap, honouring the sign of its pitch.
const unsigned char* bitmapRow(const FT_Bitmap& bitmap, unsigned int j) {
  // The pitch is the byte step from one row down to the next; a negative pitch
  // means the top row is the last one in memory.
  std::ptrdiff_t pitch = bitmap.pitch;
  const unsigned char* row = bitmap.buffer;
  if (pitch < 0) row -= pitch * static_cast<std::ptrdiff_t>(bitmap.rows - 1);
  return row + pitch * static_cast<std::ptrdiff_t>(j);
}

// W * H RGBA texels, the bitmap in the top-left corner, zero elsewhere: red,
// green, blue and alpha all the coverage, the texture a luminance-alpha upload
// makes, handed over in the layout the driver stores without converting. Each
// byte is written once.
std::unique_ptr<unsigned char[]> glyphTexels(const FT_Bitmap& bitmap,
                                             const GlyphTextureLayout& layout) {
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(layout.width);
  const std::size_t glyphBytes = 4 * static_cast<std::size_t>(bitmap.width);
  const std::size_t size = rowBytes * static_cast<std::size_t>(layout.height);
  std::unique_ptr<unsigned char[]> texels(new unsigned char[size]);  // not cleared: see below
  unsigned char* out = texels.get();
  for (unsigned int j = 0; j < bitmap.rows; ++j, out += rowBytes) {
    unsigned char* texel = out;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const unsigned char* in = bitmapRow(bitmap, j);
      for (unsigned int i = 0; i < bitmap.width; ++i, texel += 4) {
        texel[0] = texel[1] = texel[2] = texel[3] = in[i];
      }
    } else {
      for (unsigned int i = 0; i < bitmap.width; ++i, texel += 4) {
        texel[0] = texel[1] = texel[2] = texel[3] = bitmapCoverage(bitmap, i, j);
      }
    }
    std::memset(out + glyphBytes, 0, rowBytes - glyphBytes);
  }
  std::memset(out, 0, static_cast<std::size_t>(texels.get() + size - out));
  return texels;
}

// Where a glyph's bitmap sits from the pen, in pixels.
struct GlyphPlace {
  int left;  // left bearing
  int top;   // height of the top row above the baseline
  int width;
  int rows;
};

GlyphPlace placeOf(const RenderedGlyph& glyph) {
  return GlyphPlace{glyph.left(), glyph.top(), glyph.width(), glyph.rows()};
}

// The glyph's list: bind its texture, move by the left bearing, draw the quad
// with its bottom edge at (top - rows) from the baseline, move by the advance.
void compileGlyphList(GLuint list, GLuint texture, const GlyphPlace& glyph,
                      const GlyphTextureLayout& layout, float advance) {
  float width = static_cast<float>(glyph.width);
  float rows = static_cast<float>(glyph.rows);
  glNewList(list, GL_COMPILE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTranslatef(static_cast<float>(glyph.left), 0, 0);
  glPushMatrix();
  glTranslatef(0, static_cast<float>(glyph.top) - rows, 0);
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0);
  glVertex2f(0, rows);
  glTexCoord2d(0, layout.t);
  glVertex2f(0, 0);
  glTexCoord2d(layout.s, layout.t);
  glVertex2f(width, 0);
  glTexCoord2d(layout.s, 0);
  glVertex2f(width, rows);
  glEnd();
  glPopMatrix();
  glTranslatef(advance, 0, 0);
  glEndList();
}

}  // namespace

GlyphTextureLayout glyphTextureLayout(int bitmapWidth, int bitmapRows) {
  GlyphTextureLayout layout;
  layout.width = nextPowerOfTwo(bitmapWidth);
  layout.height = nextPowerOfTwo(bitmapRows);
  layout.s = static_cast<double>(bitmapWidth) / layout.width;
  layout.t = static_cast<double>(bitmapRows) / layout.height;
  return layout;
}

FT_ULong windows1252ToUnicode(unsigned char code) {
  if (code >= 0x80 && code <= 0x9F) return kWindows1252High[code - 0x80];
  return code;
}

namespace {

// The texels into texture, with linear filters.
void uploadGlyphTexels(GLuint texture, const GlyphTextureLayout& layout,
                       const unsigned char* texels) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  uploadPackedRows(GL_RGBA, GL_RGBA, layout.width, layout.height, texels);
}

// Loads code's glyph into the face's glyph slot with the default flags (index 0,
// the missing glyph, when the face has none for it); throws when FreeType cannot.
void loadGlyph(FT_Face face, unsigned char code) {
  FT_UInt index = FT_Get_Char_Index(face, windows1252ToUnicode(code));  // 0 when missing
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
    throw std::runtime_error("FT_Load_Glyph failed");
}

}  // namespace

GlyphTextureLayout uploadGlyphTexture(GLuint texture, const FT_Bitmap& bitmap) {
  GlyphTextureLayout layout =
      glyphTextureLayout(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
  uploadGlyphTexels(texture, layout, glyphTexels(bitmap, layout).get());
  return layout;
}

unsigned char bitmapCoverage(const FT_Bitmap& bitmap, unsigned int i, unsigned int j) {
  const unsigned char* row = bitmapRow(bitmap, j);
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY: return row[i];
    case FT_PIXEL_MODE_MONO: return (row[i >> 3] & (0x80 >> (i & 7))) != 0 ? 255 : 0;
    default: return 0;
  }
}

RenderedGlyph::RenderedGlyph(FT_Face face, unsigned char code) {
  loadGlyph(face, code);
  if (FT_Get_Glyph(face->glyph, &glyph_) != 0) throw std::runtime_error("FT_Get_Glyph failed");
  FT_Glyph_To_Bitmap(&glyph_, FT_RENDER_MODE_NORMAL, nullptr, 1);
  if (glyph_->format != FT_GLYPH_FORMAT_BITMAP) return;  // could not be rendered
  FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph_);
  bitmap_ = bitmapGlyph->bitmap;
  left_ = bitmapGlyph->left;
  top_ = bitmapGlyph->top;
}

RenderedGlyph::~RenderedGlyph() { FT_Done_Glyph(glyph_); }

namespace {

// The one glyph path: renders code's glyph into its texture and compiles its
// list; returns its advance in pixels (0 for codes 10 and below).
float buildGlyph(FT_Face face, unsigned char code, GLuint listBase, GLuint* textures) {
  if (code <= kLastCodeWithoutGlyph) return 0;
  RenderedGlyph glyph(face, code);
  const float advance = static_cast<float>(face->glyph->advance.x >> 6);
  const GlyphTextureLayout layout = glyphTextureLayout(glyph.width(), glyph.rows());
  uploadGlyphTexels(textures[code], layout, glyphTexels(glyph.bitmap(), layout).get());
  compileGlyphList(listBase + code, textures[code], placeOf(glyph), layout, advance);
  return advance;
}

void reserveGlyphNames(Font& font) {
  font.listBase = glGenLists(kGlyphListCount);
  font.textures = new GLuint[kGlyphTextureCount];
  glGenTextures(kGlyphTextureCount, font.textures);
  for (bool& made : font.glyphMade) made = false;
}

// The advance of code's glyph as buildGlyph finds it: the glyph loaded with the
// same flags, without rendering it. Throws as buildGlyph does on a glyph FreeType
// cannot load.
float glyphAdvance(FT_Face face, unsigned char code) {
  if (code <= kLastCodeWithoutGlyph) return 0;
  loadGlyph(face, code);
  return static_cast<float>(face->glyph->advance.x >> 6);
}

// A glyph that cannot be rendered when it is first drawn (FreeType out of memory)
// draws nothing and still moves the pen as its advance says.
void compileAdvanceOnly(GLuint list, float advance) {
  glNewList(list, GL_COMPILE);
  glTranslatef(advance, 0, 0);
  glEndList();
}

void makeGlyph(const Font& font, unsigned char code) {
  font.glyphMade[code] = true;
  try {
    buildGlyph(font.face, code, font.listBase, font.textures);
  } catch (const std::runtime_error&) {
    compileAdvanceOnly(font.listBase + code, font.advance[code]);
  }
}

}  // namespace

void createGlyphLists(Font& font) {
  reserveGlyphNames(font);
  for (int code = kLastCodeWithoutGlyph; code < kGlyphTextureCount; ++code) {
    font.advance[code] =
        buildGlyph(font.face, static_cast<unsigned char>(code), font.listBase, font.textures);
    font.glyphMade[code] = true;
  }
}

namespace {

// True while a display list is being compiled: a glyph's list cannot be compiled
// then (the nested glNewList would fail, and the glyph's commands and its
// glEndList would go into, and end, the list being compiled).
bool compilingList() {
  GLint list = 0;
  glGetIntegerv(GL_LIST_INDEX, &list);
  return list != 0;
}

}  // namespace

void makeGlyphs(const Font& font, const std::string& text) {
  if (font.face == nullptr || font.textures == nullptr) return;
  bool checked = false;
  for (unsigned char code : text) {
    if (code > kLastCodeWithoutGlyph && code < kGlyphTextureCount && !font.glyphMade[code]) {
      if (!checked && compilingList()) return;  // made when drawn outside the list
      checked = true;
      makeGlyph(font, code);
    }
  }
}

void makeAllGlyphs(const Font& font) {
  std::string every;
  for (int code = kLastCodeWithoutGlyph + 1; code < kGlyphTextureCount; ++code) {
    every += static_cast<char>(code);
  }
  makeGlyphs(font, every);
}

bool fontSizeFits(int size, int largestTextureSide) {
  if (size > INT_MAX / kUnitsPerPoint) return false;
  if (largestTextureSide <= 0) return true;
  std::int64_t emPixels = (static_cast<std::int64_t>(size) * kDotsPerInch + 71) / 72;
  return emPixels <= largestTextureSide;
}

void releaseFont(Font& font) {
  if (font.textures != nullptr) glDeleteTextures(kGlyphTextureCount, font.textures);
  delete[] font.textures;
  if (font.listBase != 0) glDeleteLists(font.listBase, kGlyphListCount);
  if (font.face != nullptr) FT_Done_Face(font.face);
  if (font.library != nullptr) FT_Done_FreeType(font.library);
  font.size = 0;
  for (float& advance : font.advance) advance = 0;
  font.textures = nullptr;
  font.listBase = 0;
  for (bool& made : font.glyphMade) made = false;
  font.face = nullptr;
  font.library = nullptr;
}

void createFont(Font& font, const std::string& path, int size) {
  if (!fontSizeFits(size, largestTextureSide())) throw std::runtime_error(kFontSizeTooLarge);
  if (FT_Init_FreeType(&font.library) != 0) throw std::runtime_error("FT_Init_FreeType failed");
  // FreeType opens the file itself: a named pipe would keep it waiting for a writer.
  if (!fileTools.fileExists(path) ||
      FT_New_Face(font.library, nativePath(path).c_str(), 0, &font.face) != 0) {
    throw std::runtime_error(
        "FT_New_Face failed (there is probably a problem with your font file)");
  }
  setGlyphSize(font.face, size);
  font.size = size;
  // Only the advances now: each glyph's texture and list are made when it is
  // first drawn (makeGlyphs), so a font's glyphs that are never drawn cost nothing.
  reserveGlyphNames(font);
  for (int code = kLastCodeWithoutGlyph; code < kGlyphTextureCount; ++code) {
    font.advance[code] = glyphAdvance(font.face, static_cast<unsigned char>(code));
  }
}

std::string fontFailureMessage(const std::string& path, const std::string& reason) {
  return "Cannot load the font " + path + ": " + reason;
}

void loadFontOrFail(Font& font, const std::string& path, int size) {
  requireWindowFor(path);
  try {
    createFont(font, path, size);
  } catch (const std::runtime_error& error) {
    fatalError(fontFailureMessage(path, error.what()));
  }
}
