// 03-Zentrova: opens the window, loads every picture into its sprite slot and
// the four fonts into the font table, then runs the frame loop for good.
#include <SDL/SDL.h>

#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "text/font.h"
#include "util/fatal_error.h"

namespace {

struct PictureEntry {
  const char* path;
  int slot;
  bool blackIsTransparent;
};

// The contract between start-up and the game's drawing code: which picture
// goes into which sprite slot.
const PictureEntry kPictures[] = {
    {"Images/A1.bmp", 0, true},           {"Images/A2.bmp", 1, true},
    {"Images/B1.bmp", 2, true},           {"Images/B2.bmp", 3, true},
    {"Images/C1.bmp", 4, true},           {"Images/C2.bmp", 5, true},
    {"Images/D1.bmp", 20, true},          {"Images/D2.bmp", 21, true},
    {"Images/E1.bmp", 22, true},          {"Images/E2.bmp", 23, true},
    {"Images/V.png", 6, true},            {"Images/missile1.png", 7, false},
    {"Images/missile2.bmp", 8, true},     {"Images/background1.jpg", 10, false},
    {"Images/titre.png", 11, false},      {"Images/bouton.png", 12, false},
    {"Images/background2.jpg", 13, false}, {"Images/brique.png", 14, false},
};

const char* const kFonts[] = {
    "Images/ClassicRaw.ttf",
    "Images/Smash.ttf",
    "Images/Janda.ttf",
    "Images/NotTuned.ttf",
};

}  // namespace

int main(int, char**) {
  // SDL with no subsystems, shut down at exit; SDL_image needs nothing more.
  SDL_Init(0);
  std::atexit(SDL_Quit);

  app.createWindow(1024, 768, "03-Zentrova");
  for (const PictureEntry& picture : kPictures) {
    app.loadSprite(picture.path, picture.slot, picture.blackIsTransparent);
  }
  try {
    for (int i = 0; i < 4; ++i) createFont(fontTable[i], kFonts[i], 60);
  } catch (const std::runtime_error& error) {
    fatalError(error.what());
  }
  app.run();
}
