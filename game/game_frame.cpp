// gameFrame: the game's frame as the frame loop runs it.
#include <cstdlib>

#include "app/input.h"
#include "game/screens.h"
#include "platform/keyboard.h"

void gameFrame() {
  drawGameScreen();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}
