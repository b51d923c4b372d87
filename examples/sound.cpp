// sound [FRAMES [SOUND [MUSIC]]]: a sound loaded whole, played on Space (as
// often as pressed, overlapping), and a stream that loops, louder or softer with
// the Up and Down keys; Escape quits. WAV or Ogg Vorbis files.
#include <GL/gl.h>

#include <cstdlib>

#include "zentrova_toolkit.h"

int framesLeft = -1;
const int kBeepSlot = 0, kMusicSlot = 1;  // sound system slots, 0 to 499
float musicVolume = 0.5f;

void frame() {
  streamLoops.update();  // after the frame loop's soundSystem.update()
  if (keyHeld[VK_SPACE] == 1) playLoadedSound(kBeepSlot);
  if (keyHeld[VK_UP] == 1 && musicVolume < 1) musicVolume += 0.1f;
  if (keyHeld[VK_DOWN] == 1 && musicVolume > 0.05f) musicVolume -= 0.1f;
  setStreamVolume(kMusicSlot, musicVolume);
  printText(fontTable[0], 20, 400, "Space: sound   Up/Down: music volume", 1);
  printText(fontTable[0], 20, 360, "music volume " + textTools.formatFloat2(musicVolume), 1);
  if (keyHeld[VK_ESCAPE] == 1 || --framesLeft == 0) std::exit(0);
}

int main(int argc, char** argv) {
  if (argc > 1) framesLeft = std::atoi(argv[1]);
  app.createWindow(640, 480, "Sound");
  loadFontOrFail(fontTable[0], "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
  soundSystem.loadSound(kBeepSlot,
                        argc > 2 ? argv[2] : "/usr/share/sounds/freedesktop/stereo/bell.oga");
  streamLoops.start(kMusicSlot,
                    argc > 3 ? argv[3] : "/usr/share/sounds/freedesktop/stereo/complete.oga");
  app.run(frame);
}
