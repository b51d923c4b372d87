// Levels at the silent output: many quiet channels sum to the exact result (the
// mix is rounded once), and fades, pauses, resumes and stops of a low tone leave
// nothing above 2 kHz (no click), at the output rate and through a rate's
// resampler; a pause is heard at once and a resume goes on from what was heard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_library.h"
#include "platform/sound_library_testing.h"
#include "sound/sound_system.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"

using namespace soundfixtures;
using testsupport::TempDir;

namespace {

const int kOutputRate = 44100;

class SoundLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = std::make_unique<SoundSystem>();
    ASSERT_TRUE(soundOutputIsSilent());
    takeControlOfOutput();
  }
  void TearDown() override { releaseOutput(); }

  // A mono tone of hz at rate, amplitude 16000 (-6 dBFS), seconds long.
  std::string writeLowTone(int rate, double hz, int seconds = 3) {
    std::string path = folder.file("low_" + std::to_string(rate) + ".wav");
    testsupport::writeFile(
        path, wavBytes(rate, 1, 16, toneSamples(rate, 1, 16, rate * seconds, hz, 16000)));
    return path;
  }
  // Game frames at 60 per second: the output moves on 1/60 s, then the sound system updates.
  void runFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      letTimePass(i % 3 == 2 ? 16 : 17);
      sound->update();
    }
  }

  TempDir folder;
  std::unique_ptr<SoundSystem> sound;
};

// The strongest component above 2 kHz of one side of frames [from, to), in dBFS
// (a full-scale sine reads 0), through a Blackman-Harris window, whose side lobes
// (-92 dB) keep the tone itself far below what is measured.
double loudestAbove2kHzDb(const std::vector<int16_t>& out, size_t from, size_t to) {
  const size_t n = to - from;
  std::vector<double> windowed(n);
  double windowSum = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = 2 * kPi * i / (n - 1);
    double w =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    windowSum += w;
    windowed[i] = w * out[(from + i) * 2] / 32768.0;
  }
  double loudest = 0;
  for (double hz = 2000; hz <= 20000; hz += 25) {
    const double step = 2 * kPi * hz / kOutputRate;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
      re += windowed[i] * std::cos(step * i);
      im += windowed[i] * std::sin(step * i);
    }
    loudest = std::max(loudest, 2 * std::sqrt(re * re + im * im) / windowSum);
  }
  return 20 * std::log10(std::max(loudest, 1e-12));
}

TEST_F(SoundLevelsTest, ManyQuietChannelsSumToTheExactResult) {
  std::vector<int> samples = writeToneWav(folder.file("tone.wav"), 100, 44100, 1, 16, 20000);
  FMOD_SOUND* made = nullptr;
  ASSERT_EQ(FMOD_System_CreateSound(sound->system, folder.file("tone.wav").c_str(), FMOD_DEFAULT,
                                    nullptr, &made),
            FMOD_OK);
  for (int i = 0; i < 64; ++i) {
    FMOD_CHANNEL* channel = nullptr;
    ASSERT_EQ(FMOD_System_PlaySound(sound->system, FMOD_CHANNEL_FREE, made, 1, &channel), FMOD_OK);
    ASSERT_EQ(FMOD_Channel_SetVolume(channel, 1.0f / 64), FMOD_OK);
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
  }
  letTimePass(100);
  const std::vector<int16_t>& out = heard();
  ASSERT_GE(out.size(), 2u * 4000);
  int worst = 0;
  for (int f = 0; f < 4000; ++f) worst = std::max(worst, std::abs(out[f * 2] - samples[f]));
  EXPECT_LE(worst, 1);
  ASSERT_EQ(FMOD_Sound_Release(made), FMOD_OK);
}

// A fade-out over 500 ms, driven at 60 frames per second as the game drives it,
// and the stop at its end: a smooth fall, nothing above 2 kHz past -70 dBFS.
TEST_F(SoundLevelsTest, FadeAndStopOfALowToneDoNotClick) {
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    sound->openStream(0, writeLowTone(rate, 100));
    heard().clear();
    sound->play(0, 0, 0);
    runFrames(30);
    const size_t fadeFrom = heard().size() / 2;
    sound->fadeOut(0, 500);
    runFrames(45);
    EXPECT_EQ(sound->endMs[0], 0);  // stopped at its end
    runFrames(15);
    std::vector<int16_t> out = heard();
    ASSERT_GE(out.size() / 2, fadeFrom + 44100);
    // From 250 ms before the fade to 250 ms after its end.
    EXPECT_LT(loudestAbove2kHzDb(out, fadeFrom - 11025, fadeFrom + 33075), -70);
    // The level falls through the fade and is silent after the stop.
    double early = 0, late = 0;
    for (size_t f = fadeFrom; f < fadeFrom + 2205; ++f) early = std::max(early, 1.0 * out[f * 2]);
    for (size_t f = fadeFrom + 17640; f < fadeFrom + 19845; ++f)
      late = std::max(late, 1.0 * out[f * 2]);
    EXPECT_GT(early, 12000);
    EXPECT_LT(late, 6000);
    for (size_t f = fadeFrom + 24255; f < out.size() / 2; ++f) ASSERT_EQ(out[f * 2], 0) << f;
  }
}

