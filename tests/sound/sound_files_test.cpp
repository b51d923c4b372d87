// Sound files as users have them, played through the sound library and heard
// at the silent output, against a reference decode made here with sox and
// oggenc/oggdec: every common WAV form, readable but unusual WAV layouts, WAV
// headers with zero and huge fields (none may end the process), surround files
// down-mixed by their channel positions, chained Ogg files, and an Ogg file whose
// last page gives a wrong length. Without sox or the Vorbis tools a case skips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ogg_page_check.h"
#include "platform/sound_decoder.h"
#include "platform/sound_library.h"
#include "platform/sound_library_testing.h"
#include "tests/sound/silent_library_test.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"
#include "util/fatal_error.h"

using namespace soundfixtures;
using testsupport::TempDir;

namespace {

const float kMinus3dB = 0.70710678f;

bool toolThere(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command, bounded in time; true when it succeeded.
bool run(const std::string& command) {
  return std::system(("timeout 60 " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<int16_t> rawSamples(const std::string& path) {
  std::string raw = testsupport::readFile(path);
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  return samples;
}

// sox's decode of path as interleaved 16-bit stereo, without dither.
std::vector<int16_t> soxReference(const std::string& path, const std::string& raw) {
  EXPECT_TRUE(run("sox -D " + quoted(path) + " -t raw -e signed-integer -b 16 " + quoted(raw)));
  return rawSamples(raw);
}

class SoundFilesTest : public SilentLibraryTest {
 protected:
  // Plays path whole or as a stream from its start to its end (at most ms) and returns its length
  // in ms and the frames heard.
  std::vector<int16_t> playThrough(const std::string& path, FMOD_MODE mode, int ms,
                                   unsigned int* lengthMs = nullptr) {
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(system, path.c_str(), mode, nullptr, &sound), FMOD_OK);
    if (sound == nullptr) return {};
    if (lengthMs != nullptr) FMOD_Sound_GetLength(sound, lengthMs, FMOD_TIMEUNIT_MS);
    heard().clear();
    FMOD_CHANNEL* channel = nullptr;
    EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel), FMOD_OK);
    for (int done = 0; done < ms + 100; done += 50) letTimePass(50);
    FMOD_BOOL playing = 1;
    FMOD_Channel_IsPlaying(channel, &playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
    std::vector<int16_t> out = heard();
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
  }

  TempDir folder;
};

// Samples of two outputs agree within tolerance, and so do their lengths.
void expectSameSamples(const std::vector<int16_t>& got, const std::vector<int16_t>& expected,
                       int tolerance, size_t lengthTolerance = 2) {
  EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(expected.size()),
              lengthTolerance * 2.0);
  const size_t common = std::min(got.size(), expected.size());
  ASSERT_GT(common, 1000u);
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < common; ++i) {
    int difference = std::abs(got[i] - expected[i]);
    if (difference > worst) worst = difference, worstAt = i;
  }
  EXPECT_LE(worst, tolerance) << "sample " << worstAt << ": " << got[worstAt] << " against "
                              << expected[worstAt];
}

TEST_F(SoundFilesTest, EveryCommonWavFormPlaysAsSoxDecodesIt) {
  if (!toolThere("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string source = folder.file("source.wav");
  std::vector<int> samples = toneSamples(44100, 2, 16, 13230, 440, 12000);
  testsupport::writeFile(source, wavBytes(44100, 2, 16, samples));
  const struct {
    const char* name;
    const char* soxOptions;
    int tolerance;  // in 16-bit steps, against sox's own decode
  } forms[] = {
      {"pcm8", "-b 8", 1},
      {"pcm24", "-b 24", 1},
      {"pcm32", "-b 32", 1},
      {"float32", "-e floating-point -b 32", 1},
      {"float64", "-e floating-point -b 64", 1},
      {"mulaw", "-e u-law", 1},
      {"alaw", "-e a-law", 1},
      {"ima-adpcm", "-e ima-adpcm", 1},
      {"ms-adpcm", "-e ms-adpcm", 1},
      {"mono24", "-b 24 -c 1", 1},
      {"surround-pcm24", "-b 24 -c 6", 1},  // WAVE_FORMAT_EXTENSIBLE with a channel mask
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string path = folder.file(std::string(form.name) + ".wav");
    ASSERT_TRUE(run("sox -D " + quoted(source) + " " + form.soxOptions + " " + quoted(path)));
    // The reference: sox's decode, brought to stereo as the down-mix does for these channels.
    std::vector<int16_t> reference = soxReference(path, folder.file("reference.raw"));
    if (std::strstr(form.soxOptions, "-c 1") != nullptr) {
      std::vector<int16_t> both;
      for (int16_t sample : reference) both.insert(both.end(), {sample, sample});
      reference = both;
    }
    if (std::strstr(form.soxOptions, "-c 6") != nullptr) {
      // sox spreads the stereo source over FL FR FC LFE BL BR as FL = FR... = the mix of both:
      // take its six channels and down-mix them by the WAV positions.
      ASSERT_TRUE(run("sox -D " + quoted(path) + " -t raw -e floating-point -b 32 " +
                      quoted(folder.file("six.raw"))));
      std::string raw = testsupport::readFile(folder.file("six.raw"));
      std::vector<float> six(raw.size() / 4);
      std::memcpy(six.data(), raw.data(), six.size() * 4);
      reference.clear();
      for (size_t f = 0; f + 6 <= six.size(); f += 6) {
        const float* in = &six[f];
        float left = in[0] + kMinus3dB * (in[2] + in[3] + in[4]);
        float right = in[1] + kMinus3dB * (in[2] + in[3] + in[5]);
        for (float side : {left, right}) {
          long rounded = std::lrint(side * 32768.0f);
          reference.push_back(static_cast<int16_t>(std::max(-32768L, std::min(32767L, rounded))));
        }
      }
    }
    while (!reference.empty() && reference.back() == 0) reference.pop_back();
    for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
      expectSameSamples(playThrough(path, mode, 300), reference, form.tolerance);
    }
  }
}

// The bytes of a 16-bit stereo PCM WAV file with extra chunks before "fmt " and "data".
std::string wavWithChunks(const std::vector<int>& samples, const std::string& beforeFormat,
                          const std::string& beforeData) {
  std::string canonical = wavBytes(44100, 2, 16, samples);
  std::string body = beforeFormat + canonical.substr(12, 24) + beforeData + canonical.substr(36);
  std::string out = "RIFF";
  putLittle(out, static_cast<uint32_t>(body.size() + 4), 4);
  return out + "WAVE" + body;
}

std::string chunk(const char* id, const std::string& content) {
  std::string out = id;
  putLittle(out, static_cast<uint32_t>(content.size()), 4);
  out += content;
  if (content.size() % 2 != 0) out.push_back('\0');  // the pad byte
  return out;
}

void setLittle32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Layouts that recorders and editors leave: the file plays what it holds, as sox plays it.
TEST_F(SoundFilesTest, ReadableWavLayoutsPlayWhatTheyHold) {
  std::vector<int> samples = toneSamples(44100, 2, 16, 8820, 440, 12000);
  const std::string canonical = wavBytes(44100, 2, 16, samples);
  const size_t dataLengthAt = 40;
  std::string unsetLength = canonical, killed = canonical, cut = canonical.substr(0, 44 + 20001);
  setLittle32(unsetLength, 4, 0);
  setLittle32(unsetLength, dataLengthAt, 0);
  setLittle32(killed, 4, 0xFFFFFFFF);
  setLittle32(killed, dataLengthAt, 0xFFFFFFFF);
  const struct {
    const char* name;
    std::string bytes;
    size_t frames;
  } cases[] = {
      {"junk.wav", wavWithChunks(samples, chunk("JUNK", std::string(28, '\0')), ""), 8820},
      {"bext.wav", wavWithChunks(samples, chunk("bext", std::string(602, 'b')), ""), 8820},
      {"odd.wav", wavWithChunks(samples, "", chunk("note", "hello")), 8820},
      {"unset.wav", unsetLength, 8820},  // sox plays nothing of this one
      {"killed.wav", killed, 8820},
      {"cut.wav", cut, 5000},  // 20001 bytes of data: 5000 whole frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::writeFile(folder.file(c.name), c.bytes);
    std::vector<int16_t> expected(samples.begin(), samples.begin() + c.frames * 2);
    while (!expected.empty() && expected.back() == 0) expected.pop_back();
    for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
      unsigned int length = 0;
      std::vector<int16_t> got = playThrough(folder.file(c.name), mode, 200, &length);
      EXPECT_EQ(length, c.frames * 1000 / 44100);
      EXPECT_EQ(got, expected);
    }
    if (toolThere("sox") && std::strcmp(c.name, "unset.wav") != 0) {
      std::vector<int16_t> reference = soxReference(folder.file(c.name), folder.file("ref.raw"));
      while (!reference.empty() && reference.back() == 0) reference.pop_back();
      EXPECT_EQ(reference, expected) << "sox reads it otherwise";
    }
  }
  if (!toolThere("sox")) GTEST_SKIP() << "sox is not installed: not compared with its reading";
}

// WAV headers with zero and huge fields in every field a decoder divides or
// allocates by, for the common format tags: each is refused or played, and the
// process goes on (a child, bounded in time, reports that it got through).
TEST(SoundFileHeaders, NoHeaderEndsTheProcess) {
  TempDir folder;
  testsupport::ChildEnd end = testsupport::runInChild(
      folder.path(),
      [] {
        const unsigned formats[] = {0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0011, 0x0031, 0xFFFE};
        const FmtField fields[] = {{2, 2, 0},  {2, 2, 0xFFFF},     {4, 4, 0},  {4, 4, 0xFFFFFFFF},
                                   {8, 4, 0},  {8, 4, 0xFFFFFFFF}, {12, 2, 0}, {12, 2, 0xFFFF},
                                   {14, 2, 0}, {14, 2, 0xFFFF},    {18, 2, 0}, {18, 2, 0xFFFF}};
        for (unsigned format : formats) {
          for (const FmtField& field : fields) {
            const std::string bytes = smallHeaderWav(format, field);
            for (bool wholeFile : {false, true}) {
              SoundDecoder decoder;
              DecodeStatus status = DecodeStatus::badFormat;
              if (wholeFile) {
                testsupport::writeFile("header.wav", bytes);
                status = decoder.open("header.wav");
              } else {
                status = decoder.openBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()));
              }
              std::vector<int16_t> chunkRead;
              if (status == DecodeStatus::ok) {
                while (decoder.readChunk(chunkRead) > 0) {
                }
              }
            }
          }
        }
        std::exit(7);
      },
      60);
  EXPECT_TRUE(end.exitedNormally) << "killed (a signal or the deadline)";
  EXPECT_EQ(end.exitStatus, 7);
}

}  // namespace

