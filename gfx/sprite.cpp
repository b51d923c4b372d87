#include "gfx/sprite.h"

#include <GL/gl.h>

Sprite spriteTable[kSpriteSlotCount];

void setSpriteBlend(bool on) {
  if (on) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

void bindSprite(const Sprite& s) {
  setSpriteBlend(s.blend);
  if (s.texture != -1) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
}

namespace {

// Texture row 0 (the picture's top row) goes to the top edge.
void emitQuad(float left, float right, float bottom, float top) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(left, top, 0);
  glTexCoord2f(1, 0);
  glVertex3f(right, top, 0);
  glTexCoord2f(1, 1);
  glVertex3f(right, bottom, 0);
  glTexCoord2f(0, 1);
  glVertex3f(left, bottom, 0);
  glEnd();
}

}  // namespace

void drawSpriteCentred(const Sprite& s, float x, float y, float scaleX, float scaleY) {
  bindSprite(s);
  float hw = 0.5f * scaleX * static_cast<float>(s.width);
  float hh = 0.5f * scaleY * static_cast<float>(s.height);
  emitQuad(x - hw, x + hw, y - hh, y + hh);
}

void drawSpriteFromCorner(const Sprite& s, float x, float y, float scaleX, float scaleY) {
  bindSprite(s);
  emitQuad(x, x + scaleX * static_cast<float>(s.width), y,
           y + scaleY * static_cast<float>(s.height));
}
