// The sound library calls: the one system object, sounds and streams, channels behind handles,
// and the facts about the output. The mixing is in platform/sound_mixer.cpp and
// platform/sound_resampling.cpp, the outputs in platform/sdl_audio_output.cpp and
// platform/silent_audio_output.cpp.
#include "platform/sound_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sound_decoder.h"
#include "platform/sound_library_private.h"
#include "platform/sound_library_testing.h"

using namespace soundlibrary;

// The one system object. Constant-initialised, like every global of the layer.
struct FMOD_SYSTEM {
  bool initialised;
  int maxChannels;
};

namespace {

FMOD_SYSTEM theSystem;

long callCount;

// ---- Channel handles: (generation << 16) | (index + 1).

enum class HandleState { invalid, ended, live };

FMOD_CHANNEL* channelHandle(int index) {
  uint64_t value = (static_cast<uint64_t>(channelTable[index].generation) << 16) | (index + 1);
  return reinterpret_cast<FMOD_CHANNEL*>(static_cast<uintptr_t>(value));
}

HandleState lookUpChannel(FMOD_CHANNEL* handle, ChannelRecord*& channel) {
  uint64_t value = reinterpret_cast<uintptr_t>(handle);
  uint64_t index = (value & 0xFFFF) - 1;
  uint64_t generation = value >> 16;
  if ((value & 0xFFFF) == 0 || index >= FMOD_MAX_CHANNELS) return HandleState::invalid;
  channel = &channelTable[index];
  if (generation == 0 || generation > channel->generation) return HandleState::invalid;
  if (generation != channel->generation || !channel->active) return HandleState::ended;
  return HandleState::live;
}

// The result for a call on handle: FMOD_OK with channel set for a live one,
// FMOD_OK with channel null for an ended one, an error otherwise.
FMOD_RESULT liveChannel(FMOD_CHANNEL* handle, ChannelRecord*& channel) {
  channel = nullptr;
  if (handle == nullptr) return FMOD_ERR_INVALID_PARAM;
  ChannelRecord* found = nullptr;
  HandleState state = lookUpChannel(handle, found);
  if (state == HandleState::invalid) return FMOD_ERR_INVALID_HANDLE;
  if (state == HandleState::live) channel = found;
  return FMOD_OK;
}

// Every library call counts itself and lets the silent output catch up first.
void beginCall() {
  ++callCount;
  catchUpSilentOutput();
}

uint32_t framesForMs(const FMOD_SOUND& sound, unsigned int ms) {
  // Rounded up, so that the position read back is the one set.
  uint64_t frames = (static_cast<uint64_t>(ms) * sound.rate + 999) / 1000;
  return static_cast<uint32_t>(std::min<uint64_t>(frames, sound.lengthFrames));
}

unsigned int msForFrames(const FMOD_SOUND& sound, uint32_t frames) {
  uint64_t ms = static_cast<uint64_t>(frames) * 1000 / sound.rate;
  return static_cast<unsigned int>(std::min<uint64_t>(ms, UINT32_MAX));
}

bool systemReady(FMOD_SYSTEM* system) { return system == &theSystem && theSystem.initialised; }

FMOD_RESULT createSoundRecord(const char* fileName, bool stream, FMOD_SOUND*& sound) {
  SoundDecoder* decoder = new SoundDecoder;
  DecodeStatus status = decoder->open(fileName);
  if (status != DecodeStatus::ok) {
    delete decoder;
    return status == DecodeStatus::fileMissing ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FORMAT;
  }
  sound = new FMOD_SOUND;
  sound->stream = stream;
  sound->rate = decoder->rate();
  if (stream) {
    sound->lengthFrames = decoder->lengthFrames();
    sound->decoder = decoder;
    return FMOD_OK;
  }
  std::vector<int16_t> chunk;
  while (decoder->readChunk(chunk) > 0) {
    sound->samples.insert(sound->samples.end(), chunk.begin(), chunk.end());
  }
  sound->lengthFrames = chunkFrames(*sound);
  delete decoder;
  return FMOD_OK;
}

int freeChannelIndex() {
  for (int i = 0; i < theSystem.maxChannels; ++i) {
    if (!channelTable[i].active) return i;
  }
  return -1;
}

// Looks up the channel behind handle under the output lock and hands it to use:
// null for a handle whose channel has ended (its calls succeed and change
// nothing) or that is not a channel at all (the lookup's result says so).
template <typename Use>
FMOD_RESULT withChannel(FMOD_CHANNEL* handle, Use use) {
  OutputLock lock;
  ChannelRecord* channel = nullptr;
  FMOD_RESULT result = liveChannel(handle, channel);
  use(channel);
  return result;
}

}  // namespace

