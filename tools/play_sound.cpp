// play_sound: plays a sound file (WAV, Ogg Vorbis, FLAC, AIFF, Ogg Opus) through the sound system
// and fades it out.
//
// Usage: play_sound FILE [playMs] [fadeMs]
// Opens FILE as a stream in slot 0, plays it from the start and, after playMs
// (default: the whole file), fades it out over fadeMs (default 1000), calling
// soundSystem.update every 10 ms; ends when the stream has stopped. No window is
// needed. Without a sound device, with a sound server that does not answer within
// about a second (one line on stderr says so either way), or with
// SDL_AUDIODRIVER=dummy, the output is silent but keeps real time. A missing or undecodable file
// ends it through fatalError, printed on stderr with exit status 1 (tools/tool_failure.h). Depends
// on the toolkit's sound system.
#include <SDL/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "sound/sound_system.h"

namespace {

const int kSlot = 0;

bool streamPlaying() {
  FMOD_BOOL playing = 0;
  FMOD_Channel_IsPlaying(SoundSystem::channels[kSlot], &playing);
  return playing != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE [playMs] [fadeMs]\n", argv[0]);
    return 2;
  }
  const int playMs = argc > 2 ? std::atoi(argv[2]) : -1;
  const int fadeMs = argc > 3 ? std::atoi(argv[3]) : 1000;
  // As the game does: the sound system started before main, SDL with no subsystems now.
  SDL_Init(0);
  std::atexit(SDL_Quit);

  soundSystem.openStream(kSlot, argv[1]);
  const auto started = std::chrono::steady_clock::now();
  soundSystem.play(kSlot, 0, 0);
  bool fading = false;
  for (;;) {
    soundSystem.update();
    if (!streamPlaying()) break;                         // ran out
    if (fading && soundSystem.endMs[kSlot] == 0) break;  // faded and stopped
    auto elapsed = std::chrono::steady_clock::now() - started;
    if (!fading && playMs >= 0 && elapsed >= std::chrono::milliseconds(playMs)) {
      soundSystem.fadeOut(kSlot, fadeMs);
      fading = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %.2f s%s\n", argv[1], seconds, soundOutputIsSilent() ? " (silent output)" : "");
  return 0;
}