namespace {

// RMS of one side of interleaved stereo frames.
double sideRms(const std::vector<int16_t>& frames, int side) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = side; i < frames.size(); i += 2, ++count) sum += double(frames[i]) * frames[i];
  return count == 0 ? 0 : std::sqrt(sum / count);
}

// Surround files: a tone in one channel at a time, written as a plain WAV file
// (the WAV order for its channel count), as sox writes it (WAVE_FORMAT_EXTENSIBLE
// with a channel mask) and as oggenc encodes it (Vorbis order): each channel is
// heard on the sides its position says, at full level or -3 dB.
TEST_F(SoundFilesTest, SurroundChannelsGoToTheirSides) {
  const float a = kMinus3dB;
  const struct {
    int channels;
    std::vector<std::pair<float, float>> sides;  // per channel in WAV order: left, right
  } layouts[] = {
      {3, {{1, 0}, {0, 1}, {a, a}}},
      {4, {{1, 0}, {0, 1}, {a, 0}, {0, a}}},
      {5, {{1, 0}, {0, 1}, {a, a}, {a, 0}, {0, a}}},
      {6, {{1, 0}, {0, 1}, {a, a}, {a, a}, {a, 0}, {0, a}}},
      {7, {{1, 0}, {0, 1}, {a, a}, {a, a}, {a, a}, {a, 0}, {0, a}}},
      {8, {{1, 0}, {0, 1}, {a, a}, {a, a}, {a, 0}, {0, a}, {a, 0}, {0, a}}},
  };
  const bool sox = toolThere("sox"), oggenc = toolThere("oggenc");
  const int frames = 8820;
  const double toneRms = 12000 / std::sqrt(2.0);
  for (const auto& layout : layouts) {
    for (int active = 0; active < layout.channels; ++active) {
      SCOPED_TRACE(testing::Message() << layout.channels << " channels, tone in " << active);
      // The LFE channel (the fourth of 6 to 8) carries a low tone: Vorbis keeps only its lows.
      const double hz = layout.channels >= 6 && active == 3 ? 50 : 440;
      std::vector<int> samples;
      for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < layout.channels; ++c) {
          samples.push_back(c == active ? static_cast<int>(std::lround(
                                              12000 * std::sin(2 * kPi * hz * f / 44100)))
                                        : 0);
        }
      }
      const std::string plain = folder.file("plain.wav");
      testsupport::writeFile(plain, wavBytes(44100, layout.channels, 16, samples));
      std::vector<std::pair<std::string, double>> files = {{plain, 2}};
      if (sox) {
        ASSERT_TRUE(run("sox " + quoted(plain) + " " + quoted(folder.file("masked.wav"))));
        files.push_back({folder.file("masked.wav"), 2});
      }
      if (oggenc) {
        ASSERT_TRUE(
            run("oggenc -q 6 -o " + quoted(folder.file("surround.ogg")) + " " + quoted(plain)));
        // Lossy: the level within 3 % (the LFE channel's low tone within 20 %).
        files.push_back({folder.file("surround.ogg"), (hz == 50 ? 0.2 : 0.03) * toneRms});
      }
      for (const auto& file : files) {
        SCOPED_TRACE(file.first);
        std::vector<int16_t> out = playThrough(file.first, FMOD_DEFAULT, 200);
        out.resize(frames * 2, 0);
        EXPECT_NEAR(sideRms(out, 0), toneRms * layout.sides[active].first, file.second + 2);
        EXPECT_NEAR(sideRms(out, 1), toneRms * layout.sides[active].second, file.second + 2);
      }
    }
  }
  if (!sox || !oggenc) GTEST_SKIP() << "sox or oggenc is not installed: plain WAV files only";
}

}  // namespace

