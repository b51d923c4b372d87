// Whether this thread has a current OpenGL context: a window (GLUT's or the
// native one) made and its context bound. Pictures, fonts and sheets need one.
// Failures: none. Dependencies: GLX.
#pragma once

// True when an OpenGL context is current on the calling thread.
bool hasCurrentGlContext();
