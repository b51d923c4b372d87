// Sounds at rates other than the output's 44100 Hz, measured at the silent
// output: tones above what the output can carry are filtered away, tones below
// it come out at their own frequency close to the ideal sine, a stream gives
// the same frames as the same file held whole, through plays and seeks,
// channels of one rate mix as each would alone, and positions and fades move as
// at the output rate. Sounds held whole are played through the library;
// streams mostly through the sound system (openStream and play), as a program
// plays them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_library.h"
#include "sound/sound_system.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"

using namespace soundfixtures;
using testsupport::TempDir;

namespace {

const int kOutputRate = 44100;
const int kAmplitude = 10000;

class SoundResamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = std::make_unique<SoundSystem>();
    ASSERT_TRUE(soundOutputIsSilent());  // SDL_AUDIODRIVER=dummy
    takeControlOfOutput();
  }
  void TearDown() override { releaseOutput(); }

  // A mono 16-bit tone of hz at rate, one second long.
  std::string writeTone(int rate, double hz) {
    std::string path = folder.file("tone_" + std::to_string(rate) + "_" +
                                   std::to_string(static_cast<int>(hz)) + ".wav");
    std::vector<int> samples = toneSamples(rate, 1, 16, rate, hz, kAmplitude);
    testsupport::writeFile(path, wavBytes(rate, 1, 16, samples));
    return path;
  }

  // Plays path from its start to its end, whole or as a stream, and returns what the output heard.
  std::vector<int16_t> playThrough(const std::string& path, bool stream) {
    heard().clear();
    FMOD_SOUND* whole = nullptr;
    if (stream) {
      sound->openStream(0, path);
      sound->play(0, 0, 0);
    } else {
      whole = createSound(path);
      start(whole, 1.0f);
    }
    for (int ms = 0; ms < 1100; ms += 50) {
      letTimePass(50);
      sound->update();
    }
    if (whole != nullptr) {
      EXPECT_EQ(FMOD_Sound_Release(whole), FMOD_OK);
    }
    return heard();
  }

  FMOD_SOUND* createSound(const std::string& path, FMOD_MODE mode = FMOD_DEFAULT) {
    FMOD_SOUND* made = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(sound->system, path.c_str(), mode, nullptr, &made), FMOD_OK);
    return made;
  }
  FMOD_CHANNEL* start(FMOD_SOUND* made, float volume) {
    FMOD_CHANNEL* channel = nullptr;
    EXPECT_EQ(FMOD_System_PlaySound(sound->system, FMOD_CHANNEL_FREE, made, 1, &channel), FMOD_OK);
    EXPECT_EQ(FMOD_Channel_SetVolume(channel, volume), FMOD_OK);
    EXPECT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
    return channel;
  }
  unsigned int positionOf(FMOD_CHANNEL* channel) {
    unsigned int at = 0;
    EXPECT_EQ(FMOD_Channel_GetPosition(channel, &at, FMOD_TIMEUNIT_MS), FMOD_OK);
    return at;
  }

  TempDir folder;
  std::unique_ptr<SoundSystem> sound;
};

// Frames of the steady part of a one-second output: edges left out.
const int kFirstFrame = kOutputRate / 10;
const int kLastFrame = kOutputRate * 9 / 10;

double rmsOf(const std::vector<int16_t>& out, int channel) {
  double sum = 0;
  for (int f = kFirstFrame; f < kLastFrame; ++f)
    sum += double(out[f * 2 + channel]) * out[f * 2 + channel];
  return std::sqrt(sum / (kLastFrame - kFirstFrame));
}

