// Sound fixtures for the sound tests: PCM WAV files of a sine tone (any rate,
// channel count and 8 or 16 bits), the samples they hold, a controlled clock and
// a recorder for the silent output,
// calls bracketed by readings of the real clock, and Ogg Vorbis files of
// a tone encoded with libvorbisenc. The encoder is not linked into the tests, so
// it is opened at run time (dlopen of the Debian runtime libraries); when it
// cannot be opened, writeToneOgg returns false and the caller skips.
#pragma once

#include <dlfcn.h>
#include <ogg/ogg.h>
#include <time.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_library.h"
#include "platform/sound_library_testing.h"
#include "tests/support/test_support.h"

namespace soundfixtures {

const double kPi = 3.14159265358979323846;

// Interleaved samples of a sine tone; channel c is shifted by c quarter turns so
// that the channels differ. 8-bit samples are unsigned (silence 128).
inline std::vector<int> toneSamples(int rate, int channels, int bits, int frames, double hz = 440,
                                    int amplitude = 10000) {
  std::vector<int> samples;
  samples.reserve(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      double value = amplitude * std::sin(2 * kPi * hz * f / rate + c * kPi / 2);
      if (bits == 8) {
        samples.push_back(128 + static_cast<int>(std::lround(value / 256)));
      } else {
        samples.push_back(static_cast<int>(std::lround(value)));
      }
    }
  }
  return samples;
}

inline void putLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The bytes of a canonical PCM WAV file holding samples.
inline std::string wavBytes(int rate, int channels, int bits, const std::vector<int>& samples) {
  const int sampleBytes = bits / 8;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * sampleBytes;
  std::string out = "RIFF";
  putLittle(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLittle(out, 16, 4);
  putLittle(out, 1, 2);  // PCM
  putLittle(out, channels, 2);
  putLittle(out, rate, 4);
  putLittle(out, rate * channels * sampleBytes, 4);
  putLittle(out, channels * sampleBytes, 2);
  putLittle(out, bits, 2);
  out += "data";
  putLittle(out, dataBytes, 4);
  for (int sample : samples) putLittle(out, static_cast<uint32_t>(sample), sampleBytes);
  return out;
}

// One field of a WAV "fmt " chunk: its offset in the chunk, its size and a value.
struct FmtField {
  int at;
  int bytes;
  uint32_t value;
};

// A 62-byte WAV file: RIFF, a 20-byte "fmt " chunk (format, mono, 8000 Hz, 4000
// bytes a second, block align 256, 4 bits, 2 extra bytes giving 505 samples a
// block) with field overwritten, and a data chunk of 14 bytes.
inline std::string smallHeaderWav(unsigned format, const FmtField& field) {
  std::string fmt;
  putLittle(fmt, format, 2);
  putLittle(fmt, 1, 2);     // channels
  putLittle(fmt, 8000, 4);  // rate
  putLittle(fmt, 4000, 4);  // bytes per second
  putLittle(fmt, 256, 2);   // block align
  putLittle(fmt, 4, 2);     // bits
  putLittle(fmt, 2, 2);     // extra bytes
  putLittle(fmt, 505, 2);   // samples per block
  for (int i = 0; i < field.bytes; ++i) {
    fmt[field.at + i] = static_cast<char>((field.value >> (8 * i)) & 0xFF);
  }
  std::string bytes = "RIFF";
  putLittle(bytes, 54, 4);
  bytes += "WAVEfmt ";
  putLittle(bytes, 20, 4);
  bytes += fmt + "data";
  putLittle(bytes, 14, 4);
  return bytes + std::string(14, '\x5A');
}

inline int framesForMs(int rate, int ms) { return static_cast<int>(int64_t{rate} * ms / 1000); }

// Writes a tone of ms milliseconds to path; returns its samples.
inline std::vector<int> writeToneWav(const std::string& path, int ms, int rate = 44100,
                                     int channels = 1, int bits = 16, int amplitude = 10000) {
  std::vector<int> samples =
      toneSamples(rate, channels, bits, framesForMs(rate, ms), 440, amplitude);
  testsupport::writeFile(path, wavBytes(rate, channels, bits, samples));
  return samples;
}

// A controlled clock for the silent output (nanoseconds), and a record of every
// mixed output frame (interleaved left, right).
inline int64_t& fakeNowNs() {
  static int64_t now = 1000000000;
  return now;
}
inline int64_t fakeClock() { return fakeNowNs(); }
inline std::vector<int16_t>& heard() {
  static std::vector<int16_t> samples;
  return samples;
}
inline void recordHeard(const int16_t* samples, int frames) {
  heard().insert(heard().end(), samples, samples + frames * 2);
}

// Puts the silent output on the controlled clock and records what it mixes.
inline void takeControlOfOutput() {
  setSoundClockSource(fakeClock);
  heard().clear();
  setSoundOutputTap(recordHeard);
}
inline void releaseOutput() {
  setSoundOutputTap(nullptr);
  setSoundClockSource(nullptr);
}
// Lets ms of output time pass on the controlled clock.
inline void letTimePass(int ms) {
  fakeNowNs() += int64_t{ms} * 1000000;
  soundOutputFramesMixed();  // the silent output catches up
}

// A path quoted for the shell.
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The real clock, for the tests that run the silent output on it (no clock source
// set): it is the monotonic clock, read here as the output reads it.
inline int64_t monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
// A call made between two readings of the real clock: whatever the output read
// during the call lies between them, however loaded the machine. Checks against
// the readings are exact, never a share of wall time.
struct Bracket {
  int64_t before = 0;
  int64_t after = 0;
};
template <typename Call>
Bracket bracketed(Call call) {
  Bracket bracket;
  bracket.before = monotonicNs();
  call();
  bracket.after = monotonicNs();
  return bracket;
}
// Whole milliseconds in a span of nanoseconds, rounded down.
inline int64_t wholeMs(int64_t ns) { return ns / 1000000; }

// The encoder's entry points, looked up in the shared libraries.
struct VorbisEncoder {
#define SOUNDFIXTURES_ENTRY(name) decltype(&::name) name = nullptr;
  SOUNDFIXTURES_ENTRY(vorbis_encode_init_vbr)
  SOUNDFIXTURES_ENTRY(vorbis_info_init)
  SOUNDFIXTURES_ENTRY(vorbis_info_clear)
  SOUNDFIXTURES_ENTRY(vorbis_comment_init)
  SOUNDFIXTURES_ENTRY(vorbis_comment_clear)
  SOUNDFIXTURES_ENTRY(vorbis_analysis_init)
  SOUNDFIXTURES_ENTRY(vorbis_block_init)
  SOUNDFIXTURES_ENTRY(vorbis_block_clear)
  SOUNDFIXTURES_ENTRY(vorbis_dsp_clear)
  SOUNDFIXTURES_ENTRY(vorbis_analysis_headerout)
  SOUNDFIXTURES_ENTRY(vorbis_analysis_buffer)
  SOUNDFIXTURES_ENTRY(vorbis_analysis_wrote)
  SOUNDFIXTURES_ENTRY(vorbis_analysis_blockout)
  SOUNDFIXTURES_ENTRY(vorbis_analysis)
  SOUNDFIXTURES_ENTRY(vorbis_bitrate_addblock)
  SOUNDFIXTURES_ENTRY(vorbis_bitrate_flushpacket)
  SOUNDFIXTURES_ENTRY(ogg_stream_init)
  SOUNDFIXTURES_ENTRY(ogg_stream_clear)
  SOUNDFIXTURES_ENTRY(ogg_stream_packetin)
  SOUNDFIXTURES_ENTRY(ogg_stream_flush)
  SOUNDFIXTURES_ENTRY(ogg_stream_pageout)
#undef SOUNDFIXTURES_ENTRY
  bool ready = false;
};

inline const VorbisEncoder& vorbisEncoder() {
  static VorbisEncoder encoder = [] {
    VorbisEncoder e;
    void* enc = dlopen("libvorbisenc.so.2", RTLD_NOW);
    void* vorbis = dlopen("libvorbis.so.0", RTLD_NOW);
    void* ogg = dlopen("libogg.so.0", RTLD_NOW);
    if (enc == nullptr || vorbis == nullptr || ogg == nullptr) return e;
    bool all = true;
#define SOUNDFIXTURES_LOAD(library, name)                              \
  e.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  all = all && e.name != nullptr;
    SOUNDFIXTURES_LOAD(enc, vorbis_encode_init_vbr)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_info_init)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_info_clear)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_comment_init)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_comment_clear)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_analysis_init)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_block_init)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_block_clear)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_dsp_clear)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_analysis_headerout)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_analysis_buffer)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_analysis_wrote)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_analysis_blockout)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_analysis)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_bitrate_addblock)
    SOUNDFIXTURES_LOAD(vorbis, vorbis_bitrate_flushpacket)
    SOUNDFIXTURES_LOAD(ogg, ogg_stream_init)
    SOUNDFIXTURES_LOAD(ogg, ogg_stream_clear)
    SOUNDFIXTURES_LOAD(ogg, ogg_stream_packetin)
    SOUNDFIXTURES_LOAD(ogg, ogg_stream_flush)
    SOUNDFIXTURES_LOAD(ogg, ogg_stream_pageout)
