/*
 * Asks GLX what is current on the calling thread, keeps no state, and queries GL only then.
 */
#include "platform/current_gl_context.h"

#include <GL/gl.h>
#include <GL/glx.h>

bool hasCurrentGlContext() { return glXGetCurrentContext() != nullptr; }

int32_t largestTextureSide() {
  if (glXGetCurrentContext() == nullptr) return 0;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return largest > 0 ? largest : 0;
}
