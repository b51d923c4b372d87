// The sound system over the sound library layer: streams parked paused, ranges
// played, fades and stops carried out by update, fatal ends, and a stream played
// in real time. The silent output runs on a controlled clock except where a
// test says it waits for real time; positions are then moved with the library's
// own calls so that update sees exactly the position a case needs.
#include "sound/sound_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/sound_library_testing.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"

using namespace soundfixtures;
using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;

namespace {

const char kLibraryFailure[] =
    "Error FMOD mal cod\xE9 - CodeBlocks \xE7"
    "a pue.";

class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = std::make_unique<SoundSystem>();  // a fresh library and empty slots
    takeControlOfOutput();
    writeToneWav(folder.file("tone.wav"), 1000);
  }
  void TearDown() override { releaseOutput(); }

  FMOD_CHANNEL* channel(int slot) { return SoundSystem::channels[slot]; }
  bool paused(int slot) {
    FMOD_BOOL flag = -1;
    EXPECT_EQ(FMOD_Channel_GetPaused(channel(slot), &flag), FMOD_OK);
    return flag != 0;
  }
  float volumeOf(int slot) {
    float volume = -1;
    EXPECT_EQ(FMOD_Channel_GetVolume(channel(slot), &volume), FMOD_OK);
    return volume;
  }
  void moveTo(int slot, unsigned int ms) {
    ASSERT_EQ(FMOD_Channel_SetPosition(channel(slot), ms, FMOD_TIMEUNIT_MS), FMOD_OK);
  }

  TempDir folder;
  std::unique_ptr<SoundSystem> sound;
};

TEST_F(SoundSystemTest, StartsWithVolumeOneAndEverySlotEmpty) {
  EXPECT_NE(sound->system, nullptr);
  EXPECT_EQ(sound->volume, 1.0f);
  for (int slot : {0, 250, 499}) {
    EXPECT_EQ(SoundSystem::sounds[slot], nullptr);
    EXPECT_EQ(SoundSystem::channels[slot], nullptr);
    EXPECT_EQ(sound->startMs[slot] | sound->endMs[slot] | sound->fadeMs[slot], 0);
  }
  EXPECT_EQ(SoundSystem::lastResult, FMOD_OK);
}

TEST_F(SoundSystemTest, LoadSoundCreatesTheSoundWithoutAChannel) {
  sound->loadSound(3, folder.file("tone.wav"));
  EXPECT_NE(SoundSystem::sounds[3], nullptr);
  EXPECT_EQ(SoundSystem::channels[3], nullptr);
  letTimePass(100);
  EXPECT_EQ(sound->position(3), 0);
  for (int16_t sample : heard()) ASSERT_EQ(sample, 0);  // nothing started
}

TEST_F(SoundSystemTest, OpenStreamLeavesTheChannelPausedAtVolumeOne) {
  sound->openStream(7, folder.file("tone.wav"));
  ASSERT_NE(SoundSystem::sounds[7], nullptr);
  ASSERT_NE(channel(7), nullptr);
  EXPECT_TRUE(paused(7));
  EXPECT_EQ(volumeOf(7), 1.0f);
  letTimePass(200);
  EXPECT_EQ(sound->position(7), 0);  // still parked: playing, but paused at the start
  for (int16_t sample : heard()) ASSERT_EQ(sample, 0);
}

TEST_F(SoundSystemTest, PlaySeeksResumesAndRecordsTheRange) {
  sound->openStream(0, folder.file("tone.wav"));
  sound->play(0, 150, 700);
  EXPECT_FALSE(paused(0));
  EXPECT_EQ(sound->position(0), 150);
  EXPECT_EQ(sound->startMs[0], 150);
  EXPECT_EQ(sound->endMs[0], 700);
  letTimePass(100);
  EXPECT_EQ(sound->position(0), 250);
}

// Opening a stream again into a slot gives back what the slot held: the old
// stream's channel ends, so re-opens never run out of the library's 500 channels.
// In a child, bounded in time, since running out ends the process (ERROR.txt):
// the child ends by itself, with a status saying what it found.
TEST_F(SoundSystemTest, ReopeningASlotReleasesWhatItHeld) {
  enum Found { plays = 0, oldChannelPlays = 2, wrongState = 3 };
  ChildEnd end = runInChild(
      folder.path(),
      [&] {
        sound->loadSound(0, folder.file("tone.wav"));  // a loaded sound is given back too
        FMOD_CHANNEL* previous = nullptr;
        for (int open = 0; open < 600; ++open) {
          sound->openStream(0, folder.file("tone.wav"));
          FMOD_BOOL playing = 0;
          if (previous != nullptr &&
              (FMOD_Channel_IsPlaying(previous, &playing) != FMOD_OK || playing)) {
            _exit(oldChannelPlays);
          }
          previous = channel(0);
        }
        sound->play(0, 100, 0);
        letTimePass(50);
        _exit(sound->position(0) == 150 && !paused(0) ? plays : wrongState);
      },
      60);
  EXPECT_FALSE(end.reportWritten) << end.report;
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, plays);
}

