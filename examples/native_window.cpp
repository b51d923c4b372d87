// native_window [FRAMES]: the toolkit's own desktop window (no GLUT), with a
// frame loop of the program's own: messages pumped, a turning triangle drawn in
// window pixels (y down in this window), buffers swapped. Closing the window
// ends the program (its window procedure exits with status 0).
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "zentrova_toolkit.h"

int main(int argc, char** argv) {
  int framesLeft = argc > 1 ? std::atoi(argv[1]) : -1;
  nativeWindow.create("Native window", 640, 480, 0, false);
  if (nativeWindow.hwnd == nullptr) return 1;  // create has said why on standard error
  nativeWindow.initGL();
  for (float turn = 0; framesLeft != 0; turn += 0.02f, --framesLeft) {
    pumpNativeMessages();  // size, mouse and close reach nativeWindow's window procedure
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // initGL leaves depth testing on
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    for (int corner = 0; corner < 3; ++corner) {
      const float angle = turn + corner * 2.094f;
      glColor3f(corner == 0, corner == 1, corner == 2);
      glVertex2f(320 + 150 * std::cos(angle), 240 + 150 * std::sin(angle));
    }
    glEnd();
    SwapBuffers(nativeWindow.dc);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));  // about 60 frames a second
  }
}
