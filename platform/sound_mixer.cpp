// The mixer: the channel table, the frames of sounds and streams, and each block of output frames
// mixed from the channels at the output rate and the rate buses.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/sound_decoder.h"
#include "platform/sound_library.h"
#include "platform/sound_library_private.h"

using namespace soundlibrary;

namespace {

// A stream read that lands this close past the decoded chunk reads on instead of seeking.
const uint32_t kReadOnFrames = 64;

int32_t mixSums[kMixBlockFrames * kOutputChannels];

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
// from its sound's frames; ends the channel when the sound runs out.
void mixChannel(ChannelRecord& channel, int32_t* sums, int frames) {
  int done = 0;
  while (done < frames && channel.active) {
    const int16_t* data = nullptr;
    size_t count = 0;
    size_t limit = std::min<uint64_t>(frames - done, outputFramesToEnd(channel));
    if (!ownFramesFrom(*channel.sound, channel.frame, limit, data, count)) {
      endChannel(channel);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      sums[(done + i) * 2] += static_cast<int32_t>(data[i * 2] * channel.volume);
      sums[(done + i) * 2 + 1] += static_cast<int32_t>(data[i * 2 + 1] * channel.volume);
    }
    done += static_cast<int>(count);
    advanceChannel(channel, count);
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
  std::fill(mixSums, mixSums + frames * kOutputChannels, 0);
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && atOutputRate(*channel.sound)) {
      mixChannel(channel, mixSums, frames);
    }
  }
  mixEveryBus(mixSums, frames);
  for (int i = 0; i < frames * kOutputChannels; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(mixSums[i], -32768, 32767));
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
