// The silent output: without a device, each library call first mixes and discards every frame
// due since the previous one by the monotonic clock (or the clock a test sets).
#include <time.h>

#include <algorithm>
#include <cstdint>

#include "platform/sound_library.h"
#include "platform/sound_library_private.h"
#include "platform/sound_library_testing.h"

using namespace soundlibrary;

namespace {

const int64_t kNanosPerSecond = 1000000000;

int16_t discardedBlock[kMixBlockFrames * kOutputChannels];

int64_t clockNowNs() {
  if (output.clockSource != nullptr) return output.clockSource();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

uint64_t framesDueAt(int64_t nowNs) {
  if (nowNs <= output.clockBaseNs) return output.clockBaseFrames;
  uint64_t elapsed = static_cast<uint64_t>(nowNs - output.clockBaseNs);
  return output.clockBaseFrames + elapsed / kNanosPerSecond * kOutputRate +
         elapsed % kNanosPerSecond * kOutputRate / kNanosPerSecond;
}

}  // namespace

namespace soundlibrary {

// Mixes and discards every frame due since the last catch-up.
void catchUpSilentOutput() {
  if (!output.open || output.device) return;
  uint64_t due = framesDueAt(clockNowNs());
  while (output.framesMixed < due) {
    if (output.tap == nullptr && !anyChannelRunning()) {
      output.framesMixed = due;  // nothing to hear: skip the mixing
      stopEveryBus();
      break;
    }
    int frames = static_cast<int>(std::min<uint64_t>(due - output.framesMixed, kMixBlockFrames));
    mixBlock(discardedBlock, frames);
  }
}

void restartSilentClock() {
  output.clockBaseNs = clockNowNs();
  output.clockBaseFrames = output.framesMixed;
}

}  // namespace soundlibrary

void setSoundClockSource(SoundClockSource source) {
  catchUpSilentOutput();
  output.clockSource = source;
  restartSilentClock();
}
