// Whether this thread has a current OpenGL context: a window (GLUT's or the
// native one) made and its context bound. Pictures, fonts and sheets need one.
// Also the largest texture side that context takes.
//
// Failures: none.
// Depends on: GLX, OpenGL.
#pragma once

#include <cstdint>

// True when an OpenGL context is current on the calling thread.
bool hasCurrentGlContext();

// The largest texture side (GL_MAX_TEXTURE_SIZE) of the calling thread's current
// context; 0 without a context or where the driver gives none.
int32_t largestTextureSide();
