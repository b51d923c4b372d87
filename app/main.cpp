// 03-Zentrova: opens the window, loads every picture into its sprite slot and
// the four fonts into the font table (app/startup_assets.h), then runs the frame
// loop for good.
#include <SDL/SDL.h>

#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "app/startup_assets.h"
#include "game/screens.h"
#include "text/font.h"
#include "util/fatal_error.h"

int main(int, char**) {
  // SDL with no subsystems, shut down at exit; SDL_image needs nothing more.
  SDL_Init(0);
  std::atexit(SDL_Quit);

  app.createWindow(1024, 768, "03-Zentrova");
  loadGamePictures();
  try {
    for (int i = 0; i < gameFontCount; ++i) createFont(fontTable[i], gameFonts[i], gameFontSize);
  } catch (const std::runtime_error& error) {
    fatalError(error.what());
  }
  app.run(gameFrame);
}