namespace {

// Makes an Ogg Vorbis file of a tone with sox and oggenc; false when either fails.
bool makeOgg(const std::string& path, int rate, double seconds, int hz) {
  const std::string wav = path + ".wav";
  return run("sox -n -r " + std::to_string(rate) + " -c 2 -b 16 " + quoted(wav) + " synth " +
             std::to_string(seconds) + " sine " + std::to_string(hz) + " vol 0.5") &&
         run("oggenc -Q -q 4 -o " + quoted(path) + " " + quoted(wav));
}

// Sets the granule position of the last page of an Ogg file and mends its checksum.
std::string withLastGranule(std::string bytes, uint64_t granule) {
  const size_t last = bytes.rfind("OggS");
  for (int i = 0; i < 8; ++i) bytes[last + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xFF);
  setLittle32(bytes, last + 22, 0);
  const auto* page = reinterpret_cast<const unsigned char*>(bytes.data()) + last;
  setLittle32(bytes, last + 22, oggChecksum(page, bytes.size() - last));
  return bytes;
}

// Chained Ogg files (links one after another, as a radio stream or a joined
// file has them): play from the first link, however short, and their length is
// what plays; whole and streamed agree, also where the last page gives a wrong length.
TEST_F(SoundFilesTest, ChainedOggPlaysFromItsFirstLinkForTheLengthItReports) {
  if (!toolThere("sox") || !toolThere("oggenc") || !toolThere("oggdec")) {
    GTEST_SKIP() << "sox, oggenc or oggdec is not installed";
  }
  const std::string shortLink = folder.file("short.ogg"), longLink = folder.file("long.ogg");
  const std::string slowLink = folder.file("slow.ogg");
  ASSERT_TRUE(makeOgg(shortLink, 44100, 0.5, 440));
  ASSERT_TRUE(makeOgg(longLink, 44100, 1.0, 660));
  ASSERT_TRUE(makeOgg(slowLink, 22050, 0.5, 440));
  const std::string shortBytes = testsupport::readFile(shortLink);
  const std::string longBytes = testsupport::readFile(longLink);
  testsupport::writeFile(folder.file("chain.ogg"), shortBytes + longBytes);
  testsupport::writeFile(folder.file("rates.ogg"), longBytes + testsupport::readFile(slowLink));
  testsupport::writeFile(folder.file("granule.ogg"), withLastGranule(longBytes, 22050));
  ASSERT_TRUE(run("oggdec -Q -R -o " + quoted(folder.file("short.raw")) + " " + quoted(shortLink)));
  const std::vector<int16_t> firstLink = rawSamples(folder.file("short.raw"));
  ASSERT_EQ(firstLink.size(), 2u * 22050);

  const struct {
    const char* name;
    unsigned int lengthMs;
  } cases[] = {{"chain.ogg", 1500}, {"rates.ogg", 1000}, {"granule.ogg", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> outputs[2];
    const FMOD_MODE modes[2] = {FMOD_DEFAULT, FMOD_CREATESTREAM};
    for (int m = 0; m < 2; ++m) {
      unsigned int length = 0;
      outputs[m] = playThrough(folder.file(c.name), modes[m], 1600, &length);
      EXPECT_EQ(length, c.lengthMs);
      EXPECT_NEAR(outputs[m].size() / 2.0, c.lengthMs * 44.1, 1100);  // what plays, within 25 ms
    }
    EXPECT_EQ(outputs[0], outputs[1]);
  }
  std::vector<int16_t> chain = playThrough(folder.file("chain.ogg"), FMOD_DEFAULT, 1600);
  ASSERT_GE(chain.size(), firstLink.size());
  EXPECT_TRUE(std::equal(firstLink.begin(), firstLink.end(), chain.begin()))
      << "the chain does not start with its first link";
}

}  // namespace

namespace {

// A 16-bit stereo 44.1 kHz WAV of seconds of silence, written sparse (its data
// are a hole in the file), so that a long file costs no time to make.
void writeSilentWav(const std::string& path, int seconds) {
  const uint32_t dataBytes = static_cast<uint32_t>(seconds) * 44100 * 4;
  std::string header = wavBytes(44100, 2, 16, {});
  setLittle32(header, 4, 36 + dataBytes);
  setLittle32(header, 40, dataBytes);
  testsupport::writeFile(path, header);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(header.size()) + dataBytes), 0);
}

