/*
 * Draws sprites as textured quads in a current OpenGL context: the draws set blend state and
 * texture through bindSprite, work out edges with y growing upwards, and pass them to emitQuad,
 * which opens its own glBegin, so none may run inside a caller's.
 */
#include "gfx/sprite.h"

#include <GL/gl.h>

#include <algorithm>

// Static storage starts zeroed, so an unfilled slot has texture 0, not -1, and a quad without
// area.
Sprite spriteTable[kSpriteSlotCount];

void setSpriteBlend(bool on) {
  if (on) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

namespace {

// The sprite's blend state (setSpriteBlend) and its texture bound, as every draw starts.
void bindSprite(const Sprite& s) {
  setSpriteBlend(s.blend);
  // Only -1 skips the bind; 0 selects OpenGL's default texture.
  if (s.texture != -1) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
}

// Texture coordinates of a quad's edges: s across, t down from the picture's top row.
struct TexelEdges {
  float left = 0;
  float right = 1;
  float bottom = 1;
  float top = 0;
};

// Texture row 0 (the picture's top row) goes to the top edge.
void emitQuad(float left, float right, float bottom, float top, const TexelEdges& texels = {}) {
  glBegin(GL_QUADS);
  glTexCoord2f(texels.left, texels.top);
  glVertex3f(left, top, 0);
  glTexCoord2f(texels.right, texels.top);
  glVertex3f(right, top, 0);
  glTexCoord2f(texels.right, texels.bottom);
  glVertex3f(right, bottom, 0);
  glTexCoord2f(texels.left, texels.bottom);
  glVertex3f(left, bottom, 0);
  glEnd();
}

}  // namespace

void drawSpriteCentred(const Sprite& s, float x, float y, float scaleX, float scaleY) {
  bindSprite(s);
  // Width 64 at scaleX 2 gives 64: the quad runs from x - 64 to x + 64.
  float hw = 0.5f * scaleX * static_cast<float>(s.width);
  float hh = 0.5f * scaleY * static_cast<float>(s.height);
  emitQuad(x - hw, x + hw, y - hh, y + hh);
}

void drawSpriteFromCorner(const Sprite& s, float x, float y, float scaleX, float scaleY) {
  bindSprite(s);
  emitQuad(x, x + scaleX * static_cast<float>(s.width), y,
           y + scaleY * static_cast<float>(s.height));
}

void drawSpritePart(const Sprite& s, float left, float bottom, float right, float top) {
  bindSprite(s);
  const float width = static_cast<float>(s.width);
  const float height = static_cast<float>(s.height);
  left = std::max(left, 0.0f);
  bottom = std::max(bottom, 0.0f);
  right = std::min(right, width);
  top = std::min(top, height);
  // A zero-sized picture also ends here, before the divisions below.
  if (left >= right || bottom >= top) return;
  TexelEdges texels;
  texels.left = left / width;
  texels.right = right / width;
  // t runs down while y runs up: with height 100, bottom 25 and top 75 give 0.75 and 0.25.
  texels.bottom = (height - bottom) / height;
  texels.top = (height - top) / height;
  emitQuad(left, right, bottom, top, texels);
}
