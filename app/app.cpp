// The application's records; its GLUT side (createWindow, run and the
// callbacks) is app/glut_backend.cpp.
#include "app/app.h"

#include "gfx/sprite.h"
#include "gfx/texture_loader.h"

App app;
float windowWidth;
float windowHeight;
int32_t screenWidth;
int32_t screenHeight;

void App::loadSprite(const std::string& path, int32_t slot, bool blackIsTransparent) {
  loadTexture(spriteTable[slot], path, blackIsTransparent);
}
