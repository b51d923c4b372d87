// Render state snapshots, the default 3D state, the 2D overlay projection, the
// streaming texture and colour conversions. Depends on OpenGL and GLU.
#include "scene3d/render_state.h"

#include <GL/glu.h>

// Copies parts of the OpenGL state into fields and writes them back, sets fixed 3D and overlay
// states, feeds a texture from a pixel buffer and converts colours between floats and bytes. The
// two snapshot types replay in restore what their last reading stored, so the reading must come
// first, with a GL context current. This shared block holds one snapshot, and a second save before
// the restore overwrites it.
SavedRenderState savedRenderState;

namespace {

void enableIf(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

bool isOn(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

}  // namespace

GlState::GlState() { capture(); }

void GlState::capture() {
  texture2D = isOn(GL_TEXTURE_2D);
  blend = isOn(GL_BLEND);
  glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
  glGetFloatv(GL_CURRENT_COLOR, colour);
}

void GlState::restore() const {
  enableIf(GL_TEXTURE_2D, texture2D);
  enableIf(GL_BLEND, blend);
  glShadeModel(static_cast<GLenum>(shadeModel));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
  glColor4f(colour[0], colour[1], colour[2], colour[3]);
}

void SavedRenderState::save() {
  depthTest = isOn(GL_DEPTH_TEST);
  texture2D = isOn(GL_TEXTURE_2D);
  blend = isOn(GL_BLEND);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
  glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetIntegerv(GL_VIEWPORT, viewport);
}

// Matrices are not part of the block and boundTexture is not written back, so code in between must
// undo its own matrix changes and leaves its last texture bound.
void SavedRenderState::restore() const {
  enableIf(GL_DEPTH_TEST, depthTest);
  enableIf(GL_TEXTURE_2D, texture2D);
  enableIf(GL_BLEND, blend);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
  glShadeModel(static_cast<GLenum>(shadeModel));
  glColor4fv(colour);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void setDefault3DState() {
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  // Texels replace the current colour here; drawing that wants a tint must select GL_MODULATE
  // itself.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glShadeModel(GL_FLAT);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  // Filters belong to the bound texture object, so these two calls change only the texture bound
  // at this moment.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void setOverlay2D(int width, int height, bool yDown) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (yDown) {
    gluOrtho2D(0, width, height, 0);
  } else {
    gluOrtho2D(0, width, 0, height);
  }
  // The model-view matrix is selected but not reset, so a transform left in it still moves the
  // overlay.
  glMatrixMode(GL_MODELVIEW);
}

void StreamTexture::update() {
  if (frame == -1) return;
  if (!created) {
    created = true;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and the default minifying filter would need mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kStreamTextureSide, kStreamTextureSide, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, pixels);
    uploadedFrame = frame;
    return;
  }
  // Bound before the frame check, so the texture is current on return even when nothing new is
  // uploaded.
  glBindTexture(GL_TEXTURE_2D, texture);
  if (frame == uploadedFrame) return;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kStreamTextureSide, kStreamTextureSide, GL_RGB,
                  GL_UNSIGNED_BYTE, pixels);
  uploadedFrame = frame;
}

void unpackColour(int packed, Vec3& out) {
  // Arithmetic shifts and truncating remainders: plain low bytes for packed >= 0.
  const int b0 = packed % 256;
  const int b1 = (packed >> 8) % 256;
  const int b2 = (packed >> 16) % 256;
  out = Vec3(b0 / 255.0f, b1 / 255.0f, b2 / 255.0f);
}

namespace {
// A component held to [0, 1], not a number as 0, as a byte truncated towards zero. Held
// before the conversion: a float out of int's range makes the conversion undefined.
int componentByte(float component) {
  if (!(component > 0)) return 0;
  if (component > 1) return 255;
  return static_cast<int>(component * 255);
}
}  // namespace

// Red goes into the low byte, matching unpackColour: (1, 0.5, 0) gives bytes 255, 127, 0 and packs
// to 127 * 256 + 255 = 32767.
void packColour(const Vec3& colour, int& out) {
  const int red = componentByte(colour.x);
  const int green = componentByte(colour.y);
  const int blue = componentByte(colour.z);
  out = (blue * 256 + green) * 256 + red;
}

// Swaps in place and returns the address count * stride bytes on, or pixels itself when count is
// 0. Each pixel needs at least three bytes; any fourth stays untouched.
uint8_t* swapRedBlue(uint8_t* pixels, int count, int stride) {
  uint8_t* pixel = pixels;
  for (int i = 0; i < count; ++i, pixel += stride) {
    const uint8_t red = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = red;
  }
  return pixel;
}
