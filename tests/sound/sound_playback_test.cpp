// The sound conveniences on the silent output, driven by a controlled clock:
// sounds loaded whole played by slot on channels of their own, stream and
// channel volumes, looping streams that start again at their end (with their
// volume), and the fatal ends for a slot that holds nothing. Inputs made by sox.
#include "sound/sound_playback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;

// A tone of seconds made by sox, or "" when sox cannot make it.
std::string soxTone(const TempDir& dir, const std::string& name, const char* seconds) {
  const std::string path = dir.file(name);
  const std::string command =
      "sox -n -r 44100 -c 1 -b 16 '" + path + "' synth " + seconds + " sine 440 >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? path : "";
}

float volumeOf(FMOD_CHANNEL* channel) {
  float volume = -1.0f;
  FMOD_Channel_GetVolume(channel, &volume);
  return volume;
}

bool playing(FMOD_CHANNEL* channel) {
  FMOD_BOOL on = 0;
  FMOD_Channel_IsPlaying(channel, &on);
  return on != 0;
}

class SoundPlayback : public ::testing::Test {
 protected:
  void SetUp() override { soundfixtures::takeControlOfOutput(); }
  void TearDown() override { soundfixtures::releaseOutput(); }
  TempDir dir;
};

TEST_F(SoundPlayback, LoadedSoundPlaysBySlotOnChannelsOfItsOwn) {
  const std::string tone = soxTone(dir, "beep.wav", "0.2");
  if (tone.empty()) GTEST_SKIP() << "sox cannot make the tone";
  soundSystem.loadSound(40, tone);
  FMOD_CHANNEL* first = playLoadedSound(40);
  soundfixtures::letTimePass(50);
  FMOD_CHANNEL* second = playLoadedSound(40, 0.25f);
  ASSERT_NE(first, second);
  EXPECT_TRUE(playing(first));
  EXPECT_TRUE(playing(second));
  EXPECT_FLOAT_EQ(volumeOf(first), 1.0f);
  EXPECT_FLOAT_EQ(volumeOf(second), 0.25f);
  setChannelVolume(first, 0.5f);
  EXPECT_FLOAT_EQ(volumeOf(first), 0.5f);
  soundfixtures::letTimePass(400);  // both have run out
  EXPECT_FALSE(playing(first));
  EXPECT_FALSE(playing(second));
  setChannelVolume(first, 0.3f);  // an ended channel is left alone
}

TEST_F(SoundPlayback, LoopingStreamStartsAgainWithItsVolume) {
  const std::string tone = soxTone(dir, "loop.wav", "0.1");
  if (tone.empty()) GTEST_SKIP() << "sox cannot make the tone";
  const int slot = 41;
  streamLoops.start(slot, tone);
  setStreamVolume(slot, 0.4f);
  EXPECT_FLOAT_EQ(streamVolume(slot), 0.4f);
  for (int frame = 0; frame < 30; ++frame) {  // 0.5 s of 60 Hz frames: five times round
    soundfixtures::letTimePass(16);
    soundSystem.update();
    streamLoops.update();
    ASSERT_TRUE(playing(SoundSystem::channels[slot])) << "frame " << frame;
  }
  EXPECT_LT(soundSystem.position(slot), 100);
  EXPECT_FLOAT_EQ(streamVolume(slot), 0.4f);

  streamLoops.stop(slot);
  soundfixtures::letTimePass(300);
  streamLoops.update();
  FMOD_BOOL paused = 0;
  FMOD_Channel_GetPaused(SoundSystem::channels[slot], &paused);
  EXPECT_TRUE(paused) << "a stopped loop stays where it is";
}

TEST(SoundPlaybackFatal, SlotWithoutSoundOrOutOfRangeIsNamed) {
  TempDir dir;
  const std::string tone = soxTone(dir, "beep.wav", "0.1");
  const std::pair<int, const char*> cases[] = {
      {77, "Sound slot 77 holds no sound (load one first)"},
      {500, "Sound slot 500 is out of range (0 to 499)"},
      {-1, "Sound slot -1 is out of range (0 to 499)"},
  };
  for (const auto& c : cases) {
    ChildEnd end = runInChild(
        dir.path(), [&] { playLoadedSound(c.first); }, 30);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, c.second);
  }
  // A looping stream is refused before the sound system (which does not check
  // slots) opens anything outside its tables.
  if (tone.empty()) GTEST_SKIP() << "sox cannot make the tone";
  for (int slot : {500, -1}) {
    ChildEnd end = runInChild(
        dir.path(), [&] { streamLoops.start(slot, tone); }, 30);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, "Sound slot " + std::to_string(slot) + " is out of range (0 to 499)");
  }
}

}  // namespace