TEST_F(SoundSystemTest, PlayWithoutAChannelOnlyRecordsTheRange) {
  long before = soundLibraryCallCount();
  sound->play(12, 40, 90);
  EXPECT_EQ(soundLibraryCallCount(), before);
  EXPECT_EQ(sound->startMs[12], 40);
  EXPECT_EQ(sound->endMs[12], 90);
}

// End 500 and fade 100 (fadeOut of 100 ms at position 400), then update with the
// position at each case. The clock stands still, so the position is the one set.
TEST_F(SoundSystemTest, FadeAndStopAroundTheEndPosition) {
  const struct {
    unsigned int position;
    float volume;
    bool paused;
    int endAfter;
  } cases[] = {
      {399, 0.8f, false, 500},  // before the fade: the volume is left alone
      {400, 1.0f, false, 500},  // the fade's first step
      {450, 0.5f, false, 500},  // half way through the fade
      {500, 1.0f, true, 0},     // the end: paused, cleared, volume restored
      {530, 1.0f, true, 0},     // passed the end in one frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    sound->openStream(0, folder.file("tone.wav"));
    sound->play(0, 400, 0);
    sound->fadeOut(0, 100);
    ASSERT_EQ(sound->endMs[0], 500);
    ASSERT_EQ(sound->fadeMs[0], 100);
    ASSERT_EQ(FMOD_Channel_SetVolume(channel(0), 0.8f), FMOD_OK);
    moveTo(0, c.position);
    sound->update();
    EXPECT_FLOAT_EQ(volumeOf(0), c.volume);
    EXPECT_EQ(paused(0), c.paused);
    EXPECT_EQ(sound->endMs[0], c.endAfter);
    EXPECT_EQ(sound->fadeMs[0], c.endAfter == 0 ? 0 : 100);
    EXPECT_EQ(sound->startMs[0], c.endAfter == 0 ? 0 : 400);
    EXPECT_EQ(sound->position(0), static_cast<int>(c.position));  // stays where it stopped
  }
}

// Played through: the volume falls with each frame and the stream stops at its end.
TEST_F(SoundSystemTest, FadeOutRunsDownAsTheStreamPlays) {
  sound->openStream(0, folder.file("tone.wav"));
  sound->play(0, 100, 0);
  sound->fadeOut(0, 200);
  float previous = 1.0f;
  for (int ms = 20; ms < 200; ms += 20) {
    letTimePass(20);
    sound->update();
    EXPECT_FLOAT_EQ(volumeOf(0), (200 - ms) / 200.0f) << ms;
    EXPECT_LT(volumeOf(0), previous);
    previous = volumeOf(0);
  }
  letTimePass(20);
  sound->update();
  EXPECT_TRUE(paused(0));
  EXPECT_EQ(sound->position(0), 300);
  EXPECT_EQ(volumeOf(0), 1.0f);
  EXPECT_EQ(sound->endMs[0], 0);
}

TEST_F(SoundSystemTest, WithoutAFadeTheStreamStopsAtItsEndAndCanPlayAgain) {
  sound->openStream(0, folder.file("tone.wav"));
  sound->play(0, 0, 300);
  letTimePass(290);
  sound->update();
  EXPECT_FALSE(paused(0));
  EXPECT_EQ(volumeOf(0), 1.0f);
  letTimePass(10);
  sound->update();
  EXPECT_TRUE(paused(0));
  EXPECT_EQ(sound->position(0), 300);
  EXPECT_EQ(sound->endMs[0], 0);
  sound->play(0, 600, 650);
  letTimePass(50);
  sound->update();
  EXPECT_TRUE(paused(0));
  EXPECT_EQ(sound->position(0), 650);
}

TEST_F(SoundSystemTest, EndZeroNeverPauses) {
  sound->openStream(0, folder.file("tone.wav"));
  sound->play(0, 0, 0);
  for (int ms = 0; ms < 990; ms += 30) {
    letTimePass(30);
    sound->update();
    ASSERT_FALSE(paused(0)) << ms;
  }
}

TEST_F(SoundSystemTest, FadeOutWithoutAPlayingChannelChangesNothing) {
  writeToneWav(folder.file("short.wav"), 50);
  sound->openStream(1, folder.file("short.wav"));
  sound->play(1, 0, 0);
  letTimePass(100);  // the stream ran out: its channel has ended
  for (int slot : {0, 1}) {
    sound->endMs[slot] = 7;
    sound->fadeMs[slot] = 3;
    sound->fadeOut(slot, 100);
    EXPECT_EQ(sound->endMs[slot], 7) << slot;
    EXPECT_EQ(sound->fadeMs[slot], 3) << slot;
  }
  sound->update();  // the ended channel is skipped
  EXPECT_EQ(sound->endMs[1], 7);
}

