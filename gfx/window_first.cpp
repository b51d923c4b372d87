#include "gfx/window_first.h"

#include "platform/current_gl_context.h"
#include "util/fatal_error.h"

std::string windowFirstMessage(const std::string& path) {
  return "Cannot load " + path +
         " before the window exists: create the window first (app.createWindow), then load "
         "pictures, fonts and sheets";
}

void requireWindowFor(const std::string& path) {
  if (!hasCurrentGlContext()) fatalError(windowFirstMessage(path));
}
