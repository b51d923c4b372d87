// Cost of the sound layer: SoundSystem::update over 500 empty slots against a
// bare loop of 500 null tests plus one library update, and the mixer's cost per
// second of audio for several channel counts and kinds (in memory at the output
// rate, in memory at other rates so every frame is resampled, streamed from a WAV
// file), as a fraction of real time and as a ratio to one channel in memory.
// 16 channels at 48000 Hz (in memory and streamed), 16 channels at 16 different
// rates (one resampler each) and 16 Ogg Vorbis streams are also measured against
// the linear interpolation the mixer used before its band-limited resampler (a
// copy kept here, below), on the same files in the same run. Runs on the silent
// output with a controlled clock; figures are medians.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "platform/sound_decoder.h"
#include "platform/sound_library.h"
#include "platform/sound_library_testing.h"
#include "sound/sound_system.h"
#include "tests/sound/sound_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t benchNowNs = 0;
int64_t benchClock() { return benchNowNs; }

template <typename Work>
double medianSeconds(int repeats, Work work) {
  std::vector<double> samples;
  for (int r = 0; r < repeats; ++r) {
    Clock::time_point begin = Clock::now();
    work();
    samples.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  return bench::spreadOf(samples).median;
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

// Seconds of mixing per second of audio with one channel of each path in mode.
double mixingCost(FMOD_SYSTEM* system, const std::vector<std::string>& paths, FMOD_MODE mode) {
  FMOD_System_Init(system, FMOD_MAX_CHANNELS, FMOD_INIT_NORMAL, nullptr);
  setSoundClockSource(benchClock);
  std::vector<FMOD_SOUND*> sounds;
  for (const std::string& path : paths) {
    FMOD_SOUND* sound = nullptr;
    FMOD_System_CreateSound(system, path.c_str(), mode, nullptr, &sound);
    FMOD_CHANNEL* channel = nullptr;
    FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel);
    FMOD_Channel_SetVolume(channel, 0.05f);
    sounds.push_back(sound);
  }
  const int64_t stepNs = 200000000;  // 0.2 s of audio per catch-up
  double seconds = medianSeconds(21, [&] {
    benchNowNs += stepNs;
    soundOutputFramesMixed();
  });
  setSoundClockSource(nullptr);
  for (FMOD_SOUND* sound : sounds) FMOD_Sound_Release(sound);
  return seconds / (stepNs / 1e9);
}

// Seconds of mixing per second of audio with count channels of path in mode.
double mixingCost(FMOD_SYSTEM* system, const std::string& path, FMOD_MODE mode, int count) {
  return mixingCost(system, std::vector<std::string>(count, path), mode);
}

// ---- The former mixer: linear interpolation between neighbouring frames, with
// no low-pass filter, over frames held whole or decoded chunk by chunk. Kept
// here only as the baseline the resampling mixer is measured against.

const int kOutputRate = 44100;
const int kBlockFrames = 1024;
const uint32_t kReadOnFrames = 64;

struct LinearSource {
  bool stream = false;
  SoundDecoder decoder;
  std::vector<int16_t> samples;  // the whole sound, or the current chunk
  std::vector<int16_t> readAhead;
  uint32_t chunkStart = 0;
  uint32_t lengthFrames = 0;
  bool decoderEnded = false;
};

struct LinearChannel {
  LinearSource* source;
  uint32_t frame = 0;
  uint32_t fraction = 0;
  uint64_t step = 0;
  float volume = 0.05f;
};

uint32_t chunkFrames(const LinearSource& s) { return static_cast<uint32_t>(s.samples.size() / 2); }

bool chunkHolds(const LinearSource& s, uint32_t frame) {
  return frame >= s.chunkStart && frame - s.chunkStart < chunkFrames(s);
}

void readOnFrom(LinearSource& s, uint32_t frame) {
  if (s.decoder.readChunk(s.readAhead) == 0) {
    s.decoderEnded = true;
    return;
  }
  size_t last = (frame - s.chunkStart) * 2;
  s.readAhead.insert(s.readAhead.begin(), s.samples.begin() + last, s.samples.begin() + last + 2);
  s.samples.swap(s.readAhead);
  s.chunkStart = frame;
}

bool decodeStreamAt(LinearSource& s, uint32_t frame) {
  for (;;) {
    if (chunkHolds(s, frame)) {
      if (frame + 1 - s.chunkStart < chunkFrames(s) || s.decoderEnded) return true;
      readOnFrom(s, frame);
      continue;
    }
    uint32_t next = s.decoder.nextFrame();
    if (frame < next || frame - next > kReadOnFrames) s.decoder.seek(frame);
    s.chunkStart = s.decoder.nextFrame();
    s.decoderEnded = false;
    if (s.decoder.readChunk(s.samples) == 0) return false;
  }
}

bool framesFrom(LinearSource& s, uint32_t frame, const int16_t*& data, uint32_t& count,
                uint32_t& readable) {
  if (frame >= s.lengthFrames) return false;
  uint32_t base = 0;
  if (s.stream) {
    if (!decodeStreamAt(s, frame)) return false;
    base = s.chunkStart;
  } else if (frame >= chunkFrames(s)) {
    return false;
  }
  data = s.samples.data() + static_cast<size_t>(frame - base) * 2;
  readable = chunkFrames(s) - (frame - base);
  count = s.stream && !s.decoderEnded ? readable - 1 : readable;
  return true;
}

int32_t interpolate(int32_t from, int32_t to, uint32_t fraction) {
  return from + static_cast<int32_t>((static_cast<int64_t>(to - from) * fraction) >> 32);
}

// False when the channel's sound has run out.
bool mixLinear(LinearChannel& channel, int32_t* sums, int frames) {
  int done = 0;
  while (done < frames) {
    const int16_t* data = nullptr;
    uint32_t count = 0;
    uint32_t readable = 0;
    if (!framesFrom(*channel.source, channel.frame, data, count, readable)) return false;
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
  return channel.frame < channel.source->lengthFrames;
}

// Seconds the former mixer spends per second of audio on one channel of each path.
double linearMixingCost(const std::vector<std::string>& paths, bool stream) {
  std::vector<std::unique_ptr<LinearSource>> sources;
  std::vector<LinearChannel> channels;
  for (const std::string& path : paths) {
    auto source = std::make_unique<LinearSource>();
    source->stream = stream;
    source->decoder.open(path.c_str());
    if (stream) {
      source->lengthFrames = source->decoder.lengthFrames();
    } else {
      std::vector<int16_t> chunk;
      while (source->decoder.readChunk(chunk) > 0) {
        source->samples.insert(source->samples.end(), chunk.begin(), chunk.end());
      }
      source->lengthFrames = chunkFrames(*source);
    }
    LinearChannel channel;
    channel.source = source.get();
    channel.step = (static_cast<uint64_t>(source->decoder.rate()) << 32) / kOutputRate;
    channels.push_back(channel);
    sources.push_back(std::move(source));
  }
  std::vector<int32_t> sums(kBlockFrames * 2);
  std::vector<int16_t> out(kBlockFrames * 2);
  const int stepFrames = kOutputRate / 5;  // 0.2 s of audio per measure
  double seconds = medianSeconds(21, [&] {
    for (int done = 0; done < stepFrames; done += kBlockFrames) {
      int frames = std::min(kBlockFrames, stepFrames - done);
      std::fill(sums.begin(), sums.begin() + frames * 2, 0);
      for (LinearChannel& channel : channels) mixLinear(channel, sums.data(), frames);
      for (int i = 0; i < frames * 2; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
      }
    }
  });
  return seconds / 0.2;
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char folder[] = "/tmp/zentrova-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string full = std::string(folder) + "/full.wav";
  const std::string half = std::string(folder) + "/half.wav";
  const std::string dvd = std::string(folder) + "/48000.wav";
  writeTone(full, 44100, 6);
  writeTone(half, 22050, 6);
  writeTone(dvd, 48000, 6);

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
      {"memory 48000 Hz", dvd, FMOD_DEFAULT, 16},
      {"stream 48000 Hz", dvd, FMOD_CREATESTREAM, 16},
  };
  for (const auto& c : cases) {
    double cost = mixingCost(system, c.path, c.mode, c.count);
    std::printf("%2d x %-16s %7.3f ms per s of audio   %6.3f%% of real time   ratio %.2f\n",
                c.count, c.kind, cost * 1e3, cost * 100, cost / baseline);
  }
  // Against the former mixer, on the same files.
  std::vector<std::string> rated, oggs;
  for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 37800, 44056, 47250, 48000,
                   50000, 64000, 88200, 96000, 192000}) {
    rated.push_back(std::string(folder) + "/rate_" + std::to_string(rate) + ".wav");
    writeTone(rated.back(), rate, 6);
  }
  // Encoded as users encode them, with oggenc (vorbis-tools); 16 streams of one file.
  const std::string ogg = std::string(folder) + "/stream.ogg";
  const bool oggMade =
      std::system(("oggenc -Q -q 4 -o '" + ogg + "' '" + full + "' 2>/dev/null").c_str()) == 0;
  if (oggMade) oggs.assign(16, ogg);
  const std::vector<std::string> dvds(16, dvd);
  const struct {
    const char* kind;
    const std::vector<std::string>& paths;
    bool stream;
  } againstLinear[] = {
      {"memory 48000 Hz", dvds, false},
      {"stream 48000 Hz", dvds, true},
      {"memory, 16 rates", rated, false},
      {"stream Ogg Vorbis", oggs, true},
  };
  for (const auto& c : againstLinear) {
    if (c.paths.empty()) {
      std::printf("16 x %-17s: not measured, oggenc (vorbis-tools) is not installed\n", c.kind);
      continue;
    }
    double resampled = mixingCost(system, c.paths, c.stream ? FMOD_CREATESTREAM : FMOD_DEFAULT);
    double linear = linearMixingCost(c.paths, c.stream);
    std::printf(
        "16 x %-17s: resampled %7.3f ms per s (%6.3f%% of real time)   "
        "linear %7.3f ms per s   ratio %.2f\n",
        c.kind, resampled * 1e3, resampled * 100, linear * 1e3, resampled / linear);
  }
  for (const std::string& path : rated) std::remove(path.c_str());
  std::remove(ogg.c_str());
  std::remove(full.c_str());
  std::remove(half.c_str());
  std::remove(dvd.c_str());
  std::remove(folder);
  return 0;
}
