// libFuzzer target for sound decoding and mixing: each input is written to a
// scratch file and opened through the sound library layer, once whole into
// memory and once as a stream; both are then played, seeked and mixed on the
// silent output with a controlled clock.
// WAV files whose chunks claim more than the file holds are refused by the
// decoder before SDL's loader sees them (it would allocate the claimed sizes).
#include <stdlib.h>

#include <cstdint>

#include "fuzz/util_fuzz_file.h"
#include "platform/sound_library.h"
#include "platform/sound_library_testing.h"

namespace {

int64_t fuzzNowNs = 0;
int64_t fuzzClock() { return fuzzNowNs; }

FMOD_SYSTEM* fuzzSystem() {
  static FMOD_SYSTEM* system = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FMOD_SYSTEM* made = nullptr;
    FMOD_System_Create(&made);
    FMOD_System_Init(made, 8, FMOD_INIT_NORMAL, nullptr);
    setSoundClockSource(fuzzClock);
    return made;
  }();
  return system;
}

void playAndSeek(FMOD_SYSTEM* system, FMOD_SOUND* sound) {
  FMOD_CHANNEL* channel = nullptr;
  if (FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel) != FMOD_OK) return;
  unsigned int length = 0;
  FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS);
  fuzzNowNs += 30000000;  // 30 ms
  FMOD_System_Update(system);
  FMOD_Channel_SetPosition(channel, length / 2, FMOD_TIMEUNIT_MS);
  fuzzNowNs += 30000000;
  FMOD_System_Update(system);
  FMOD_Channel_SetPosition(channel, 0, FMOD_TIMEUNIT_MS);
  fuzzNowNs += 10000000;
  FMOD_System_Update(system);
  FMOD_Channel_SetPaused(channel, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FMOD_SYSTEM* system = fuzzSystem();
  const std::string& path = fuzzfile::writeScratch(data, size);
  for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
    FMOD_SOUND* sound = nullptr;
    if (FMOD_System_CreateSound(system, path.c_str(), mode, nullptr, &sound) == FMOD_OK) {
      playAndSeek(system, sound);
      FMOD_Sound_Release(sound);
    }
  }
  return 0;
}