#undef SOUNDFIXTURES_LOAD
    e.ready = all;
    return e;
  }();
  return encoder;
}

inline void appendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), page.header_len);
  out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Encodes a sine tone of ms milliseconds as Ogg Vorbis into path; false when the
// encoder is not available.
inline bool writeToneOgg(const std::string& path, int ms, int rate = 44100, int channels = 2) {
  const VorbisEncoder& v = vorbisEncoder();
  if (!v.ready) return false;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  v.vorbis_info_init(&info);
  if (v.vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) return false;
  v.vorbis_comment_init(&comment);
  v.vorbis_analysis_init(&dsp, &info);
  v.vorbis_block_init(&dsp, &block);
  v.ogg_stream_init(&stream, 1234);

  std::string out;
  ogg_packet header, headerComment, headerCode;
  v.vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  v.ogg_stream_packetin(&stream, &header);
  v.ogg_stream_packetin(&stream, &headerComment);
  v.ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (v.ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

  const int totalFrames = framesForMs(rate, ms);
  const int blockFrames = 1024;
  for (int done = 0;;) {
    int frames = std::min(blockFrames, totalFrames - done);
    if (frames > 0) {
      float** buffer = v.vorbis_analysis_buffer(&dsp, frames);
      for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
          buffer[c][f] = static_cast<float>(0.3 * std::sin(2 * kPi * 440 * (done + f) / rate + c));
        }
      }
      done += frames;
    }
    v.vorbis_analysis_wrote(&dsp, std::max(frames, 0));  // 0 marks the end of the input
    while (v.vorbis_analysis_blockout(&dsp, &block) == 1) {
      v.vorbis_analysis(&block, nullptr);
      v.vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (v.vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        v.ogg_stream_packetin(&stream, &packet);
        while (v.ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
      }
    }
    if (frames <= 0) break;
  }
  while (v.ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
  v.ogg_stream_clear(&stream);
  v.vorbis_block_clear(&block);
  v.vorbis_dsp_clear(&dsp);
  v.vorbis_comment_clear(&comment);
  v.vorbis_info_clear(&info);
  testsupport::writeFile(path, out);
  return true;
}

}  // namespace soundfixtures
