// sprites_input [FRAMES [PICTURE]]: a picture as a sprite, moved with the arrow
// keys and put where the left mouse button clicks; Escape quits. FRAMES > 0 stops
// after that many frames (for tests).

#include <cstdlib>

#include "zentrova_toolkit.h"

int framesLeft = -1;
float shipX = 320, shipY = 240;  // scene units: origin bottom-left, y up

void frame() {
  const float step = 200 * frameClock.dt;   // 200 units per second
  if (keyHeld[VK_LEFT] > 0) shipX -= step;  // > 0: held; == 1: pressed this frame
  if (keyHeld[VK_RIGHT] > 0) shipX += step;
  if (keyHeld[VK_UP] > 0) shipY += step;
  if (keyHeld[VK_DOWN] > 0) shipY -= step;
  if (mouse.leftHeld == 1) {  // the mouse is in window pixels, y up: scale to the scene
    shipX = mouse.x * app.width / windowWidth;
    shipY = mouse.y * app.height / windowHeight;
  }
  drawSpriteCentred(spriteTable[0], shipX, shipY, 4, 4);
  if (keyHeld[VK_ESCAPE] == 1 || --framesLeft == 0) std::exit(0);
}

int main(int argc, char** argv) {
  if (argc > 1) framesLeft = std::atoi(argv[1]);
  app.createWindow(640, 480, "Sprites and input");  // the window first, then pictures and fonts
  app.loadSprite(argc > 2 ? argv[2] : "/usr/share/pixmaps/debian-logo.png", 0, false);
  app.run(frame);
}
