#include "app/app.h"

#include <GL/gl.h>

#include <cstdlib>

#include "app/glut_backend.h"
#include "gfx/sprite.h"
#include "gfx/texture_loader.h"

App app;
float windowWidth;
float windowHeight;
int32_t screenWidth;
int32_t screenHeight;

void App::createWindow(int32_t w, int32_t h, const std::string& title) {
  openGlutWindow(w, h, title);
  width = w;
  height = h;
  windowWidth = static_cast<float>(w);
  windowHeight = static_cast<float>(h);
  installGlutCallbacks();
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
}

void App::loadSprite(const std::string& path, int32_t slot, bool blackIsTransparent) {
  std::string ownPath = path;
  loadTexture(spriteTable[slot], ownPath, blackIsTransparent);
}

void App::run(FrameFunction frame) {
  setFrameFunction(frame);
  runGlutMainLoop();
  // freeglut returns only if told to; the process still ends through exit.
  std::exit(0);
}
