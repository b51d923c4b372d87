// hello_toolkit [PICTURE [SOUND [FONT]]]: a window showing a picture and a line
// of TrueType text; the sound plays when the window opens and again on Space;
// Escape ends the program.
//
// PICTURE is a PNG, JPEG or BMP file, SOUND a WAV or Ogg Vorbis file, FONT a
// TrueType file. The defaults come with Debian: the logo of debconf, the bell
// of sound-theme-freedesktop and DejaVu Sans of fonts-dejavu-core. A missing
// file ends the program with status 0 and its name in ERROR.txt, the toolkit's
// fatal report.
//
// The toolkit runs the frame loop: every frame it reads the clock, the keyboard
// and the mouse, updates the sound system, clears the window, calls the frame
// function the program handed to app.run (gameFrame here) and shows the result.
#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/input.h"
#include "gfx/sprite.h"
#include "platform/virtual_keys.h"
#include "sound/sound_system.h"
#include "text/font.h"
#include "text/text_drawing.h"

namespace {

const int kPictureSlot = 0;  // sprite table slot of the picture
const int kFontEntry = 0;    // font table entry of the text font
const int kSoundSlot = 0;    // sound system slot of the sound

std::string picturePath = "/usr/share/pixmaps/debian-logo.png";
std::string soundPath = "/usr/share/sounds/freedesktop/stereo/bell.oga";
std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Plays the sound from its start, as a fresh stream: a stream's channel ends
// with it. (The toolkit keeps what it opened for the whole run.)
void playSound() {
  soundSystem.openStream(kSoundSlot, soundPath);
  soundSystem.play(kSoundSlot, 0, 0);
}

}  // namespace

void gameFrame() {
  // The scene is 640 x 480 units, origin bottom-left, y up.
  drawSpriteCentred(spriteTable[kPictureSlot], 320, 280, 3, 3);
  glColor3f(1, 1, 0.7f);
  printTextCentred(fontTable[kFontEntry], 320, 120, "Hello from the toolkit", 0.8f);
  glColor3f(0.7f, 0.8f, 1);
  printTextCentred(fontTable[kFontEntry], 320, 60, "Space: sound again    Escape: quit", 0.4f);
  glColor3f(1, 1, 1);
  if (keyHeld[VK_SPACE] == 1) playSound();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}

int main(int argc, char** argv) {
  if (argc > 1) picturePath = argv[1];
  if (argc > 2) soundPath = argv[2];
  if (argc > 3) fontPath = argv[3];
  // As the toolkit expects: SDL with no subsystems, shut down at exit.
  SDL_Init(0);
  std::atexit(SDL_Quit);

  app.createWindow(640, 480, "Hello toolkit");
  app.loadSprite(picturePath, kPictureSlot, false);
  loadFontOrFail(fontTable[kFontEntry], fontPath, 40);
  playSound();
  app.run(gameFrame);
}
