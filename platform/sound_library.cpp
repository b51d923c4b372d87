#include "platform/sound_library.h"

#include <SDL/SDL.h>
#include <dirent.h>
#include <soxr.h>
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
  std::vector<int16_t> samples;     // own-rate frames: the whole sound, or a stream's current chunk
  uint32_t chunkStart = 0;          // stream: frame of samples[0]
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
// Own-rate frames a rate's bus mixes for its resampler at a time: small, so
// that the mixing runs little ahead of what is heard.
const size_t kBusFeedFrames = 128;

struct ChannelRecord {
  FMOD_SOUND* sound;
  uint32_t generation;  // part of the handle; changes when the channel starts or ends
  bool active;          // holds a sound (playing or paused)
  bool paused;
  float volume;
  uint32_t frame;       // position heard: next frame of the sound, in the sound's own rate
  uint32_t fraction;    // position between frame and frame + 1, in units of 2^-32
  uint64_t step;        // sound frames per output frame, 32.32 fixed point
  uint32_t feedFrame;   // not at the output rate: next own-rate frame mixed into the rate's bus
  bool feedEnded;       // ... and the sound gave no frame there: the channel ends on reaching it
  uint64_t holdFrames;  // output frames its position waits: the bus's lag when it joined
};

// Every channel of one own rate other than the output's is mixed at that rate
// into the rate's bus, and the bus goes through one band-limited resampler to
// the output rate: the cost of resampling is per rate, not per channel. The bus
// runs from the first block in which one of its channels plays until a block in
// which none does; it then starts afresh.
struct RateBus {
  int rate = 0;
  soxr_t soxr = nullptr;
  bool running = false;
  uint64_t fedFrames = 0;     // own-rate frames handed to the resampler since it started
  uint64_t outputFrames = 0;  // output frames it made since then
  float feed[kBusFeedFrames * 2];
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
float busOutput[kMixBlockFrames * kOutputChannels];
std::vector<RateBus*> rateBuses;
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

// ---- Mixing.

bool atOutputRate(const FMOD_SOUND& sound) { return sound.rate == kOutputRate; }

bool runningChannel(const ChannelRecord& channel) { return channel.active && !channel.paused; }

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

// ---- Resampling: the rate buses.

// Adds up to frames own-rate frames of the channel, from its feed position on,
// into feed at the channel's volume.
void feedChannel(ChannelRecord& channel, float* feed, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    const int16_t* data = nullptr;
    size_t count = 0;
    if (!ownFramesFrom(*channel.sound, channel.feedFrame, frames - done, data, count)) {
      channel.feedEnded = true;
      return;
    }
    for (size_t i = 0; i < count * 2; ++i) feed[done * 2 + i] += data[i] * channel.volume;
    done += count;
    channel.feedFrame += static_cast<uint32_t>(count);
  }
}

// The bus's resampler asks for its input: the running channels of its rate,
// mixed at that rate (silence when there are none).
size_t feedBus(void* state, soxr_in_t* data, size_t requested) {
  RateBus& bus = *static_cast<RateBus*>(state);
  size_t frames = std::min(requested, kBusFeedFrames);
  std::fill(bus.feed, bus.feed + frames * 2, 0.0f);
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && channel.sound->rate == bus.rate && !channel.feedEnded) {
      feedChannel(channel, bus.feed, frames);
    }
  }
  *data = bus.feed;
  bus.fedFrames += frames;
  return frames;
}

soxr_t makeSoxr(int rate) {
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  return soxr_create(rate, kOutputRate, kOutputChannels, nullptr, &io, &quality, &runtime);
}

// Makes the bus start afresh at the next block that plays on it.
void stopBus(RateBus& bus) {
  bus.running = false;
  bus.fedFrames = 0;
  bus.outputFrames = 0;
  soxr_clear(bus.soxr);
  soxr_set_input_fn(bus.soxr, feedBus, &bus, kBusFeedFrames);
}

void stopEveryBus() {
  for (RateBus* bus : rateBuses) {
    if (bus->running) stopBus(*bus);
  }
}

// Points the channel's bus feed at the position heard.
void feedFromPosition(ChannelRecord& channel) {
  channel.feedFrame = channel.frame;
  channel.feedEnded = false;
  channel.holdFrames = 0;
}

RateBus* busFor(int rate) {
  for (RateBus* bus : rateBuses) {
    if (bus->rate == rate) return bus;
  }
  return nullptr;
}

// Output frames from now until a frame handed to the bus's resampler next is heard.
uint64_t busLag(const RateBus& bus) {
  uint64_t fedAsOutput = (bus.fedFrames * kOutputRate + bus.rate / 2) / bus.rate;
  return fedAsOutput > bus.outputFrames ? fedAsOutput - bus.outputFrames : 0;
}

