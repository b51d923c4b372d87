// What the files of the sound library layer share: the sound record, the channel table, the
// calls into the rate buses of the resampling, the output's state and lock, and the calls that tie
// the mixer, the resampling and the two outputs together. Only the layer's own files in platform/
// include it; the interface is platform/sound_library.h. Every global of these files is
// constant-initialised, so the layer may be used during static initialisation.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound_library.h"
#include "platform/sound_library_testing.h"

class SoundDecoder;

// A sound or a stream; created on the heap by FMOD_System_CreateSound, freed only by
// FMOD_Sound_Release (the sound system never releases one).
struct FMOD_SOUND {
  bool stream = false;
  int rate = 0;  // the sound's own frames per second
  uint32_t lengthFrames = 0;
  std::vector<int16_t> samples;     // own-rate frames: the whole sound, or a stream's current chunk
  uint32_t chunkStart = 0;          // stream: frame of samples[0]
  SoundDecoder* decoder = nullptr;  // stream only
  int channelIndex = -1;            // stream: the channel it plays on, -1 for none
};

namespace soundlibrary {

const int kOutputRate = 44100;
const int kOutputChannels = 2;
const int kMixBlockFrames = 1024;

struct ChannelRecord {
  FMOD_SOUND* sound;
  uint32_t generation;  // part of the handle; changes when the channel starts or ends
  bool active;          // holds a sound (playing or paused)
  bool paused;
  bool releasing;  // paused, but still heard while its level ramps down to silence
  bool mixedYet;   // a frame of it has been mixed since it started
  float volume;
  float gain;      // level of the next frame mixed: volume, or 0 when paused, ramped between
  float rampFrom;  // a ramp of the level from rampFrom to rampTo over rampFrames frames
  float rampTo;
  uint32_t rampAt;  // frames of the ramp done; rampFrames when none runs
  uint32_t rampFrames;
  uint32_t frame;       // position heard: next frame of the sound, in the sound's own rate
  uint32_t fraction;    // position between frame and frame + 1, in units of 2^-32
  uint64_t step;        // sound frames per output frame, 32.32 fixed point
  uint32_t feedFrame;   // not at the output rate: next own-rate frame mixed into the rate's bus
  bool feedEnded;       // ... and the sound gave no frame there: the channel ends on reaching it
  uint64_t holdFrames;  // output frames its position waits: the bus's lag when it joined
  uint64_t busJoin;     // bus frame (own rate, since the bus started) of its first frame on the bus
  uint64_t feedDelay;   // silent bus frames before its next fed frame (a refed bus's history)
  uint64_t heldFrames;  // frames fed at its level as it is, before its ramp goes on
};

struct OutputState {
  bool open;
  bool device;  // SDL's audio device; otherwise the silent consumer
  uint64_t framesMixed;
  int64_t clockBaseNs;       // silent consumer: the clock reading at which
  uint64_t clockBaseFrames;  // ... this many frames had been mixed
  SoundClockSource clockSource;
  SoundOutputTap tap;
};

// ---- The mixer (platform/sound_mixer.cpp)

// Small enough to be inline: the mixer and the resampling test every channel with them per block.
inline uint32_t chunkFrames(const FMOD_SOUND& sound) {
  return static_cast<uint32_t>(sound.samples.size() / 2);
}

inline bool atOutputRate(const FMOD_SOUND& sound) { return sound.rate == kOutputRate; }

// Mixed: playing, or paused and ramping down to silence.
inline bool runningChannel(const ChannelRecord& channel) {
  return channel.active && (!channel.paused || channel.releasing);
}

// Frames over which a change of level is ramped at the output rate (about 6 ms): volume changes,
// pauses, resumes and stops never step, so they never click.
const uint32_t kRampFrames = 256;

// The level of the channel's next frame, moving its ramp on by that frame.
inline float nextGain(ChannelRecord& channel) {
  if (channel.rampAt >= channel.rampFrames) return channel.gain;
  // A raised cosine: no corner at either end, so nothing above the tone is heard.
  const float shape =
      0.5f - 0.5f * std::cos(3.14159265f * (channel.rampAt + 1) / channel.rampFrames);
  channel.gain = channel.rampFrom + (channel.rampTo - channel.rampFrom) * shape;
  if (++channel.rampAt == channel.rampFrames) channel.gain = channel.rampTo;
  return channel.gain;
}

// Frames of a releasing channel still to come before its ramp down has ended: those it is fed
// at its level as it is (never any at the output rate), then the rest of its ramp.
inline uint64_t releaseFramesLeft(const ChannelRecord& channel) {
  return channel.heldFrames + channel.rampFrames - channel.rampAt;
}

// Starts the ramp from the channel's level to volume (or 0 when paused); at once instead where
// nothing of the channel has been heard yet.
void rampToTarget(ChannelRecord& channel, bool atOnce);

extern ChannelRecord channelTable[FMOD_MAX_CHANNELS];

void endChannel(ChannelRecord& channel);
void endEveryChannel();
// Points data at own-rate frame of the sound and sets count to the frames that follow it there
// (at most limit). False when the sound has no such frame.
bool ownFramesFrom(FMOD_SOUND& sound, uint32_t frame, size_t limit, const int16_t*& data,
                   size_t& count);
// Output frames until the channel's position reaches the end of its sound.
uint64_t outputFramesToEnd(const ChannelRecord& channel);
// Moves the channel's position on by frames output frames; ends the channel at its sound's end.
void advanceChannel(ChannelRecord& channel, uint64_t frames);
// Mixes the next frames output frames (at most one block) into out.
void mixBlock(int16_t* out, int frames);
bool anyChannelRunning();

// ---- Resampling: the rate buses (platform/sound_resampling.cpp)

// Every channel of one own rate other than the output's is mixed at that rate into the rate's
// bus, and the bus goes through one band-limited resampler to the output rate: the cost of
// resampling is per rate, not per channel.

// Makes every running bus start afresh at the next block that plays on it.
void stopEveryBus();
// Points the channel's bus feed at the position heard.
void feedFromPosition(ChannelRecord& channel);
// A channel about to run on its bus from its feed position (started, resumed or seeked).
void joinBus(ChannelRecord& joining);
// A channel pausing on its bus: the bus is refed from a little before what is heard, with the
// channel's ramp down starting at the frame heard now, so the pause is heard at once and not
// after the frames already inside the resampler.
void releaseFromBus(ChannelRecord& channel);
// Makes the bus of a rate other than the output's ready; false when no resampler can be made.
bool readyBusFor(int rate);
// Adds frames output frames of every bus into sums and moves their channels' positions on.
void mixEveryBus(float* sums, int frames);

// ---- The outputs (platform/sdl_audio_output.cpp, platform/silent_audio_output.cpp)

extern OutputState output;

// Holds SDL's audio lock while the device is open, so the callback and the
// caller never touch channel state at the same time.
class OutputLock {
 public:
  OutputLock();
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  bool locked_;
};

// Opens SDL's audio device when the machine shows one, the silent output otherwise.
void openOutput();
void closeOutput();
// Mixes and discards every frame due since the last catch-up.
void catchUpSilentOutput();
void restartSilentClock();

}  // namespace soundlibrary
