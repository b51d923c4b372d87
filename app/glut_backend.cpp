// The App's GLUT side: the window, the main loop and every callback GLUT calls.
#include "app/glut_backend.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdlib>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "platform/keyboard.h"
#include "sound/sound_system.h"

namespace {

FrameFunction frameFunction = nullptr;

}  // namespace

void App::createWindow(int32_t w, int32_t h, const std::string& title) {
  // glutInit takes a modifiable argument vector, so it gets writable static arrays, closed by a
  // null as main's would be.
  static char programName[] = "myprogram";
  static char* argv[] = {programName, nullptr};
  int argc = 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(w, h);
  glutCreateWindow(title.c_str());
  // onReshape builds its projection from these two, so they must be set before the main loop
  // delivers the first reshape.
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
  // The ranges are the scene's, not the window's: with a 1024 wide scene in a 512 pixel window, x
  // = 1024 still falls on the right edge.
  gluOrtho2D(0, app.width, 0, app.height);
}

void displayFrame() {
  // The clock and the input records advance before the frame function, so it sees this frame's
  // time, key counters and mouse position rather than the last frame's.
  frameClock.tick();
  keyboard.update();
  mouse.update();
  soundSystem.update();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // onReshape leaves the projection matrix selected; without this switch the identity load would
  // wipe the scene's projection.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (frameFunction != nullptr) frameFunction();
  glutSwapBuffers();
  // GLUT calls the display callback only on request, so this line is what keeps the frames coming.
  glutPostRedisplay();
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

int virtualKeyOfSpecial(int glutKey) {
  // Both code ranges are consecutive, so the offset from F1 carries over: GLUT_KEY_F3 gives VK_F1
  // + 2, which is VK_F3.
  if (glutKey >= GLUT_KEY_F1 && glutKey <= GLUT_KEY_F12) return VK_F1 + glutKey - GLUT_KEY_F1;
  switch (glutKey) {
    case GLUT_KEY_LEFT: return VK_LEFT;
    case GLUT_KEY_UP: return VK_UP;
    case GLUT_KEY_RIGHT: return VK_RIGHT;
    case GLUT_KEY_DOWN: return VK_DOWN;
    case GLUT_KEY_PAGE_UP: return VK_PRIOR;
    case GLUT_KEY_PAGE_DOWN: return VK_NEXT;
    case GLUT_KEY_HOME: return VK_HOME;
    case GLUT_KEY_END: return VK_END;
    case GLUT_KEY_INSERT: return VK_INSERT;
    case GLUT_KEY_DELETE: return VK_DELETE;
    case GLUT_KEY_NUM_LOCK: return VK_NUMLOCK;
    case GLUT_KEY_BEGIN: return VK_CLEAR;
    case GLUT_KEY_SHIFT_L: return VK_LSHIFT;
    case GLUT_KEY_SHIFT_R: return VK_RSHIFT;
    case GLUT_KEY_CTRL_L: return VK_LCONTROL;
    case GLUT_KEY_CTRL_R: return VK_RCONTROL;
    case GLUT_KEY_ALT_L: return VK_LMENU;
    case GLUT_KEY_ALT_R: return VK_RMENU;
    case GLUT_KEY_SUPER_L: return VK_LWIN;
    case GLUT_KEY_SUPER_R: return VK_RWIN;
    default: return 0;
  }
}

namespace {

// glutGetModifiers is valid only while GLUT is running an input callback, so call this from the
// key callbacks alone.
bool ctrlHeld() { return (glutGetModifiers() & GLUT_ACTIVE_CTRL) != 0; }

void onCharacterDown(unsigned char key, int, int) {
  // With Ctrl down, letters arrive as control characters: Ctrl+H and Backspace are both 8. The
  // Ctrl state therefore goes along with the character.
  platformKeyPressed(virtualKeyOfCharacterPress(key, ctrlHeld()));
}
void onCharacterUp(unsigned char key, int, int) {
  platformKeyReleased(virtualKeyOfCharacterRelease(key, ctrlHeld()));
}
void onSpecialDown(int key, int, int) { platformKeyPressed(virtualKeyOfSpecial(key)); }
void onSpecialUp(int key, int, int) { platformKeyReleased(virtualKeyOfSpecial(key)); }

}  // namespace

// GLUT ties these callbacks to the current window, so one must exist before this runs;
// createWindow calls it after glutCreateWindow.
void installKeyboardCallbacks() {
  watchFocusOfCurrentWindow();
  glutIgnoreKeyRepeat(1);
  glutKeyboardFunc(onCharacterDown);
  glutKeyboardUpFunc(onCharacterUp);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(onSpecialUp);
}
