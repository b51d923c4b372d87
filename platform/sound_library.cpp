#include "platform/sound_library.h"

#include <SDL/SDL.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sound_decoder.h"

// The one system object. Constant-initialised, like every global of this file.
struct FMOD_SYSTEM {
  bool initialised;
  int maxChannels;
};

// A sound or a stream; created on the heap by FMOD_System_CreateSound, freed only by
// FMOD_Sound_Release (the sound system never releases one).
struct FMOD_SOUND {
  bool stream = false;
  int rate = 0;  // the sound's own frames per second
  uint32_t lengthFrames = 0;
  std::vector<int16_t> samples;     // mixer frames: the whole sound, or a stream's current chunk
  uint32_t chunkStart = 0;          // stream: frame of samples[0]
  bool decoderEnded = false;        // stream: the chunk is the last one
  std::vector<int16_t> readAhead;   // stream: the next chunk while it is being joined on
  SoundDecoder* decoder = nullptr;  // stream only
  int channelIndex = -1;            // stream: the channel it plays on, -1 for none
};

namespace {

const int kOutputRate = 44100;
const int kOutputChannels = 2;
const int kDeviceBufferFrames = 1024;
const int kMixBlockFrames = 1024;
const int64_t kNanosPerSecond = 1000000000;
// A stream read that lands this close past the decoded chunk reads on instead of seeking.
const uint32_t kReadOnFrames = 64;

struct ChannelRecord {
  FMOD_SOUND* sound;
  uint32_t generation;  // part of the handle; changes when the channel starts or ends
  bool active;          // holds a sound (playing or paused)
  bool paused;
  float volume;
  uint32_t frame;     // next frame of the sound, in the sound's own rate
  uint32_t fraction;  // position between frame and frame + 1, in units of 2^-32
  uint64_t step;      // sound frames per output frame, 32.32 fixed point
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

FMOD_SYSTEM theSystem;
ChannelRecord channelTable[FMOD_MAX_CHANNELS];
OutputState output;
long callCount;
int32_t mixSums[kMixBlockFrames * kOutputChannels];
int16_t discardedBlock[kMixBlockFrames * kOutputChannels];

// Holds SDL's audio lock while the device is open, so the callback and the
// caller never touch channel state at the same time.
class OutputLock {
 public:
  OutputLock() : locked_(output.device) {
    if (locked_) SDL_LockAudio();
  }
  ~OutputLock() {
    if (locked_) SDL_UnlockAudio();
  }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  bool locked_;
};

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

// ---- Sound frames.

uint32_t chunkFrames(const FMOD_SOUND& sound) {
  return static_cast<uint32_t>(sound.samples.size() / 2);
}

bool chunkHolds(const FMOD_SOUND& sound, uint32_t frame) {
  return frame >= sound.chunkStart && frame - sound.chunkStart < chunkFrames(sound);
}

// The chunk's last frame is frame: decodes the next chunk behind it, so that the
// mixer can interpolate towards the frame after it. Marks the stream's end.
void readOnFrom(FMOD_SOUND& sound, uint32_t frame) {
  if (sound.decoder->readChunk(sound.readAhead) == 0) {
    sound.decoderEnded = true;
    return;
  }
  size_t last = (frame - sound.chunkStart) * 2;
  sound.readAhead.insert(sound.readAhead.begin(), sound.samples.begin() + last,
                         sound.samples.begin() + last + 2);
  sound.samples.swap(sound.readAhead);
  sound.chunkStart = frame;
}

// Makes the stream's chunk hold frame and, unless the stream ends there, the
// frame after it; reads on or seeks. False when the stream has no such frame.
bool decodeStreamAt(FMOD_SOUND& sound, uint32_t frame) {
  for (;;) {
    if (chunkHolds(sound, frame)) {
      if (frame + 1 - sound.chunkStart < chunkFrames(sound) || sound.decoderEnded) return true;
      readOnFrom(sound, frame);
      continue;
    }
    uint32_t next = sound.decoder->nextFrame();
    if (frame < next || frame - next > kReadOnFrames) sound.decoder->seek(frame);
    sound.chunkStart = sound.decoder->nextFrame();
    sound.decoderEnded = false;
    if (sound.decoder->readChunk(sound.samples) == 0) return false;
  }
}

// Points data at frame of the sound. count is how many frames from there the
// mixer may stand on; readable (count or count + 1) how many it may read, the
// extra one being the frame to interpolate towards. False without such a frame.
bool framesFrom(FMOD_SOUND& sound, uint32_t frame, const int16_t*& data, uint32_t& count,
                uint32_t& readable) {
  if (frame >= sound.lengthFrames) return false;
  uint32_t base = 0;
  if (sound.stream) {
    if (!decodeStreamAt(sound, frame)) return false;
    base = sound.chunkStart;
  } else if (frame >= chunkFrames(sound)) {
    return false;
  }
  data = sound.samples.data() + static_cast<size_t>(frame - base) * 2;
  readable = chunkFrames(sound) - (frame - base);
  count = sound.stream && !sound.decoderEnded ? readable - 1 : readable;
  return true;
}

// ---- Mixing.

int32_t interpolate(int32_t from, int32_t to, uint32_t fraction) {
  return from + static_cast<int32_t>((static_cast<int64_t>(to - from) * fraction) >> 32);
}

// Adds frames output frames of the channel into sums, stepping through the
// sound at the channel's own rate; ends the channel when its sound runs out.
void mixChannel(ChannelRecord& channel, int32_t* sums, int frames) {
  FMOD_SOUND& sound = *channel.sound;
  int done = 0;
  while (done < frames) {
    const int16_t* data = nullptr;
    uint32_t count = 0;
    uint32_t readable = 0;
    if (!framesFrom(sound, channel.frame, data, count, readable)) {
      endChannel(channel);
      return;
    }
    uint64_t offset = 0;
    while (done < frames && offset < count) {
      const int16_t* now = data + offset * 2;
      const int16_t* next = offset + 1 < readable ? now + 2 : now;
      int32_t left = interpolate(now[0], next[0], channel.fraction);
      int32_t right = interpolate(now[1], next[1], channel.fraction);
      sums[done * 2] += static_cast<int32_t>(left * channel.volume);
      sums[done * 2 + 1] += static_cast<int32_t>(right * channel.volume);
      ++done;
      uint64_t advanced = channel.fraction + channel.step;
      offset += advanced >> 32;
      channel.fraction = static_cast<uint32_t>(advanced);
    }
    channel.frame += static_cast<uint32_t>(offset);
  }
  if (channel.frame >= sound.lengthFrames) endChannel(channel);
}

// Mixes the next frames output frames (at most one block) into out.
void mixBlock(int16_t* out, int frames) {
  std::fill(mixSums, mixSums + frames * kOutputChannels, 0);
  for (ChannelRecord& channel : channelTable) {
    if (channel.active && !channel.paused) mixChannel(channel, mixSums, frames);
  }
  for (int i = 0; i < frames * kOutputChannels; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(mixSums[i], -32768, 32767));
  }
  output.framesMixed += frames;
  if (output.tap != nullptr) output.tap(out, frames);
}

bool anyChannelRunning() {
  for (const ChannelRecord& channel : channelTable) {
    if (channel.active && !channel.paused) return true;
  }
  return false;
}

void audioCallback(void*, Uint8* stream, int bytes) {
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  int frames = bytes / (kOutputChannels * 2);
  for (int done = 0; done < frames; done += kMixBlockFrames) {
    mixBlock(out + done * kOutputChannels, std::min(kMixBlockFrames, frames - done));
  }
}

// ---- The silent consumer.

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

// Mixes and discards every frame due since the last catch-up.
void catchUpSilentOutput() {
  if (!output.open || output.device) return;
  uint64_t due = framesDueAt(clockNowNs());
  while (output.framesMixed < due) {
    if (output.tap == nullptr && !anyChannelRunning()) {
      output.framesMixed = due;  // nothing to hear: skip the mixing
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

// Every library call counts itself and lets the silent output catch up first.
void beginCall() {
  ++callCount;
  catchUpSilentOutput();
}

// ---- Output.

bool silenceRequested() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

// An ALSA playback device node: /dev/snd/pcmC<card>D<device>p.
bool alsaPlaybackDeviceThere() {
  DIR* folder = opendir("/dev/snd");
  if (folder == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name.compare(0, 3, "pcm") == 0 && name.back() == 'p') found = true;
  }
  closedir(folder);
  return found;
}

bool soundServerSocketThere() {
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  std::string folder = runtime;
  return access((folder + "/pulse/native").c_str(), F_OK) == 0 ||
         access((folder + "/pipewire-0").c_str(), F_OK) == 0;
}

// True when the machine shows something SDL could play through: a driver named
// in SDL_AUDIODRIVER, an ALSA playback device, an OSS device or a sound server's
// socket. Without any, opening SDL's audio can only fail, after the system's
// audio library has printed its complaints, so the silent output is taken at once.
bool soundDeviceVisible() {
  return std::getenv("SDL_AUDIODRIVER") != nullptr || alsaPlaybackDeviceThere() ||
         access("/dev/dsp", W_OK) == 0 || soundServerSocketThere();
}

bool openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
  SDL_AudioSpec desired;
  std::memset(&desired, 0, sizeof desired);
  desired.freq = kOutputRate;
  desired.format = AUDIO_S16SYS;
  desired.channels = kOutputChannels;
  desired.samples = kDeviceBufferFrames;
  desired.callback = audioCallback;
  // No obtained layout: SDL converts to whatever the hardware takes.
  if (SDL_OpenAudio(&desired, nullptr) < 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void openOutput() {
  output.framesMixed = 0;
  output.device = !silenceRequested() && soundDeviceVisible() && openDevice();
  if (!output.device) restartSilentClock();
  output.open = true;
  if (output.device) SDL_PauseAudio(0);
}

void closeOutput() {
  if (output.device) {
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  output.device = false;
  output.open = false;
}

// ---- Conversions.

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
  record.volume = 1.0f;
  record.frame = 0;
  record.fraction = 0;
  record.step = (static_cast<uint64_t>(sound->rate) << 32) / kOutputRate;
  if (sound->stream) {
    sound->channelIndex = index;
    sound->samples.clear();  // the first mix seeks the decoder back to the start
  }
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

namespace {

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

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* handle, FMOD_BOOL paused) {
  beginCall();
  return withChannel(handle, [&](ChannelRecord* channel) {
    if (channel != nullptr) channel->paused = paused != 0;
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

void setSoundClockSource(SoundClockSource source) {
  catchUpSilentOutput();
  output.clockSource = source;
  restartSilentClock();
}

void setSoundOutputTap(SoundOutputTap tap) {
  OutputLock lock;
  catchUpSilentOutput();
  output.tap = tap;
}