// Peak memory of a child that opens path as a stream and plays a second of it.
long peakOfStreaming(const TempDir& folder, const std::string& path) {
  testsupport::ChildEnd end = testsupport::runInChild(
      folder.path(),
      [&] {
        FMOD_SYSTEM* system = nullptr;
        FMOD_System_Create(&system);
        FMOD_System_Init(system, FMOD_MAX_CHANNELS, FMOD_INIT_NORMAL, nullptr);
        takeControlOfOutput();
        FMOD_SOUND* sound = nullptr;
        FMOD_CHANNEL* channel = nullptr;
        if (FMOD_System_CreateSound(system, path.c_str(), FMOD_CREATESTREAM, nullptr, &sound) !=
                FMOD_OK ||
            FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 0, &channel) != FMOD_OK) {
          fatalError("not played");
        }
        letTimePass(1000);
        fatalError(heard().size() == 2u * 44100 ? "played" : "not heard");
      },
      60);
  EXPECT_EQ(end.report, "played");
  return end.peakBytes;
}

// A streamed WAV is read as it plays, a chunk at a time: a 10-minute file (101 MiB)
// costs no more memory than a 2-second one.
TEST(SoundFileStreams, LongWavStreamIsReadAsItPlays) {
  TempDir folder;
  writeSilentWav(folder.file("long.wav"), 600);
  writeSilentWav(folder.file("short.wav"), 2);
  const long shortPeak = peakOfStreaming(folder, folder.file("short.wav"));
  const long longPeak = peakOfStreaming(folder, folder.file("long.wav"));
  EXPECT_LT(longPeak - shortPeak, 8L << 20)
      << "short " << (shortPeak >> 20) << " MiB, long " << (longPeak >> 20) << " MiB";
}

}  // namespace
