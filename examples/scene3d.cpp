// scene3d [FRAMES]: three boxes seen through a fly camera, the one under the
// mouse picked by a ray and lit up, and a caption in 3D text from a glyph atlas
// made in memory. Keys (the camera's defaults): Z/S forward and back, Q/D turn,
// A/E sideways, Space/W up and down, Home/End fast turns; Escape quits.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

#include "zentrova_toolkit.h"

int framesLeft = -1;
Transform camera(true, 5);  // a camera moving 5 units per second
const Vec3 kBoxes[3] = {{-3, 0, -10}, {0, 0, -12}, {3, 0, -10}};  // centres; boxes 2 units wide

// The box whose face the ray through the mouse meets first, or -1.
int pickedBox() {
  PickRay ray;
  ray.fromMouse(mouse.x, static_cast<unsigned>(windowHeight - mouse.y));  // y counted down here
  int nearest = -1;
  float best = 1e30f;
  for (int i = 0; i < 3; ++i) {
    const Vec3 low = kBoxes[i].subtract({1, 1, 1}), high = kBoxes[i].add({1, 1, 1});
    float distance = 0;
    if (rayHitsBox(ray.origin, ray.direction, low, high, distance) && distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

void frame() {
  camera.flyControl();
  camera.setPerspective(0, windowWidth / windowHeight, 0.5f, 100);
  camera.apply();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  const int picked = pickedBox();
  for (int i = 0; i < 3; ++i) {
    if (i == picked)
      glColor3f(1, 0.8f, 0.2f);
    else
      glColor3f(0.3f, 0.5f, 0.9f);
    drawBoxCentred(kBoxes[i].x, kBoxes[i].y, kBoxes[i].z, 2, 2, 2);
  }
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  drawSheetTextCentred(sheetTable[0], 0, 2, -12, 0.5f, 0.8f, "Zentrova 3D", 0);
  glDisable(GL_DEPTH_TEST);
  if (keyHeld[VK_ESCAPE] == 1 || --framesLeft == 0) std::exit(0);
}

int main(int argc, char** argv) {
  if (argc > 1) framesLeft = std::atoi(argv[1]);
  app.createWindow(800, 600, "3D toolkit");
  loadFontOrFail(fontTable[0], "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 40);
  loadSheetFromFont(sheetTable[0], fontTable[0]);  // no .txt or .bmp on disk
  app.run(frame);
}