// Signal to error, in dB, of one output channel against the ideal sine of hz at
// the tone's amplitude; only the phase is taken from the output (the delay the
// resampler and the start of playing put in), never the level.
double signalToErrorDb(const std::vector<int16_t>& out, int channel, double hz) {
  double along = 0, across = 0;
  for (int f = kFirstFrame; f < kLastFrame; ++f) {
    double turn = 2 * kPi * hz * f / kOutputRate;
    along += out[f * 2 + channel] * std::sin(turn);
    across += out[f * 2 + channel] * std::cos(turn);
  }
  double phase = std::atan2(across, along);
  double signal = 0, error = 0;
  for (int f = kFirstFrame; f < kLastFrame; ++f) {
    double ideal = kAmplitude * std::sin(2 * kPi * hz * f / kOutputRate + phase);
    double difference = out[f * 2 + channel] - ideal;
    signal += ideal * ideal;
    error += difference * difference;
  }
  return 10 * std::log10(signal / std::max(error, 1e-9));
}

TEST_F(SoundResamplingTest, ToneAboveTheOutputBandIsFilteredAway) {
  std::string high = writeTone(96000, 30000);
  std::string low = writeTone(96000, 1000);
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "whole");
    std::vector<int16_t> highOut = playThrough(high, stream);
    std::vector<int16_t> lowOut = playThrough(low, stream);
    ASSERT_GE(highOut.size(), 2u * kLastFrame);
    ASSERT_GE(lowOut.size(), 2u * kLastFrame);
    for (int channel : {0, 1}) {
      double highRms = rmsOf(highOut, channel);
      double belowDb = 20 * std::log10(rmsOf(lowOut, channel) / std::max(highRms, 1e-3));
      std::printf("30 kHz at 96 kHz, %s, channel %d: %.1f dB below 1 kHz\n",
                  stream ? "stream" : "whole", channel, belowDb);
      EXPECT_GE(belowDb, 60) << "channel " << channel;
    }
  }
}

TEST_F(SoundResamplingTest, ToneComesOutAtItsFrequencyCloseToTheIdealSine) {
  for (int rate : {8000, 22050, 48000, 96000}) {
    std::string path = writeTone(rate, 1000);
    for (bool stream : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, " << (stream ? "stream" : "whole"));
      std::vector<int16_t> out = playThrough(path, stream);
      ASSERT_GE(out.size(), 2u * kLastFrame);
      for (int channel : {0, 1}) {
        double db = signalToErrorDb(out, channel, 1000);
        std::printf("1 kHz at %d Hz, %s, channel %d: %.1f dB signal to error\n", rate,
                    stream ? "stream" : "whole", channel, db);
        EXPECT_GE(db, 60) << "channel " << channel;
      }
    }
  }
}