// ---- System.

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system) {
  beginCall();
  if (system == nullptr) return FMOD_ERR_INVALID_PARAM;
  *system = &theSystem;
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS flags,
                             void* extraDriverData) {
  beginCall();
  if (system != &theSystem || maxChannels < 1 || maxChannels > FMOD_MAX_CHANNELS ||
      flags != FMOD_INIT_NORMAL || extraDriverData != nullptr) {
    return FMOD_ERR_INVALID_PARAM;
  }
  closeOutput();  // the callback is stopped from here on
  endEveryChannel();
  stopEveryBus();
  theSystem.maxChannels = maxChannels;
  theSystem.initialised = true;
  openOutput();
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* fileName, FMOD_MODE mode,
                                    void* extraInfo, FMOD_SOUND** sound) {
  beginCall();
  if (sound != nullptr) *sound = nullptr;
  if (fileName == nullptr || sound == nullptr || extraInfo != nullptr ||
      (mode & ~FMOD_CREATESTREAM) != 0) {
    return FMOD_ERR_INVALID_PARAM;
  }
  if (!systemReady(system)) return FMOD_ERR_UNINITIALIZED;
  // Decoding touches no shared state, so the callback keeps running meanwhile.
  return createSoundRecord(fileName, (mode & FMOD_CREATESTREAM) != 0, *sound);
}

FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, int channelId, FMOD_SOUND* sound,
                                  FMOD_BOOL paused, FMOD_CHANNEL** channel) {
  beginCall();
  if (sound == nullptr || channel == nullptr) return FMOD_ERR_INVALID_PARAM;
  if (!systemReady(system)) return FMOD_ERR_UNINITIALIZED;
  if (channelId != FMOD_CHANNEL_FREE && (channelId < 0 || channelId >= theSystem.maxChannels)) {
    return FMOD_ERR_INVALID_PARAM;
  }
  OutputLock lock;
  if (sound->stream && sound->channelIndex >= 0) endChannel(channelTable[sound->channelIndex]);
  int index = channelId == FMOD_CHANNEL_FREE ? freeChannelIndex() : channelId;
  if (index < 0) return FMOD_ERR_CHANNEL_ALLOC;
  ChannelRecord& record = channelTable[index];
  if (record.active) endChannel(record);
  record.generation += 1;
  record.sound = sound;
  record.active = true;
  record.paused = paused != 0;
  record.releasing = false;
  record.mixedYet = false;
  record.volume = 1.0f;
  record.frame = 0;
  record.fraction = 0;
  // Rounded up, so that a position reached by playing reads back whole where it should.
  record.step = ((static_cast<uint64_t>(sound->rate) << 32) + kOutputRate - 1) / kOutputRate;
  rampToTarget(record, true);
  feedFromPosition(record);
  if (sound->stream) {
    sound->channelIndex = index;
    sound->samples.clear();  // the first mix seeks the decoder back to the start
  }
  if (!atOutputRate(*sound) && !readyBusFor(sound->rate)) {
    endChannel(record);
    return FMOD_ERR_FORMAT;
  }
  if (!record.paused) joinBus(record);
  *channel = channelHandle(index);
  return FMOD_OK;
}

FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system) {
  beginCall();
  return systemReady(system) ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

// ---- Sound.

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound) {
  beginCall();
  if (sound == nullptr) return FMOD_ERR_INVALID_PARAM;
  {
    OutputLock lock;
    for (ChannelRecord& channel : channelTable) {
      if (channel.active && channel.sound == sound) endChannel(channel);
    }
  }
  delete sound->decoder;
  delete sound;
  return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetLength(FMOD_SOUND* sound, unsigned int* length, FMOD_TIMEUNIT unit) {
  beginCall();
  if (sound == nullptr || length == nullptr || unit != FMOD_TIMEUNIT_MS) {
    return FMOD_ERR_INVALID_PARAM;
  }
  *length = msForFrames(*sound, sound->lengthFrames);
  return FMOD_OK;
}

// ---- Channel.

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* handle, FMOD_BOOL paused) {
  beginCall();
  return withChannel(handle, [&](ChannelRecord* channel) {
    if (channel != nullptr && (paused != 0) != channel->paused) {
      channel->paused = paused != 0;
      if (channel->paused) {
        // Heard until its level has ramped down; on a rate bus that ramp is fed on from where
        // the feed is.
        channel->releasing = channel->mixedYet;
        rampToTarget(*channel, !channel->releasing);
        if (!channel->releasing) feedFromPosition(*channel);
        if (channel->releasing && !atOutputRate(*channel->sound)) releaseFromBus(*channel);
      } else if (channel->releasing) {
        channel->releasing = false;  // still heard: the level ramps back up from where it is
        rampToTarget(*channel, false);
      } else {
        // Resumed, it goes on from what was heard, ramping up unless it starts at its start.
        rampToTarget(*channel, channel->frame == 0 && channel->fraction == 0);
        feedFromPosition(*channel);
        joinBus(*channel);
      }
    }
  });
}

FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* handle, FMOD_BOOL* paused) {
  beginCall();
  if (paused == nullptr) return FMOD_ERR_INVALID_PARAM;
  return withChannel(handle, [&](ChannelRecord* channel) {
    *paused = channel != nullptr && channel->paused ? 1 : 0;
  });
}

FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* handle, float volume) {
  beginCall();
  return withChannel(handle, [&](ChannelRecord* channel) {
    if (channel != nullptr) {
      channel->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
      rampToTarget(*channel, !channel->mixedYet);
    }
  });
}

FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* handle, float* volume) {
  beginCall();
  if (volume == nullptr) return FMOD_ERR_INVALID_PARAM;
  return withChannel(handle, [&](ChannelRecord* channel) {
    *volume = channel != nullptr ? channel->volume : 0.0f;
  });
}

FMOD_RESULT FMOD_Channel_SetPosition(FMOD_CHANNEL* handle, unsigned int position,
                                     FMOD_TIMEUNIT unit) {
  beginCall();
  if (unit != FMOD_TIMEUNIT_MS) return FMOD_ERR_INVALID_PARAM;
  return withChannel(handle, [&](ChannelRecord* channel) {
    if (channel != nullptr) {
      channel->frame = framesForMs(*channel->sound, position);
      channel->fraction = 0;
      if (channel->releasing) {  // a seek while ramping down to a pause: silent from here
        channel->releasing = false;
        rampToTarget(*channel, true);
      }
      feedFromPosition(*channel);
      if (!channel->paused) joinBus(*channel);
    }
  });
}

FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* handle, unsigned int* position,
                                     FMOD_TIMEUNIT unit) {
  beginCall();
  if (position == nullptr || unit != FMOD_TIMEUNIT_MS) return FMOD_ERR_INVALID_PARAM;
  return withChannel(handle, [&](ChannelRecord* channel) {
    *position = channel != nullptr ? msForFrames(*channel->sound, channel->frame) : 0;
  });
}

FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* handle, FMOD_BOOL* isPlaying) {
  beginCall();
  if (isPlaying == nullptr) return FMOD_ERR_INVALID_PARAM;
  return withChannel(handle,
                     [&](ChannelRecord* channel) { *isPlaying = channel != nullptr ? 1 : 0; });
}

// ---- Seams.

long soundLibraryCallCount() { return callCount; }

bool soundOutputIsSilent() { return output.open && !output.device; }

uint64_t soundOutputFramesMixed() {
  OutputLock lock;
  catchUpSilentOutput();
  return output.framesMixed;
}

void setSoundOutputTap(SoundOutputTap tap) {
  OutputLock lock;
  catchUpSilentOutput();
  output.tap = tap;
}
