#include "platform/current_gl_context.h"

#include <GL/glx.h>

bool hasCurrentGlContext() { return glXGetCurrentContext() != nullptr; }
