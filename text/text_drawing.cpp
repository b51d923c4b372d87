// Text drawing: the text's glyphs made if they are drawn for the first time, then
// one glCallLists over the text's bytes with the font's list base,
// under a pixel projection of the viewport. The final transform of a glyph vertex
// is translation (x, y) after the caller's modelview after the scaling.
//
// Limits: uses one level of the projection stack and two of the modelview stack.
// Dependencies: OpenGL 1.1, GLU.
#include "text/text_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Projection of the viewport in pixels, origin at its lower-left corner, pushed
// over the caller's projection; the matrix mode is left as it was.
void pushPixelProjection() {
  glPushAttrib(GL_TRANSFORM_BIT);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0, viewport[2], 0, viewport[3]);
  glPopAttrib();
}

// Saves the state printing touches and sets up textured, alpha-tested, blended
// glyphs drawn through the font's lists; the modelview is pushed.
void pushGlyphState(const Font& font) {
  glPushAttrib(GL_LIST_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glListBase(font.listBase);
}

// Runs the glyph lists with the caller's modelview (scaled) applied after a
// translation to the start point, then restores the state saved above.
void drawGlyphs(float x, float y, const std::string& text, float scale) {
  glScalef(scale, scale, 1);
  GLfloat callerScaled[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, callerScaled);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(x, y, 0);
  glMultMatrixf(callerScaled);
  glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  glPopMatrix();
  glPopAttrib();
}

// Pops the pixel projection and the caller's modelview; blending ends off.
void popMatrices() {
  glPushAttrib(GL_TRANSFORM_BIT);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void printText(const Font& font, float x, float y, const std::string& text, float scale) {
  // A font never created has no lists (GL never names a list 0); with base 0 the
  // bytes would run other fonts' lists.
  if (font.listBase == 0) return;
  makeGlyphs(font, text);  // the glyphs drawn for the first time
  pushPixelProjection();
  pushGlyphState(font);
  drawGlyphs(x, y, text, scale);
  popMatrices();
}

float measureText(const Font& font, const std::string& text, float scale) {
  float width = 0;
  for (unsigned char code : text) width += font.advance[code];
  return width * scale;
}

void printTextCentred(const Font& font, float x, float y, const std::string& text, float scale) {
  float width = measureText(font, text, scale);
  float height = scale * static_cast<float>(font.size);
  printText(font, x - 0.5f * width, y - 0.5f * height, text, scale);
}
