// The mixer: the channel table, the frames of sounds and streams, and each block of output frames
// mixed from the channels at the output rate and the rate buses.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/sound_decoder.h"
#include "platform/sound_library.h"
#include "platform/sound_library_private.h"

using namespace soundlibrary;

namespace {

// A stream read that lands this close past the decoded chunk reads on instead of seeking.
const uint32_t kReadOnFrames = 64;

float mixSums[kMixBlockFrames * kOutputChannels];

bool chunkHolds(const FMOD_SOUND& sound, uint32_t frame) {
  return frame >= sound.chunkStart && frame - sound.chunkStart < chunkFrames(sound);
}

// Makes the stream's chunk hold frame: reads on, or seeks. False when the stream has no such frame.
bool decodeStreamAt(FMOD_SOUND& sound, uint32_t frame) {
  while (!chunkHolds(sound, frame)) {
    uint32_t next = sound.decoder->nextFrame();
    if (frame < next || frame - next > kReadOnFrames) sound.decoder->seek(frame);
    sound.chunkStart = sound.decoder->nextFrame();
    if (sound.decoder->readChunk(sound.samples) == 0) return false;
  }
  return true;
}

// Adds frames output frames of a channel at the output rate into sums, straight
// from its sound's frames at its ramped level; ends the channel when the sound
// runs out, and stops mixing a paused one when its level has ramped down.
void mixChannel(ChannelRecord& channel, float* sums, int frames) {
  int done = 0;
  while (done < frames && channel.active && runningChannel(channel)) {
    const int16_t* data = nullptr;
    size_t count = 0;
    size_t limit = std::min<uint64_t>(frames - done, outputFramesToEnd(channel));
    if (channel.releasing) limit = std::min<size_t>(limit, releaseFramesLeft(channel));
    if (!ownFramesFrom(*channel.sound, channel.frame, limit, data, count)) {
      endChannel(channel);
      return;
    }
    float* into = sums + done * 2;
    for (size_t i = 0; i < count; ++i) {
      const float gain = nextGain(channel);
      into[i * 2] += data[i * 2] * gain;
      into[i * 2 + 1] += data[i * 2 + 1] * gain;
    }
    channel.mixedYet = true;
    done += static_cast<int>(count);
    advanceChannel(channel, count);
    if (channel.releasing && releaseFramesLeft(channel) == 0) channel.releasing = false;
  }
}

}  // namespace

namespace soundlibrary {

ChannelRecord channelTable[FMOD_MAX_CHANNELS];

void endChannel(ChannelRecord& channel) {
  if (channel.sound != nullptr && channel.sound->stream) channel.sound->channelIndex = -1;
  channel.sound = nullptr;
  channel.active = false;
  channel.generation += 1;
}

void rampToTarget(ChannelRecord& channel, bool atOnce) {
  const float target = channel.paused ? 0.0f : channel.volume;
  const uint64_t frames = uint64_t{kRampFrames} * channel.sound->rate / kOutputRate;
  channel.rampFrames = static_cast<uint32_t>(std::max<uint64_t>(1, frames));
  channel.rampFrom = channel.gain;
  channel.rampTo = target;
  channel.rampAt = 0;
  if (atOnce || channel.gain == target) {
    channel.gain = target;
    channel.rampAt = channel.rampFrames;
  }
}

void endEveryChannel() {
  for (ChannelRecord& channel : channelTable) {
    if (channel.active) endChannel(channel);
  }
}

// Points data at own-rate frame of the sound and sets count to the frames that
// follow it there (at most limit). False when the sound has no such frame.
bool ownFramesFrom(FMOD_SOUND& sound, uint32_t frame, size_t limit, const int16_t*& data,
                   size_t& count) {
  if (frame >= sound.lengthFrames) return false;
  uint32_t base = 0;
  if (sound.stream) {
    if (!decodeStreamAt(sound, frame)) return false;
    base = sound.chunkStart;
  } else if (frame >= chunkFrames(sound)) {
    return false;
  }
  data = sound.samples.data() + static_cast<size_t>(frame - base) * 2;
  count = std::min<size_t>(limit, chunkFrames(sound) - (frame - base));
  return true;
}

// Output frames until the channel's position reaches the end of its sound.
uint64_t outputFramesToEnd(const ChannelRecord& channel) {
  uint64_t at = (static_cast<uint64_t>(channel.frame) << 32) | channel.fraction;
  uint64_t end = static_cast<uint64_t>(channel.sound->lengthFrames) << 32;
  if (at >= end) return 0;
  return channel.holdFrames + (end - at + channel.step - 1) / channel.step;
}

// Moves the channel's position on by frames output frames; ends the channel
// when the position reaches the end of its sound.
void advanceChannel(ChannelRecord& channel, uint64_t frames) {
  uint64_t held = std::min(frames, channel.holdFrames);
  channel.holdFrames -= held;
  frames -= held;
  uint64_t advanced = channel.fraction + channel.step * frames;
  channel.frame += static_cast<uint32_t>(advanced >> 32);
  channel.fraction = static_cast<uint32_t>(advanced);
  if (channel.frame >= channel.sound->lengthFrames) endChannel(channel);
}

// Mixes the next frames output frames (at most one block) into out.
void mixBlock(int16_t* out, int frames) {
  std::fill(mixSums, mixSums + frames * kOutputChannels, 0.0f);
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && atOutputRate(*channel.sound)) {
      mixChannel(channel, mixSums, frames);
    }
  }
  mixEveryBus(mixSums, frames);
  for (int i = 0; i < frames * kOutputChannels; ++i) {
    // Every channel is summed in float and rounded once, here.
    out[i] = static_cast<int16_t>(std::clamp<long>(std::lrint(mixSums[i]), -32768, 32767));
  }
  output.framesMixed += frames;
  if (output.tap != nullptr) output.tap(out, frames);
}

bool anyChannelRunning() {
  for (const ChannelRecord& channel : channelTable) {
    if (runningChannel(channel)) return true;
  }
  return false;
}

}  // namespace soundlibrary