TEST_F(SoundSystemTest, UpdateWithNoSlotInUseMakesOneLibraryCall) {
  long before = soundLibraryCallCount();
  sound->update();
  EXPECT_EQ(soundLibraryCallCount() - before, 1);
  EXPECT_EQ(SoundSystem::lastResult, FMOD_OK);
}

TEST_F(SoundSystemTest, CheckResultEndsTheProcessOnAnyCodeButZero) {
  sound->checkResult(FMOD_OK);  // returns
  ChildEnd end = runInChild(folder.path(), [&] { sound->checkResult(FMOD_ERR_FORMAT); });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, kLibraryFailure);
}

// A 62-byte IMA ADPCM WAV whose block align is 0 (decoders divide by it).
std::string adpcmWithoutBlockAlign() { return smallHeaderWav(0x0011, {12, 2, 0}); }

TEST_F(SoundSystemTest, MissingAndUndecodableFilesAreFatal) {
  testsupport::writeFile(folder.file("noise.wav"), "RIFF and then nothing a sound could be");
  testsupport::writeFile(folder.file("adpcm.wav"), adpcmWithoutBlockAlign());
  const struct {
    std::string file;
    std::string report;
  } cases[] = {
      {folder.file("missing.wav"), folder.file("missing.wav")},
      {"Sons/absent.ogg", "Sons/absent.ogg"},
      {folder.path(), folder.path()},  // a folder is not a sound file
      {folder.file("noise.wav"), kLibraryFailure},
      {folder.file("adpcm.wav"), kLibraryFailure},  // a header cannot crash the process
  };
  for (const auto& c : cases) {
    for (bool stream : {false, true}) {
      ChildEnd end = runInChild(folder.path(), [&] {
        if (stream) {
          sound->openStream(0, c.file);
        } else {
          sound->loadSound(0, c.file);
        }
      });
      EXPECT_EQ(end.exitStatus, 0) << c.file;
      EXPECT_EQ(end.report, c.report) << c.file << (stream ? " streamed" : " loaded");
    }
  }
}

// The play_sound tool on that header: refused through the fatal end (status 1,
// the message on stderr), not killed by a signal.
TEST_F(SoundSystemTest, PlaySoundRefusesAHeaderItCannotDecode) {
  testsupport::writeFile(folder.file("adpcm.wav"), adpcmWithoutBlockAlign());
  const ChildEnd end = testsupport::runTool(folder.path(), "play_sound", {"adpcm.wav"}, 30);
  ASSERT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 1);
  EXPECT_NE(end.errors.find(kLibraryFailure), std::string::npos);
}

// Real time: a 300 ms stream plays to its end, and a range stops at its end
// through update, on the monotonic clock. Every poll is bracketed by readings of
// that clock, so each bound below is exact however long the machine makes a poll
// or the pause between two wait: the stream ends no sooner than 300 ms after it
// started and is still playing at the poll before, and the range stops at 150 ms
// or later but no further than the time since the poll before the stop.
TEST_F(SoundSystemTest, StreamsPlayInRealTime) {
  releaseOutput();
  writeToneWav(folder.file("short.wav"), 300);
  const int64_t deadline = monotonicNs() + int64_t{30} * 1000000000;

  sound->openStream(0, folder.file("short.wav"));
  const Bracket started = bracketed([&] { sound->play(0, 0, 0); });
  FMOD_BOOL isPlaying = 1;
  Bracket previous = started, poll = started;
  while (isPlaying && monotonicNs() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    previous = poll;
    poll = bracketed([&] {
      sound->update();
      ASSERT_EQ(FMOD_Channel_IsPlaying(channel(0), &isPlaying), FMOD_OK);
    });
  }
  ASSERT_FALSE(isPlaying) << "still playing after 30 s";
  EXPECT_GE(wholeMs(poll.after - started.before), 299);      // ended no sooner than its length
  EXPECT_LE(wholeMs(previous.before - started.after), 300);  // and was playing until then

  sound->openStream(1, folder.file("short.wav"));
  const Bracket ranged = bracketed([&] { sound->play(1, 0, 150); });
  previous = poll = ranged;
  while (sound->endMs[1] != 0 && monotonicNs() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    previous = poll;
    poll = bracketed([&] { sound->update(); });
  }
  ASSERT_EQ(sound->endMs[1], 0) << "the range did not stop within 30 s";
  EXPECT_TRUE(paused(1));
  const int stoppedAt = sound->position(1);
  EXPECT_GE(stoppedAt, 150);
  EXPECT_LE(stoppedAt, 150 + wholeMs(poll.after - previous.before) + 1);
  EXPECT_LE(stoppedAt, wholeMs(poll.after - ranged.before) + 1);
  EXPECT_GE(wholeMs(poll.after - ranged.before), 149);
}

}  // namespace
