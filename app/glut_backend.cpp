// The App's GLUT side: the window, the main loop and every callback GLUT calls.
#include "app/glut_backend.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cctype>
#include <cstdlib>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "platform/desktop_window.h"
#include "platform/keyboard.h"
#include "sound/sound_system.h"

namespace {

FrameFunction frameFunction = nullptr;

}  // namespace

void App::createWindow(int32_t w, int32_t h, const std::string& title) {
  static char argumentZero[] = "myprogram";
  static char* argv[] = {argumentZero, nullptr};
  int argc = 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  // As asked when it fits the desktop's work area; else as large as fits at the scene's shape,
  // and placed inside it. The scene keeps its logical size and stretches, as after any resize.
  WindowPlacement placement = firstWindowPlacement(w, h);
  glutInitWindowSize(placement.width, placement.height);
  if (placement.placed) glutInitWindowPosition(placement.x, placement.y);
  glutCreateWindow(title.c_str());
  // Known to the desktop: the program's name as instance, capitalised as class (the desktop
  // entry's StartupWMClass); its icon pictures follow the first frame (displayFrame).
  std::string className = programName();
  className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  identifyCurrentWindow(className);
  width = w;
  height = h;
  windowWidth = static_cast<float>(placement.width);
  windowHeight = static_cast<float>(placement.height);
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

void App::run(FrameFunction frame) {
  setFrameFunction(frame);
  glutMainLoop();
  // freeglut returns only if told to; the process still ends through exit.
  std::exit(0);
}

void setFrameFunction(FrameFunction frame) { frameFunction = frame; }

void onReshape(int w, int h) {
  // The window's size as last known: the mouse callbacks flip y with it.
  windowWidth = static_cast<float>(w);
  windowHeight = static_cast<float>(h);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, app.width, 0, app.height);
  // The pointer did not move but the window under it did: what it is over is read again.
  int pointerX = 0, pointerY = 0;
  if (pointerInCurrentWindow(pointerX, pointerY)) onMouseMotion(pointerX, pointerY);
}

void displayFrame() {
  frameClock.tick();
  keyboard.update();
  // F11 and Alt+Return switch between windowed and full screen (two in one frame cancel out).
  if (takeFullScreenToggles() % 2 != 0) toggleFullScreenOfCurrentWindow();
  // A window manager slow to say how large its frame is: the first window is fitted again.
  refitFirstWindowOnceFramed();
  mouse.update();
  soundSystem.update();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (frameFunction != nullptr) frameFunction();
  glutSwapBuffers();
  glutPostRedisplay();
  static bool iconsShown = false;
  if (!iconsShown) {
    iconsShown = true;
    showProgramIconsOnCurrentWindow();
  }
}

void onMouseButton(int button, int state, int x, int y) {
  bool down = (state != GLUT_UP);
  if (button == GLUT_LEFT_BUTTON) mouse.leftDown = down;
  if (button == GLUT_MIDDLE_BUTTON) mouse.middleDown = down;
  if (button == GLUT_RIGHT_BUTTON) mouse.rightDown = down;
  mouse.pendingX = x;
  // GLUT counts y down from the top edge, the mouse record up from the bottom: in a window 768
  // high, a reported 100 becomes 668.
  mouse.pendingY = static_cast<int32_t>(windowHeight - y);
}

void onMouseMotion(int x, int y) {
  mouse.pendingX = x;
  mouse.pendingY = static_cast<int32_t>(windowHeight - y);
}

void installKeyboardCallbacks() { watchKeyboardOfCurrentWindow(); }
