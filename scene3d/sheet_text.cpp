// Sheet text: pixel-addressed texture matrix, cell quads, styles and the
// overlay form.
//
// Limits: uses one level of the texture stack; overlay text also one level of
// the projection and model-view stacks. A sheet whose maxCellWidth or
// maxLineHeight is 0 gives non-finite sizes when scaled.
// Depends on OpenGL, app/app.h, gfx/sprite_sheet.h, scene3d/render_state.h.
#include "scene3d/sheet_text.h"

#include <GL/gl.h>

#include <cmath>

#include "app/app.h"
#include "scene3d/render_state.h"

float textAlpha = 1.0f;

namespace {

const unsigned char kSpace = 32;

bool isPresent(const SheetCell& cell) { return cell.xLeft != 0; }

// The walk every sheet text takes: onSpace() for each space, onCell(cell) for each
// byte whose cell is present; bytes without a cell are skipped.
template <typename OnSpace, typename OnCell>
void walkText(const SpriteSheet& sheet, const std::string& text, OnSpace onSpace, OnCell onCell) {
  for (unsigned char b : text) {
    if (b == kSpace) {
      onSpace();
      continue;
    }
    const SheetCell& cell = sheet.cells[b];
    if (isPresent(cell)) onCell(cell);
  }
}

// Texture matrix under which (column, row) with rows from the atlas top addresses that pixel.
// The atlas texture holds the picture top row first (t = 0 is the top edge), so rows scale
// straight onto t; a flipped matrix would sample the mirror image of the atlas.
void pushPixelTextureMatrix(const SpriteSheet& sheet) {
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glScalef(1.0f / static_cast<float>(sheet.atlasWidth),
           1.0f / static_cast<float>(sheet.atlasHeight), 1);
}

// Texturing from the sheet's atlas, alpha-tested and blended, in texture environment envMode.
void setGlyphState(const SpriteSheet& sheet, GLint envMode) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, sheet.texture);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The style of the first decimal of style + 0.001, or null (flat text) for a negative or
// non-numeric style, which names no entry.
const SheetStyle* styleOf(const SpriteSheet& sheet, float style) {
  double tenths = std::floor((style + 0.001) * 10);
  if (!(tenths >= 0)) return nullptr;
  return &sheet.styles[static_cast<int>(std::fmod(tenths, 10))];
}

bool isShaded(const SheetStyle* style) {
  return style && (style->topColour != 0 || style->bottomColour != 0);
}

// Packed 0xRRGGBB over 256, tinted by base, with the text's alpha.
void setPackedColour(int32_t packed, const float base[4]) {
  float red = static_cast<float>(packed >> 16) / 256;
  float green = static_cast<float>((packed >> 8) % 256) / 256;
  float blue = static_cast<float>(packed % 256) / 256;
  glColor4f(red * base[0], green * base[1], blue * base[2], textAlpha);
}

// How one three-dimensional text is drawn: depth, sizes and shading colours.
struct GlyphLayout {
  float z;
  float charWidth;
  float charHeight;
  const SheetStyle* shading;  // null when flat
  const float* startColour;   // colour current when drawing began
};

// Sizes given as -1 keep atlas pixels.
bool keepsPixels(float size) { return size == -1; }

// Pen advance of a space: 0.3 of the widest cell, in pixels when charWidth keeps them.
float spaceAdvance(const SpriteSheet& sheet, float charWidth) {
  if (keepsPixels(charWidth)) return 0.3f * static_cast<float>(sheet.maxCellWidth);
  return 0.3f * charWidth;
}

// Drawn width of a present cell (atlas pixels when charWidth is -1).
float cellWidth(const SpriteSheet& sheet, const SheetCell& cell, float charWidth) {
  float gw = static_cast<float>(cell.xRight - cell.xLeft);
  if (keepsPixels(charWidth)) return gw;
  return gw / static_cast<float>(sheet.maxCellWidth) * charWidth;
}

// Pen advance of a present cell drawn gw wide.
float cellAdvance(const SheetCell& cell, float gw, float charWidth, float charHeight) {
  if (keepsPixels(charHeight)) return cell.advance;
  return gw + 0.07f * charWidth;
}

// The pen advance drawSheetText gives text at these sizes, drawing nothing.
float textAdvance(const SpriteSheet& sheet, float charWidth, float charHeight,
                  const std::string& text) {
  float width = 0;
  walkText(
      sheet, text, [&] { width += spaceAdvance(sheet, charWidth); },
      [&](const SheetCell& cell) {
        width += cellAdvance(cell, cellWidth(sheet, cell, charWidth), charWidth, charHeight);
      });
  return width;
}

