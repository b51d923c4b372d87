#include "text/text_measures.h"

#include <cstdint>
#include <stdexcept>

#include "text/font_private.h"

namespace {

// The Windows-1252 byte of a Unicode character, or -1 when the code page has none.
int windows1252ByteOf(uint32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<int>(character);
  }
  for (int code = 0x80; code <= 0x9F; ++code) {
    const FT_ULong unicode = windows1252ToUnicode(static_cast<unsigned char>(code));
    // Undefined bytes of the code page map to themselves; they are no character.
    if (unicode == character && unicode != static_cast<FT_ULong>(code)) return code;
  }
  return -1;
}

// Length of the UTF-8 sequence a lead byte opens (0 for a byte that opens none),
// and the bits it carries.
int sequenceLength(unsigned char lead, uint32_t& bits) {
  if (lead < 0x80) {
    bits = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    bits = lead & 0x1Fu;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    bits = lead & 0x0Fu;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bits = lead & 0x07u;
    return 4;
  }
  return 0;
}

// The character of the sequence at text[at] and its length; length 0 when malformed
// (a missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
uint32_t decodeAt(const std::string& text, size_t at, int& length) {
  uint32_t character = 0;
  length = sequenceLength(static_cast<unsigned char>(text[at]), character);
  if (length == 0 || at + length > text.size()) {
    length = 0;
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) {
      length = 0;
      return 0;
    }
    character = (character << 6) | (next & 0x3Fu);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < smallest[length] || character > 0x10FFFF ||
      (character >= 0xD800 && character <= 0xDFFF)) {
    length = 0;
  }
  return character;
}

// The bytes printText draws nothing for and does not move the pen on.
bool drawsNothing(unsigned char code) { return code <= 10 || code == 255; }

}  // namespace

std::string utf8ToWindows1252(const std::string& utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    int length = 0;
    const uint32_t character = decodeAt(utf8, at, length);
    if (length == 0) {  // one malformed byte, one replacement; decoding goes on after it
      out.push_back(replacement);
      ++at;
      continue;
    }
    const int code = windows1252ByteOf(character);
    out.push_back(code < 0 ? replacement : static_cast<char>(code));
    at += static_cast<size_t>(length);
  }
  return out;
}

InkExtent measureInk(const Font& font, const std::string& text, float scale) {
  InkExtent ink;
  if (font.face == nullptr) return ink;
  bool inked = false;
  float pen = 0.0f;
  for (char byte : text) {
    const unsigned char code = static_cast<unsigned char>(byte);
    if (drawsNothing(code)) continue;
    int left = 0;
    int width = 0;
    try {
      RenderedGlyph glyph(font.face, code);
      left = glyph.left();
      width = glyph.empty() ? 0 : glyph.width();
    } catch (const std::runtime_error&) {
      // A glyph FreeType cannot load has no ink; its advance still counts.
    }
    // A glyph's list moves the pen by its left bearing, draws the bitmap there,
    // then moves it by the advance.
    pen += static_cast<float>(left);
    if (width > 0) {
      const float glyphRight = pen + static_cast<float>(width);
      if (!inked || pen < ink.left) ink.left = pen;
      if (!inked || glyphRight > ink.right) ink.right = glyphRight;
      inked = true;
    }
    pen += font.advance[code];
  }
  ink.left *= scale;
  ink.right *= scale;
  return ink;
}

float measureInkWidth(const Font& font, const std::string& text, float scale) {
  return measureInk(font, text, scale).width();
}

int fontAscent(const Font& font) {
  if (font.face == nullptr || font.face->size == nullptr) return 0;
  return static_cast<int>(font.face->size->metrics.ascender >> 6);
}

int fontDescent(const Font& font) {
  if (font.face == nullptr || font.face->size == nullptr) return 0;
  return static_cast<int>(-(font.face->size->metrics.descender >> 6));
}

int fontLineHeight(const Font& font) {
  if (font.face == nullptr || font.face->size == nullptr) return 0;
  return static_cast<int>(font.face->size->metrics.height >> 6);
}
