#include "app/app.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdlib>

#include "app/frame_clock.h"
#include "app/input.h"
#include "gfx/sprite.h"
#include "gfx/texture_loader.h"
#include "platform/keyboard.h"
#include "sound/sound_system.h"

App app;
float windowWidth;
float windowHeight;
int32_t screenWidth;
int32_t screenHeight;

void App::createWindow(int32_t w, int32_t h, const std::string& title) {
  static char programName[] = "myprogram";
  static char* argv[] = {programName, nullptr};
  int argc = 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(w, h);
  glutCreateWindow(title.c_str());
  width = w;
  height = h;
  windowWidth = static_cast<float>(w);
  windowHeight = static_cast<float>(h);
  glutMouseFunc(onMouseButton);
  glutMotionFunc(onMouseMotion);
  glutPassiveMotionFunc(onMouseMotion);
  glutReshapeFunc(onReshape);
  glutDisplayFunc(displayFrame);
  // Key events only feed the platform's keyboard snapshot; the frame reads that.
  installKeyboardCallbacks();
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
}

void App::loadSprite(const std::string& path, int32_t slot, bool blackIsTransparent) {
  std::string ownPath = path;
  loadTexture(spriteTable[slot], ownPath, blackIsTransparent);
}

void App::run() {
  glutMainLoop();
  // freeglut returns only if told to; the process still ends through exit.
  std::exit(0);
}

void onReshape(int w, int h) {
  // The window's size as last known: the mouse callbacks flip y with it.
  windowWidth = static_cast<float>(w);
  windowHeight = static_cast<float>(h);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, app.width, 0, app.height);
}

void displayFrame() {
  frameClock.tick();
  keyboard.update();
  mouse.update();
  soundSystem.update();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gameFrame();
  glutSwapBuffers();
  glutPostRedisplay();
}

// Programs without a game frame (tools, tests) get an empty one.
__attribute__((weak)) void gameFrame() {}