// The same moves over a sound held whole and over the same file streamed, at
// rates that need resampling: the frames heard are the same, and so are the
// positions read back (in milliseconds of the sound's own rate).
TEST_F(SoundResamplingTest, StreamAndWholeSoundAgreeAcrossSeeks) {
  for (int rate : {8000, 22050, 48000, 96000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    std::string path = folder.file("stereo.wav");
    writeToneWav(path, 1500, rate, 2);
    std::vector<int16_t> outputs[2];
    const FMOD_MODE modes[2] = {FMOD_DEFAULT, FMOD_CREATESTREAM};
    for (int m = 0; m < 2; ++m) {
      FMOD_SOUND* made = nullptr;
      ASSERT_EQ(FMOD_System_CreateSound(sound->system, path.c_str(), modes[m], nullptr, &made),
                FMOD_OK);
      heard().clear();
      FMOD_CHANNEL* channel = nullptr;
      ASSERT_EQ(FMOD_System_PlaySound(sound->system, FMOD_CHANNEL_FREE, made, 0, &channel),
                FMOD_OK);
      const struct {
        unsigned int seekTo;
        int playMs;
        unsigned int positionAfter;
      } moves[] = {{0, 300, 300}, {900, 200, 1100}, {40, 100, 140}, {1450, 30, 1480}, {0, 20, 20}};
      for (const auto& move : moves) {
        ASSERT_EQ(FMOD_Channel_SetPosition(channel, move.seekTo, FMOD_TIMEUNIT_MS), FMOD_OK);
        letTimePass(move.playMs);
        unsigned int at = 0;
        ASSERT_EQ(FMOD_Channel_GetPosition(channel, &at, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_EQ(at, move.positionAfter) << "after seeking to " << move.seekTo;
      }
      ASSERT_EQ(FMOD_Channel_SetPaused(channel, 1), FMOD_OK);
      outputs[m] = heard();
      ASSERT_EQ(FMOD_Sound_Release(made), FMOD_OK);
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    size_t differing = 0;
    for (size_t i = 0; i < outputs[0].size(); ++i) differing += outputs[0][i] != outputs[1][i];
    EXPECT_EQ(differing, 0u);
    double sum = 0;
    for (int16_t sample : outputs[0]) sum += double(sample) * sample;
    EXPECT_GT(std::sqrt(sum / outputs[0].size()), 1000);  // the tone was heard
  }
}

// A seek lands in the sound's continuous resampled signal: after it, the tone
// goes on as close to the ideal sine as when played from the start.
TEST_F(SoundResamplingTest, SeekKeepsTheToneClean) {
  std::string path = writeTone(48000, 1000);
  for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
    SCOPED_TRACE(mode == FMOD_DEFAULT ? "whole" : "stream");
    FMOD_SOUND* made = nullptr;
    ASSERT_EQ(FMOD_System_CreateSound(sound->system, path.c_str(), mode, nullptr, &made), FMOD_OK);
    FMOD_CHANNEL* channel = nullptr;
    ASSERT_EQ(FMOD_System_PlaySound(sound->system, FMOD_CHANNEL_FREE, made, 1, &channel), FMOD_OK);
    ASSERT_EQ(FMOD_Channel_SetPosition(channel, 7, FMOD_TIMEUNIT_MS), FMOD_OK);  // mid-cycle
    heard().clear();
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
    letTimePass(990);
    std::vector<int16_t> out = heard();
    ASSERT_GE(out.size(), 2u * kLastFrame);
    EXPECT_GE(signalToErrorDb(out, 0, 1000), 60);
    // Right from the seek point (its first 6 ms aside: the resume ramps up) the tone is there at
    // full level.
    double sum = 0;
    for (int f = 264; f < 264 + 441; ++f) sum += double(out[f * 2]) * out[f * 2];
    EXPECT_NEAR(std::sqrt(sum / 441), kAmplitude / std::sqrt(2.0), 100);
    ASSERT_EQ(FMOD_Sound_Release(made), FMOD_OK);
  }
}

// Two sounds of one rate played together (one held whole, one streamed), at
// their own volumes, sound as the sum of each played alone; the shorter one ends at its length
// while the longer one plays on. Around the shorter one's end the sums part (played together, the
// filter's ringing after its end is heard under the other).
TEST_F(SoundResamplingTest, ChannelsOfOneRateMixAsEachWouldAlone) {
  for (int rate : {22050, 48000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    std::string longPath = writeTone(rate, 1000);
    std::string shortPath = folder.file("short.wav");
    testsupport::writeFile(
        shortPath, wavBytes(rate, 2, 16, toneSamples(rate, 2, 16, rate / 2, 440, kAmplitude)));
    FMOD_SOUND* longSound = createSound(longPath);
    FMOD_SOUND* shortSound = createSound(shortPath, FMOD_CREATESTREAM);
    auto play = [&](bool withLong, bool withShort) {
      heard().clear();
      FMOD_CHANNEL* shortChannel = nullptr;
      if (withLong) start(longSound, 0.5f);
      if (withShort) shortChannel = start(shortSound, 0.25f);
      letTimePass(600);
      if (shortChannel != nullptr) {
        FMOD_BOOL playing = 1;
        EXPECT_EQ(FMOD_Channel_IsPlaying(shortChannel, &playing), FMOD_OK);
        EXPECT_FALSE(playing);  // ended at 500 ms
      }
      letTimePass(500);
      return heard();
    };
    std::vector<int16_t> longAlone = play(true, false);
    std::vector<int16_t> shortAlone = play(false, true);
    std::vector<int16_t> together = play(true, true);
    ASSERT_EQ(together.size(), longAlone.size());
    ASSERT_EQ(together.size(), shortAlone.size());
    const size_t shortEnd = kOutputRate / 2 * 2;
    const size_t aside = kOutputRate / 100 * 2;  // 10 ms either side of the short one's end
    size_t differing = 0;
    double heardLong = 0;
    for (size_t i = 0; i < together.size(); ++i) {
      if (i + aside > shortEnd && i < shortEnd + aside) continue;
      differing += std::abs(together[i] - (longAlone[i] + shortAlone[i])) > 1;
      if (i > shortEnd + aside) heardLong += std::abs(together[i]);
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(heardLong, 0);  // the long one played on
    EXPECT_EQ(FMOD_Sound_Release(longSound), FMOD_OK);
    EXPECT_EQ(FMOD_Sound_Release(shortSound), FMOD_OK);
  }
}

// A sound started while another of its rate plays is heard a little late, by
// the resampler's lag; its position waits for it, so it reads what is heard.
TEST_F(SoundResamplingTest, PositionOfASoundJoiningAPlayingRateReadsWhatIsHeard) {
  const int rate = 48000;
  std::string longPath = writeTone(rate, 1000);
  std::string joinPath = writeTone(rate, 440);
  FMOD_SOUND* longSound = createSound(longPath);
  FMOD_SOUND* joining = createSound(joinPath);
  auto play = [&](bool withJoining, unsigned int* joinedPosition) {
    heard().clear();
    start(longSound, 0.5f);
    letTimePass(100);
    if (withJoining) {
      FMOD_CHANNEL* channel = start(joining, 0.5f);
      letTimePass(50);
      *joinedPosition = positionOf(channel);
    } else {
      letTimePass(50);
    }
    std::vector<int16_t> out = heard();
    letTimePass(1000);
    return out;
  };
  unsigned int position = 0;
  std::vector<int16_t> alone = play(false, nullptr);
  std::vector<int16_t> together = play(true, &position);
  ASSERT_EQ(alone.size(), together.size());
  // The joining sound's first frame heard: where the two outputs first part.
  const size_t joinedAt = kOutputRate / 10;
  size_t onset = together.size() / 2;
  for (size_t f = joinedAt; f < together.size() / 2; ++f) {
    if (std::abs(together[f * 2] - alone[f * 2]) > 1) {
      onset = f;
      break;
    }
  }
  ASSERT_LT(onset, joinedAt + kOutputRate / 100) << "heard within 10 ms";
  double heardMs = (together.size() / 2 - onset) * 1000.0 / kOutputRate;
  EXPECT_NEAR(position, heardMs, 1.0);
  EXPECT_EQ(FMOD_Sound_Release(longSound), FMOD_OK);
  EXPECT_EQ(FMOD_Sound_Release(joining), FMOD_OK);
}

// The sound system's positions and fade steps at other rates are those of the
// output rate: a stream played from 100 ms with a 200 ms fade falls by the same
// steps and stops at 300 ms.
TEST_F(SoundResamplingTest, FadeAndStopMoveAsAtTheOutputRate) {
  for (int rate : {8000, 22050, 48000, 96000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    std::string path = writeTone(rate, 1000);
    sound->openStream(0, path);
    FMOD_CHANNEL* channel = SoundSystem::channels[0];
    sound->play(0, 100, 0);
    sound->fadeOut(0, 200);
    for (int ms = 20; ms < 200; ms += 20) {
      letTimePass(20);
      sound->update();
      float volume = -1;
      ASSERT_EQ(FMOD_Channel_GetVolume(channel, &volume), FMOD_OK);
      EXPECT_FLOAT_EQ(volume, (200 - ms) / 200.0f) << ms;
    }
    letTimePass(20);
    sound->update();
    FMOD_BOOL paused = 0;
    ASSERT_EQ(FMOD_Channel_GetPaused(channel, &paused), FMOD_OK);
    EXPECT_TRUE(paused);
    EXPECT_EQ(sound->position(0), 300);
    EXPECT_EQ(sound->endMs[0], 0);
  }
}

}  // namespace