// A channel about to run on its bus from its feed position (started, resumed or
// seeked). Where no other channel runs the bus starts afresh, so that nothing
// left in the resampler from before is heard; otherwise the channel's position
// waits for the bus's lag, so that it reads what is heard.
void joinBus(ChannelRecord& joining) {
  if (atOutputRate(*joining.sound)) return;
  RateBus* bus = busFor(joining.sound->rate);
  if (bus == nullptr || !bus->running) return;
  for (const ChannelRecord& channel : channelTable) {
    if (&channel != &joining && runningChannel(channel) &&
        channel.sound->rate == joining.sound->rate) {
      joining.holdFrames = busLag(*bus);
      return;
    }
  }
  stopBus(*bus);
}

bool rateInUse(int rate) {
  for (const ChannelRecord& channel : channelTable) {
    if (channel.active && channel.sound->rate == rate) return true;
  }
  return false;
}

// The bus of a rate other than the output's, made ready: an existing one, one
// whose rate no channel holds any more, or a new one. Null when no resampler
// can be made.
RateBus* readyBusFor(int rate) {
  if (RateBus* bus = busFor(rate)) return bus;
  RateBus* bus = nullptr;
  for (RateBus* idle : rateBuses) {
    if (!rateInUse(idle->rate)) bus = idle;
  }
  if (bus == nullptr) {
    bus = new RateBus;
    rateBuses.push_back(bus);
  }
  soxr_delete(bus->soxr);
  bus->rate = rate;
  bus->soxr = makeSoxr(rate);
  if (bus->soxr == nullptr) {
    bus->rate = 0;
    return nullptr;
  }
  stopBus(*bus);
  return bus;
}

// Output frames until the first of the bus's running channels ends; 0 when
// none runs. A channel already at its end (set there by a seek) ends here.
uint64_t busFramesToFirstEnd(RateBus& bus) {
  uint64_t first = 0;
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && channel.sound->rate == bus.rate) {
      uint64_t toEnd = outputFramesToEnd(channel);
      if (toEnd == 0) {
        endChannel(channel);
      } else if (first == 0 || toEnd < first) {
        first = toEnd;
      }
    }
  }
  return first;
}

// Adds frames output frames of the bus into sums and moves its channels'
// positions on, in pieces that end where a channel ends. When no channel runs
// any more the bus stops there: the filter's ringing after the last sound's
// end is not heard, so a sound ends where its length says.
void mixBus(RateBus& bus, int32_t* sums, int frames) {
  int done = 0;
  while (done < frames) {
    uint64_t piece = std::min<uint64_t>(frames - done, busFramesToFirstEnd(bus));
    if (piece == 0) {
      if (bus.running) stopBus(bus);
      return;
    }
    bus.running = true;
    size_t made = soxr_output(bus.soxr, busOutput, piece);
    bus.outputFrames += made;
    int32_t* into = sums + done * 2;
    for (size_t i = 0; i < made * 2; ++i) into[i] += static_cast<int32_t>(std::lrint(busOutput[i]));
    for (ChannelRecord& channel : channelTable) {
      if (runningChannel(channel) && channel.sound->rate == bus.rate) {
        advanceChannel(channel, piece);
        if (channel.active && channel.feedEnded && channel.frame >= channel.feedFrame) {
          endChannel(channel);  // a stream that ended before its length said
        }
      }
    }
    done += static_cast<int>(piece);
  }
}

// Mixes the next frames output frames (at most one block) into out.
void mixBlock(int16_t* out, int frames) {
  std::fill(mixSums, mixSums + frames * kOutputChannels, 0);
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && atOutputRate(*channel.sound)) {
      mixChannel(channel, mixSums, frames);
    }
  }
  for (RateBus* bus : rateBuses) mixBus(*bus, mixSums, frames);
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
  record.volume = 1.0f;
  record.frame = 0;
  record.fraction = 0;
  // Rounded up, so that a position reached by playing reads back whole where it should.
  record.step = ((static_cast<uint64_t>(sound->rate) << 32) + kOutputRate - 1) / kOutputRate;
  feedFromPosition(record);
  if (sound->stream) {
    sound->channelIndex = index;
    sound->samples.clear();  // the first mix seeks the decoder back to the start
  }
  if (!atOutputRate(*sound) && readyBusFor(sound->rate) == nullptr) {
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
    if (channel != nullptr) {
      // Paused, the frames its bus had mixed ahead are dropped: resumed, it goes on from what was
      // heard.
      if (paused != 0 && !channel->paused) feedFromPosition(*channel);
      if (paused == 0 && channel->paused) joinBus(*channel);
      channel->paused = paused != 0;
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