// Emits one cell's quad with its left edge at pen and its baseline at y; returns the advance.
float emitCell(const SpriteSheet& sheet, const SheetCell& cell, float pen, float y,
               const GlyphLayout& layout) {
  float gw = cellWidth(sheet, cell, layout.charWidth);
  float gh = static_cast<float>(cell.yDown - cell.yUp);
  if (!keepsPixels(layout.charWidth)) {
    gh = gh / static_cast<float>(sheet.maxLineHeight) * layout.charHeight;
  }
  float y0 = y - static_cast<float>(cell.yDown - cell.yAlign) /
                     static_cast<float>(cell.yDown - cell.yUp) * gh;
  float left = static_cast<float>(cell.xLeft);
  float right = static_cast<float>(cell.xRight);
  float top = static_cast<float>(cell.yUp);
  float bottom = static_cast<float>(cell.yDown);
  const SheetStyle* shading = layout.shading;
  if (shading) setPackedColour(shading->bottomColour, layout.startColour);
  glTexCoord2f(left, bottom);
  glVertex3f(pen, y0, layout.z);
  if (shading) setPackedColour(shading->topColour, layout.startColour);
  glTexCoord2f(left, top);
  glVertex3f(pen, y0 + gh, layout.z);
  if (shading) setPackedColour(shading->topColour, layout.startColour);
  glTexCoord2f(right, top);
  glVertex3f(pen + gw, y0 + gh, layout.z);
  if (shading) setPackedColour(shading->bottomColour, layout.startColour);
  glTexCoord2f(right, bottom);
  glVertex3f(pen + gw, y0, layout.z);
  return cellAdvance(cell, gw, layout.charWidth, layout.charHeight);
}

// Emits one overlay cell's quad at integer pen and baseline y; returns the new pen.
int emitCell2D(const SheetCell& cell, int pen, float y) {
  int w = cell.xRight - cell.xLeft;
  int base = static_cast<int>(y - static_cast<float>(cell.yDown - cell.yAlign));
  int top = base + (cell.yDown - cell.yUp);
  float left = static_cast<float>(cell.xLeft);
  float right = static_cast<float>(cell.xRight);
  float texTop = static_cast<float>(cell.yUp);
  float texBottom = static_cast<float>(cell.yDown + 1);
  glTexCoord2f(left, texBottom);
  glVertex2i(pen, base);
  glTexCoord2f(left, texTop);
  glVertex2i(pen, top);
  glTexCoord2f(right, texTop);
  glVertex2i(pen + w, top);
  glTexCoord2f(right, texBottom);
  glVertex2i(pen + w, base);
  return pen + w + 3;
}

}  // namespace

float measureSheetText(const SpriteSheet& sheet, float charWidth, const std::string& text) {
  // A given width measures the scaled form; -1 the pixel form with the cells' own advances.
  return textAdvance(sheet, charWidth, keepsPixels(charWidth) ? -1 : charWidth, text);
}

float drawSheetText(const SpriteSheet& sheet, float x, float y, float z, float charWidth,
                    float charHeight, const std::string& text, float style) {
  if (sheet.atlasWidth == 0 || sheet.atlasHeight == 0) return 0;
  SavedRenderState saved;
  saved.save();

  pushPixelTextureMatrix(sheet);
  glMatrixMode(GL_MODELVIEW);
  setGlyphState(sheet, GL_MODULATE);

  const SheetStyle* chosen = styleOf(sheet, style);
  GlyphLayout layout{z, charWidth, charHeight, isShaded(chosen) ? chosen : nullptr, saved.colour};
  if (layout.shading) glShadeModel(GL_SMOOTH);

  glBegin(GL_QUADS);
  const float textColour[4] = {saved.colour[0], saved.colour[1], saved.colour[2], textAlpha};
  glColor4fv(textColour);
  float pen = x;
  walkText(
      sheet, text, [&] { pen += spaceAdvance(sheet, charWidth); },
      [&](const SheetCell& cell) { pen += emitCell(sheet, cell, pen, y, layout); });
  glEnd();

  glDisable(GL_ALPHA_TEST);
  saved.restore();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return pen - x;
}

float drawSheetTextCentred(const SpriteSheet& sheet, float x, float y, float z, float charWidth,
                           float charHeight, const std::string& text, float style) {
  // Measured at both sizes, so that the text drawn is the text centred.
  float width = textAdvance(sheet, charWidth, charHeight, text);
  return drawSheetText(sheet, x - width / 2, y, z, charWidth, charHeight, text, style);
}

void drawSheetTextEcho(const SpriteSheet& sheet, float x, float y, float z, float charWidth,
                       float charHeight, const std::string& text, float style, float echoAlpha,
                       float echoX, float echoY) {
  textAlpha = 1;
  drawSheetText(sheet, x, y, z, charWidth, charHeight, text, style);
  textAlpha = echoAlpha;
  drawSheetText(sheet, x + charWidth * echoX * 0.1f, y + charHeight * echoY * 0.1f, z, charWidth,
                charHeight, text, style);
  textAlpha = 1;
}

float drawSheetText2D(const SpriteSheet& sheet, float x, float y, const std::string& text) {
  // The model-view is saved whatever mode is current, so the stacks popped below are
  // the ones pushed here.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  pushPixelTextureMatrix(sheet);
  glMatrixMode(GL_MODELVIEW);
  // Saved before the overlay viewport is set, so the caller's viewport comes back.
  savedRenderState.save();
  setOverlay2D(static_cast<int>(windowWidth), static_cast<int>(windowHeight), false);

  setGlyphState(sheet, GL_REPLACE);
  glBegin(GL_QUADS);
  int pen = static_cast<int>(x);
  walkText(
      sheet, text, [&] { pen += 6; },
      [&](const SheetCell& cell) { pen = emitCell2D(cell, pen, y); });
  glEnd();

  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  savedRenderState.restore();
  return static_cast<float>(pen) - x;
}
