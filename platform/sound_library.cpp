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
  std::vector<int16_t> resampled;   // whole sound not at the output rate: all of it, resampled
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
// Most own-rate frames the resampler is handed at once.
const size_t kResamplerFeedFrames = 4096;
// Own-rate frames a resampler restarted by a seek reads before the seek point, so
// that its filter starts with the sound's real past instead of silence.
const uint32_t kSeekPrerollFrames = 1024;

// A resampler reading a sound from a chosen frame on: the sound's own frames go
// in, output-rate frames come out. Streams and seeked sounds play through one.
struct Resampler {
  soxr_t soxr = nullptr;
  int rate = 0;  // the own rate it was made for
  FMOD_SOUND* sound = nullptr;
  uint32_t feedFrame = 0;  // next own-rate frame it reads
};

struct ChannelRecord {
  FMOD_SOUND* sound;
  uint32_t generation;  // part of the handle; changes when the channel starts or ends
  bool active;          // holds a sound (playing or paused)
  bool paused;
  float volume;
  uint32_t frame;        // next frame of the sound, in the sound's own rate
  uint32_t fraction;     // position between frame and frame + 1, in units of 2^-32
  uint64_t step;         // sound frames per output frame, 32.32 fixed point
  uint32_t outFrame;     // next output-rate frame read from the sound's frames or resampled copy
  bool resampling;       // reads through resampler instead (a stream, or a sound seeked into)
  Resampler* resampler;  // made on first need, kept for the channel's later sounds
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
  channel.resampling = false;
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

// ---- Resampling: a band-limited conversion of the sound's own rate to the
// output rate. Its output does not depend on how the input is cut into pieces,
// so a stream resampled chunk by chunk and the same sound resampled whole at
// load give the same frames, and so do both after the same seek.

size_t feedResampler(void* state, soxr_in_t* data, size_t requested) {
  Resampler& resampler = *static_cast<Resampler*>(state);
  const int16_t* frames = nullptr;
  size_t count = 0;
  size_t limit = std::min(requested, kResamplerFeedFrames);
  if (!ownFramesFrom(*resampler.sound, resampler.feedFrame, limit, frames, count)) return 0;
  *data = frames;
  resampler.feedFrame += static_cast<uint32_t>(count);
  return count;
}

soxr_t makeSoxr(int rate) {
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags = SOXR_NO_DITHER;  // the same frames every time
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  return soxr_create(rate, kOutputRate, 2, nullptr, &io, &quality, &runtime);
}

// Output-rate frames that the own-rate frames of a sound correspond to.
uint64_t outputFramesFor(const FMOD_SOUND& sound, uint64_t frames) {
  return (frames * kOutputRate + sound.rate / 2) / sound.rate;
}

// Discards frames of the resampler's output.
void skipOutput(soxr_t soxr, uint64_t frames) {
  int16_t scratch[kMixBlockFrames * 2];
  while (frames > 0) {
    size_t got = soxr_output(soxr, scratch, std::min<uint64_t>(frames, kMixBlockFrames));
    if (got == 0) return;
    frames -= got;
  }
}

// Starts resampler on sound at own-rate frame, reading a little of the sound's
// past first when there is one. False when no resampler can be made.
bool restartResampler(Resampler& resampler, FMOD_SOUND& sound, uint32_t frame) {
  if (resampler.soxr != nullptr && resampler.rate != sound.rate) {
    soxr_delete(resampler.soxr);
    resampler.soxr = nullptr;
  }
  if (resampler.soxr == nullptr) {
    resampler.soxr = makeSoxr(sound.rate);
    resampler.rate = sound.rate;
    if (resampler.soxr == nullptr) return false;
  } else {
    soxr_clear(resampler.soxr);
  }
  uint32_t preroll = std::min(frame, kSeekPrerollFrames);
  resampler.sound = &sound;
  resampler.feedFrame = frame - preroll;
  soxr_set_input_fn(resampler.soxr, feedResampler, &resampler, kResamplerFeedFrames);
  skipOutput(resampler.soxr, outputFramesFor(sound, preroll));
  return true;
}

// Resamples a whole sound held in memory into its resampled copy.
bool resampleWhole(FMOD_SOUND& sound) {
  Resampler resampler;
  if (!restartResampler(resampler, sound, 0)) return false;
  sound.resampled.resize(outputFramesFor(sound, sound.lengthFrames) * 2 + 2 * kMixBlockFrames);
  size_t made = 0;
  for (;;) {
    size_t room = sound.resampled.size() / 2 - made;
    if (room == 0) sound.resampled.resize(sound.resampled.size() + 2 * kMixBlockFrames);
    size_t got =
        soxr_output(resampler.soxr, sound.resampled.data() + made * 2, std::max<size_t>(room, 1));
    if (got == 0) break;
    made += got;
  }
  soxr_delete(resampler.soxr);
  sound.resampled.resize(made * 2);
  sound.resampled.shrink_to_fit();
  return true;
}

// ---- Mixing.

bool atOutputRate(const FMOD_SOUND& sound) { return sound.rate == kOutputRate; }

// Points data at the channel's next output-rate frames, count of them (at most
// limit): the sound's own frames at the output rate, its resampled copy, or the
// channel's resampler (into scratch). False when the sound has run out.
bool outputFrames(ChannelRecord& channel, size_t limit, int16_t* scratch, const int16_t*& data,
                  size_t& count) {
  FMOD_SOUND& sound = *channel.sound;
  if (atOutputRate(sound)) return ownFramesFrom(sound, channel.outFrame, limit, data, count);
  if (channel.resampling) {
    count = soxr_output(channel.resampler->soxr, scratch, limit);
    data = scratch;
    return count > 0;
  }
  size_t made = sound.resampled.size() / 2;
  if (channel.outFrame >= made) return false;
  data = sound.resampled.data() + static_cast<size_t>(channel.outFrame) * 2;
  count = std::min<size_t>(limit, made - channel.outFrame);
  return true;
}

int16_t resampledScratch[kMixBlockFrames * 2];

// Output frames until the channel's position reaches the end of its sound.
uint64_t outputFramesToEnd(const ChannelRecord& channel) {
  uint64_t at = (static_cast<uint64_t>(channel.frame) << 32) | channel.fraction;
  uint64_t end = static_cast<uint64_t>(channel.sound->lengthFrames) << 32;
  if (at >= end) return 0;
  return (end - at + channel.step - 1) / channel.step;
}

// Adds frames output frames of the channel into sums, stepping its position
// through the sound at the sound's own rate; ends the channel when the sound runs out.
void mixChannel(ChannelRecord& channel, int32_t* sums, int frames) {
  const uint32_t lengthFrames = channel.sound->lengthFrames;
  int done = 0;
  while (done < frames) {
    const int16_t* data = nullptr;
    size_t count = 0;
    size_t limit = std::min<uint64_t>(frames - done, outputFramesToEnd(channel));
    if (!outputFrames(channel, limit, resampledScratch, data, count)) {
      endChannel(channel);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      sums[(done + i) * 2] += static_cast<int32_t>(data[i * 2] * channel.volume);
      sums[(done + i) * 2 + 1] += static_cast<int32_t>(data[i * 2 + 1] * channel.volume);
    }
    done += static_cast<int>(count);
    channel.outFrame += static_cast<uint32_t>(count);
    uint64_t advanced = channel.fraction + channel.step * count;
    channel.frame += static_cast<uint32_t>(advanced >> 32);
    channel.fraction = static_cast<uint32_t>(advanced);
    if (channel.frame >= lengthFrames) break;
  }
  if (channel.frame >= lengthFrames) endChannel(channel);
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
  if (!atOutputRate(*sound) && !resampleWhole(*sound)) {
    delete sound;
    sound = nullptr;
    return FMOD_ERR_FORMAT;
  }
  return FMOD_OK;
}

// Points the channel's reading at own-rate frame of its sound: the frames
// themselves at the output rate, the resampled copy of a whole sound from its
// start, the channel's resampler otherwise. False when no resampler can be made.
bool startReading(ChannelRecord& channel, uint32_t frame) {
  FMOD_SOUND& sound = *channel.sound;
  channel.resampling = false;
  channel.outFrame = frame;
  if (atOutputRate(sound) || (!sound.stream && frame == 0)) return true;
  if (channel.resampler == nullptr) channel.resampler = new Resampler;
  channel.resampling = true;
  return restartResampler(*channel.resampler, sound, frame);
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
  // Rounded up, so that a position reached by playing reads back whole where it should.
  record.step = ((static_cast<uint64_t>(sound->rate) << 32) + kOutputRate - 1) / kOutputRate;
  record.outFrame = 0;
  if (sound->stream) {
    sound->channelIndex = index;
    sound->samples.clear();  // the first mix seeks the decoder back to the start
  }
  if (!startReading(record, 0)) {
    endChannel(record);
    return FMOD_ERR_FORMAT;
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
      if (!startReading(*channel, channel->frame)) endChannel(*channel);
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
