// Sheet text: bitmap text drawn from a sprite sheet (gfx/sprite_sheet.h), one
// textured quad per byte whose cell is present, in three dimensions (current
// model-view space, at a depth, optionally scaled and shaded in one of the
// sheet's ten styles) or in window pixels over the scene.
//
// Three-dimensional text puts back what it changes except the bound texture,
// the blend function and the alpha function (alpha testing ends off). Overlay
// text uses the shared savedRenderState block (scene3d/render_state.h), so it
// must not be nested with the gizmo drawing, and leaves alpha testing on.
// Needs a current GL context to draw.
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL, app/app.h (window size), gfx/sprite_sheet.h and
// scene3d/render_state.h.
#pragma once

#include <string>

#include "gfx/sprite_sheet.h"

// Alpha of three-dimensional sheet text; 1 at program start.
extern float textAlpha;

// Advance of text drawn with cells charWidth wide for the widest cell (spaces 0.3 · charWidth),
// as drawSheetText draws it with both sizes given; charWidth -1 measures the pixel form
// (both sizes -1: the cells' own advances, spaces 0.3 of the widest cell's pixels).
float measureSheetText(const SpriteSheet& sheet, float charWidth, const std::string& text);

// Draws text with its baseline from (x, y) at depth z; cells scaled so the widest is charWidth
// and the tallest row charHeight (-1 for both keeps atlas pixels and the cells' own advances);
// style picks styles[(int)((style + 0.001) · 10) % 10]; flat or shaded, the text's alpha is
// textAlpha. A space advances 0.3 · charWidth, or 0.3 of the widest cell's pixels when charWidth
// is -1. Returns the pen advance; 0 and nothing drawn for a sheet without an atlas.
float drawSheetText(const SpriteSheet& sheet, float x, float y, float z, float charWidth,
                    float charHeight, const std::string& text, float style);

// drawSheetText centred on x by its advance at the same two sizes; returns the width drawn.
float drawSheetTextCentred(const SpriteSheet& sheet, float x, float y, float z, float charWidth,
                           float charHeight, const std::string& text, float style);

// drawSheetText at full alpha, then again with alpha echoAlpha, offset by a tenth of
// (echoX · charWidth, echoY · charHeight); textAlpha ends at 1.
void drawSheetTextEcho(const SpriteSheet& sheet, float x, float y, float z, float charWidth,
                       float charHeight, const std::string& text, float style, float echoAlpha,
                       float echoX, float echoY);

// Draws text in atlas pixels with its baseline from window pixel (x, y), y up, glyphs snapped
// to whole pixels, 3 pixels between cells and 6 for a space. Returns the pen advance.
float drawSheetText2D(const SpriteSheet& sheet, float x, float y, const std::string& text);
