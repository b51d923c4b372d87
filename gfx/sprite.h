// Sprites: one loaded picture as an OpenGL texture, the sprite table (kSpriteSlotCount slots),
// and quad drawing centred on a point or from the lower-left corner (whole or a part).
//
// Drawing saves and restores nothing: the sprite's blend state and its texture
// binding stay in force afterwards, and the current colour tints the texture.
//
// Example:
//
//     app.loadSprite("Images/ship.png", 3, true);               // slot 3, black transparent
//     drawSpriteCentred(spriteTable[3], 512, 384, 1, 1);         // centred on (512, 384)
//     drawSpriteFromCorner(spriteTable[3], 0, 0, 0.5f, 0.5f);    // half size, from (0, 0)
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL, util/toolkit_limits.h.
#pragma once

#include <cstdint>

#include "util/toolkit_limits.h"

struct Sprite {
  int32_t texture;  // GL texture name; -1 draws with whatever is bound
  int32_t width;    // picture size in pixels, as read from the file
  int32_t height;
  bool blend;  // true: alpha blended; false: opaque
};

extern Sprite spriteTable[kSpriteSlotCount];

// on: GL_BLEND with source alpha over one minus source alpha; off: no blending.
void setSpriteBlend(bool on);
// One textured quad of width*scaleX by height*scaleY centred on (x, y).
void drawSpriteCentred(const Sprite& s, float x, float y, float scaleX, float scaleY);
// One textured quad of width*scaleX by height*scaleY with lower-left corner (x, y).
void drawSpriteFromCorner(const Sprite& s, float x, float y, float scaleX, float scaleY);
// The part of drawSpriteFromCorner(s, 0, 0, 1, 1) inside the rectangle [left, right]
// x [bottom, top]: that rectangle, cut to the picture, with the texels the whole
// picture shows there, so its pixels are the whole picture's. Binds as the draws
// above do; an empty part draws nothing.
void drawSpritePart(const Sprite& s, float left, float bottom, float right, float top);