// Pause and resume in the middle of a low tone: no click either way; the pause
// is silent within a few milliseconds (also with another channel of the same
// rate playing through the rate's resampler), and the tone resumes where it was heard.
TEST_F(SoundLevelsTest, PauseAndResumeOfALowToneDoNotClick) {
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    FMOD_SOUND* tone = nullptr;
    ASSERT_EQ(FMOD_System_CreateSound(sound->system, writeLowTone(rate, 100).c_str(), FMOD_DEFAULT,
                                      nullptr, &tone),
              FMOD_OK);
    FMOD_CHANNEL* channel = nullptr;
    heard().clear();
    ASSERT_EQ(FMOD_System_PlaySound(sound->system, FMOD_CHANNEL_FREE, tone, 0, &channel), FMOD_OK);
    letTimePass(300);
    const size_t pausedAt = heard().size() / 2;
    unsigned int before = 0, after = 0;
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, 1), FMOD_OK);
    FMOD_Channel_GetPosition(channel, &before, FMOD_TIMEUNIT_MS);
    letTimePass(300);
    FMOD_Channel_GetPosition(channel, &after, FMOD_TIMEUNIT_MS);
    EXPECT_LE(after - before, 7u);  // the ramp down, and no more
    const size_t resumedAt = heard().size() / 2;
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
    letTimePass(300);
    std::vector<int16_t> out = heard();
    ASSERT_GE(out.size() / 2, resumedAt + 11025);
    EXPECT_LT(loudestAbove2kHzDb(out, pausedAt - 4410, pausedAt + 4410), -70);
    EXPECT_LT(loudestAbove2kHzDb(out, resumedAt - 4410, resumedAt + 4410), -70);
    for (size_t f = pausedAt + 441; f < resumedAt; ++f) ASSERT_EQ(out[f * 2], 0) << f - pausedAt;
    ASSERT_EQ(FMOD_Sound_Release(tone), FMOD_OK);
  }
}

// Two channels of one rate other than the output's share its resampler: pausing
// one is heard at once (nothing of it a few milliseconds on, where the frames
// already inside the resampler used to go on sounding), and the other plays on
// exactly as it plays alone. Tried at rates whose output frames meet a frame of
// theirs every 147 (48 kHz), 441 (32 kHz) and 11025 (44056 Hz) output frames.
TEST_F(SoundLevelsTest, PauseOnASharedRateIsHeardAtOnce) {
  for (int rate : {48000, 32000, 44056}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    const std::string low = writeLowTone(rate, 100);
    const std::string other = folder.file("other.wav");
    writeToneWav(other, 3000, rate, 1, 16, 12000);
    std::vector<int16_t> outputs[2];
    size_t pausedAt = 0;
    unsigned int moved = 0;
    for (int withOther = 0; withOther < 2; ++withOther) {
      ASSERT_EQ(FMOD_System_Init(sound->system, FMOD_MAX_CHANNELS, FMOD_INIT_NORMAL, nullptr),
                FMOD_OK);
      FMOD_SOUND* sounds[2] = {};
      FMOD_CHANNEL* channels[2] = {};
      for (int i = 0; i <= withOther; ++i) {
        ASSERT_EQ(FMOD_System_CreateSound(sound->system, (i == 0 ? low : other).c_str(),
                                          FMOD_DEFAULT, nullptr, &sounds[i]),
                  FMOD_OK);
        ASSERT_EQ(
            FMOD_System_PlaySound(sound->system, FMOD_CHANNEL_FREE, sounds[i], 1, &channels[i]),
            FMOD_OK);
      }
      heard().clear();
      for (int i = 0; i <= withOther; ++i)
        ASSERT_EQ(FMOD_Channel_SetPaused(channels[i], 0), FMOD_OK);
      letTimePass(300);
      if (withOther) {
        unsigned int before = 0, after = 0;
        pausedAt = heard().size() / 2;
        FMOD_Channel_GetPosition(channels[1], &before, FMOD_TIMEUNIT_MS);
        ASSERT_EQ(FMOD_Channel_SetPaused(channels[1], 1), FMOD_OK);
        letTimePass(100);
        FMOD_Channel_GetPosition(channels[1], &after, FMOD_TIMEUNIT_MS);
        moved = after - before;
      } else {
        letTimePass(100);
      }
      letTimePass(200);
      outputs[withOther] = heard();
      for (FMOD_SOUND* made : sounds) {
        if (made != nullptr) {
          ASSERT_EQ(FMOD_Sound_Release(made), FMOD_OK);
        }
      }
    }
    EXPECT_LE(moved, 7u);  // the ramp down, and no more
    const size_t frames = std::min(outputs[0].size(), outputs[1].size()) / 2;
    ASSERT_GT(frames, pausedAt + 11025);
    // From 10 ms after the pause on, what is heard is the low tone alone.
    int worst = 0;
    size_t worstAt = 0;
    for (size_t f = pausedAt + 441; f < frames; ++f) {
      const int difference = std::abs(outputs[1][f * 2] - outputs[0][f * 2]);
      if (difference > worst) worst = difference, worstAt = f - pausedAt;
    }
    EXPECT_LE(worst, 2) << worstAt << " frames after the pause";
  }
}

}  // namespace
