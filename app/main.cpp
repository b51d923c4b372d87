// 03-Zentrova: opens the window, loads every picture into its sprite slot and
// the four fonts into the font table (game/startup_assets.h), then runs the frame
// loop for good.
#include <cstdlib>

#include "app/app.h"
#include "game/screens.h"
#include "game/startup_assets.h"
#include "platform/media_libraries_private.h"

int main(int, char**) {
  // SDL with no subsystems, shut down at exit; SDL_image needs nothing more.
  const SdlFunctions& sdl = sdlLibrary();
  sdl.SDL_Init(0);
  std::atexit(sdl.SDL_Quit);

  app.createWindow(1024, 768, "03-Zentrova");
  loadGamePictures();
  loadGameFonts();
  app.run(gameFrame);
}
