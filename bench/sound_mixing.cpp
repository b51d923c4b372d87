// Cost of the sound layer: SoundSystem::update over 500 empty slots against a
// bare loop of 500 null tests plus one library update, and the mixer's cost per
// second of audio for several channel counts and kinds (in memory at the output
// rate, in memory at half the rate so every frame is interpolated, streamed from
// a WAV file), as a fraction of real time and as a ratio to one channel in memory.
// Runs on the silent output with a controlled clock; figures are medians.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound_library.h"
#include "sound/sound_system.h"
#include "tests/sound/sound_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t benchNowNs = 0;
int64_t benchClock() { return benchNowNs; }

double medianOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

template <typename Work>
double medianSeconds(int repeats, Work work) {
  std::vector<double> samples;
  for (int r = 0; r < repeats; ++r) {
    Clock::time_point begin = Clock::now();
    work();
    samples.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  return medianOf(samples);
}

// A stereo 16-bit tone of the given length and rate, both channels alike.
void writeTone(const std::string& path, int rate, int seconds) {
  const int frames = rate * seconds;
  std::vector<int> samples;
  samples.reserve(static_cast<size_t>(frames) * 2);
  for (int f = 0; f < frames; ++f) {
    int16_t value = static_cast<int16_t>(8000 * std::sin(f * 0.0627));
    samples.push_back(value);
    samples.push_back(value);
  }
  const std::string out = soundfixtures::wavBytes(rate, 2, 16, samples);
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
}

void compareUpdate() {
  SoundSystem empty;
  const int calls = 2000;
  double update = medianSeconds(31, [&] {
    for (int i = 0; i < calls; ++i) empty.update();
  });
  double bare = medianSeconds(31, [&] {
    for (int i = 0; i < calls; ++i) {
      int used = 0;
      for (int slot = 0; slot < SoundSystem::kSlotCount; ++slot) {
        used += SoundSystem::channels[slot] != nullptr;
      }
      if (used == 0) FMOD_System_Update(empty.system);
    }
  });
  std::printf("update, 500 empty slots %8.3f us   bare loop %8.3f us   ratio %.2f\n",
              update / calls * 1e6, bare / calls * 1e6, update / bare);
}

// Seconds of mixing per second of audio with count channels of path in mode.
double mixingCost(FMOD_SYSTEM* system, const std::string& path, FMOD_MODE mode, int count) {
  FMOD_System_Init(system, FMOD_MAX_CHANNELS, FMOD_INIT_NORMAL, nullptr);
  setSoundClockSource(benchClock);
  std::vector<FMOD_CHANNEL*> channels;
  for (int i = 0; i < count; ++i) {
    FMOD_SOUND* sound = nullptr;
    FMOD_System_CreateSound(system, path.c_str(), mode, nullptr, &sound);
    FMOD_CHANNEL* channel = nullptr;
    FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel);
    FMOD_Channel_SetVolume(channel, 0.05f);
    channels.push_back(channel);
  }
  const int64_t stepNs = 200000000;  // 0.2 s of audio per catch-up
  double seconds = medianSeconds(21, [&] {
    benchNowNs += stepNs;
    soundOutputFramesMixed();
  });
  setSoundClockSource(nullptr);
  return seconds / (stepNs / 1e9);
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char folder[] = "/tmp/zentrova-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string full = std::string(folder) + "/full.wav";
  const std::string half = std::string(folder) + "/half.wav";
  writeTone(full, 44100, 6);
  writeTone(half, 22050, 6);

  compareUpdate();
  FMOD_SYSTEM* system = nullptr;
  FMOD_System_Create(&system);
  mixingCost(system, full, FMOD_DEFAULT, 1);  // warm-up: first file reads and page faults
  const double baseline = mixingCost(system, full, FMOD_DEFAULT, 1);
  const struct {
    const char* kind;
    const std::string& path;
    FMOD_MODE mode;
    int count;
  } cases[] = {
      {"memory 44100 Hz", full, FMOD_DEFAULT, 1},
      {"memory 44100 Hz", full, FMOD_DEFAULT, 16},
      {"memory 22050 Hz", half, FMOD_DEFAULT, 16},
      {"stream 44100 Hz", full, FMOD_CREATESTREAM, 1},
      {"stream 44100 Hz", full, FMOD_CREATESTREAM, 16},
  };
  for (const auto& c : cases) {
    double cost = mixingCost(system, c.path, c.mode, c.count);
    std::printf("%2d x %-16s %7.3f ms per s of audio   %6.3f%% of real time   ratio %.2f\n",
                c.count, c.kind, cost * 1e3, cost * 100, cost / baseline);
  }
  std::remove(full.c_str());
  std::remove(half.c_str());
  std::remove(folder);
  return 0;
}
