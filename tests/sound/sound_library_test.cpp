// The sound library layer: decoding WAV and Ogg Vorbis files, channels mixed at
// their own rates with their volumes, positions, handles of ended channels,
// argument errors, the silent output against wall time, and the device path
// through SDL's audio (its disk driver, in a child process).
#include "platform/sound_library.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/sound_library_testing.h"
#include "tests/sound/silent_library_test.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"
#include "util/fatal_error.h"

using namespace soundfixtures;
using testsupport::TempDir;

namespace {

class SoundLibraryTest : public SilentLibraryTest {
 protected:
  // A failure is reported but does not stop the test, so the result can be null. Sounds made here
  // are not released by the fixture.
  FMOD_SOUND* create(const std::string& path, FMOD_MODE mode = FMOD_DEFAULT) {
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(FMOD_System_CreateSound(system, path.c_str(), mode, nullptr, &sound), FMOD_OK);
    return sound;
  }
  // Starts sound paused, sets its volume, then lets it run.
  FMOD_CHANNEL* start(FMOD_SOUND* sound, float volume = 1.0f) {
    FMOD_CHANNEL* channel = nullptr;
    // The fourth argument starts the channel paused, so no frame can be mixed at the default
    // volume before SetVolume has run.
    EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &channel), FMOD_OK);
    EXPECT_EQ(FMOD_Channel_SetVolume(channel, volume), FMOD_OK);
    EXPECT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
    return channel;
  }
  unsigned int positionOf(FMOD_CHANNEL* channel) {
    // The odd start value exposes a call that reports success without writing a position, which a
    // start value of 0 would hide.
    unsigned int at = 12345;
    EXPECT_EQ(FMOD_Channel_GetPosition(channel, &at, FMOD_TIMEUNIT_MS), FMOD_OK);
    return at;
  }
  bool playing(FMOD_CHANNEL* channel) {
    // The call must succeed even for a channel that has ended. A flag left at -1 would count as
    // playing.
    FMOD_BOOL flag = -1;
    EXPECT_EQ(FMOD_Channel_IsPlaying(channel, &flag), FMOD_OK);
    return flag != 0;
  }
  unsigned int lengthOf(FMOD_SOUND* sound) {
    unsigned int length = 0;
    EXPECT_EQ(FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS), FMOD_OK);
    return length;
  }

  TempDir folder;
};

// Frames up to and including the last one that is not silent.
int heardFrames() {
  const std::vector<int16_t>& samples = heard();
  // Samples are interleaved in pairs, so a last non-zero sample at index 17639 gives 17639 / 2 + 1
  // = 8820 frames. Counting i down to 1 and reading i - 1 keeps the unsigned index from wrapping;
  // an empty or wholly silent recording gives 0.
  for (size_t i = samples.size(); i > 0; --i) {
    if (samples[i - 1] != 0) return static_cast<int>((i - 1) / 2 + 1);
  }
  return 0;
}

struct WavLayout {
  int rate;
  int channels;
  int bits;
};

TEST_F(SoundLibraryTest, PlaysEachWavLayoutAtItsOwnRate) {
  // The mix covers mono, stereo, four and six channels, both sample sizes, and rates below, at and
  // above the output's 44100 Hz.
  const WavLayout layouts[] = {{44100, 1, 16}, {44100, 2, 16}, {22050, 1, 8},
                               {48000, 2, 16}, {11025, 4, 16}, {32000, 6, 16}};
  for (const WavLayout& layout : layouts) {
    SCOPED_TRACE(testing::Message() << layout.rate << " Hz, " << layout.channels << " channels, "
                                    << layout.bits << " bits");
    std::string path = folder.file("tone.wav");
    std::vector<int> samples = writeToneWav(path, 200, layout.rate, layout.channels, layout.bits);
    // The path is reused and the recording is shared, so the previous layout's output must go
    // before this one is measured.
    heard().clear();
    FMOD_SOUND* sound = create(path);
    EXPECT_EQ(lengthOf(sound), 200u);
    FMOD_CHANNEL* channel = start(sound);
    letTimePass(100);
    EXPECT_NEAR(positionOf(channel), 100.0, 1.0);  // in the sound's own frames
    EXPECT_TRUE(playing(channel));
    // This makes 250 ms in all, past the 200 ms tone, so the channel must have ended by itself.
    letTimePass(150);
    EXPECT_FALSE(playing(channel));
    // The tolerance is needed because a sine can end on samples that round to zero, and because
    // other rates are converted to 44100 Hz.
    EXPECT_NEAR(heardFrames(), 8820, 3);  // 200 ms at the output's 44100 Hz
    // Only at the output's own rate and sample size does a file sample reach the output unchanged,
    // so only these layouts can be compared exactly.
    if (layout.rate == 44100 && layout.bits == 16) {
      const std::vector<int16_t>& out = heard();
      for (int f = 0; f < 8820; f += 7) {
        // A mono sound is expected on both sides, so its single sample also serves as the right
        // one.
        int right = layout.channels == 2 ? samples[f * 2 + 1] : samples[f];
        ASSERT_EQ(out[f * 2], samples[f * layout.channels]) << "frame " << f;
        ASSERT_EQ(out[f * 2 + 1], right) << "frame " << f;
      }
    }
  }
}

TEST_F(SoundLibraryTest, OggVorbisDecodesToItsLengthAndTone) {
  std::string path = folder.file("tone.ogg");
  if (!writeToneOgg(path, 500)) GTEST_SKIP() << "libvorbisenc not available";
  // The default mode and the streaming mode must both give the right length and loudness.
  for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
    heard().clear();
    FMOD_SOUND* sound = create(path, mode);
    EXPECT_EQ(lengthOf(sound), 500u);
    FMOD_CHANNEL* channel = start(sound);
    letTimePass(600);
    EXPECT_FALSE(playing(channel));
    double sumOfSquares = 0;
    for (int16_t sample : heard()) sumOfSquares += double(sample) * sample;
    // The sum is divided by the tone's own 2 * 22050 samples, not by the recording's size. The
    // recording holds 600 ms, and its silent last 100 ms add nothing to the sum but would lower
    // the mean.
    double rms = std::sqrt(sumOfSquares / (2 * 22050));
    // This is about 6951. The margin of 700, roughly a tenth, allows for the lossy encoding.
    EXPECT_NEAR(rms, 0.3 * 32767 / std::sqrt(2.0), 700);  // a sine of amplitude 0.3
    EXPECT_NEAR(heardFrames(), 22050, 10);
  }
}

// The same moves (plays and seeks) over a sound held in memory and over the same
// file streamed chunk by chunk must give the same output.
TEST_F(SoundLibraryTest, StreamsSoundLikeTheSoundInMemory) {
  std::vector<std::string> files;
  writeToneWav(folder.file("stereo.wav"), 1000, 44100, 2);
  writeToneWav(folder.file("slow.wav"), 1000, 22050, 1, 8);
  files = {folder.file("stereo.wav"), folder.file("slow.wav")};
  const bool ogg = writeToneOgg(folder.file("tone.ogg"), 1000);
  if (ogg) files.push_back(folder.file("tone.ogg"));
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<int16_t> outputs[2];
    const FMOD_MODE modes[2] = {FMOD_DEFAULT, FMOD_CREATESTREAM};
    for (int m = 0; m < 2; ++m) {
      heard().clear();
      FMOD_CHANNEL* channel = start(create(path, modes[m]));
      letTimePass(300);
      ASSERT_EQ(FMOD_Channel_SetPosition(channel, 700, FMOD_TIMEUNIT_MS), FMOD_OK);
      letTimePass(200);
      ASSERT_EQ(FMOD_Channel_SetPosition(channel, 50, FMOD_TIMEUNIT_MS), FMOD_OK);
      letTimePass(100);
      EXPECT_EQ(positionOf(channel), 150u);
      ASSERT_EQ(FMOD_Channel_SetPaused(channel, 1), FMOD_OK);
      outputs[m] = heard();
      letTimePass(50);  // its ramp down to the pause is heard before the next one plays
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    for (size_t i = 0; i < outputs[0].size(); ++i) {
      ASSERT_EQ(outputs[0][i], outputs[1][i]) << "sample " << i;
    }
    EXPECT_GT(heardFrames(), 0);
  }
  if (!ogg) GTEST_SKIP() << "libvorbisenc not available: the Ogg file not tried";
}

TEST_F(SoundLibraryTest, MixesChannelsWithTheirVolumesAndClips) {
  std::vector<int> samples = writeToneWav(folder.file("loud.wav"), 100, 44100, 1, 16, 30000);
  FMOD_SOUND* sound = create(folder.file("loud.wav"));
  start(sound, 0.5f);
  start(sound, 1.0f);
  letTimePass(100);
  const std::vector<int16_t>& out = heard();
  ASSERT_GE(out.size(), 2u * 4410);
  int clipped = 0;
  for (int f = 0; f < 4410; ++f) {
    // Summed in float, rounded once.
    int sum = static_cast<int>(std::lrint(samples[f] * 0.5f + samples[f]));
    int expected = std::max(-32768, std::min(32767, sum));
    clipped += expected != sum;
    ASSERT_EQ(out[f * 2], expected) << "frame " << f;
    ASSERT_EQ(out[f * 2 + 1], expected) << "frame " << f;
  }
  EXPECT_GT(clipped, 0);
}

TEST_F(SoundLibraryTest, VolumeIsHeldBetweenZeroAndOne) {
  writeToneWav(folder.file("tone.wav"), 100);
  FMOD_CHANNEL* channel = start(create(folder.file("tone.wav")));
  const struct {
    float set;
    float kept;
  } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::nanf(""), 0.0f}};
  // The not-a-number case comes last on purpose: it must leave the volume at 0, which the silence
  // check after the loop relies on.
  for (const auto& c : cases) {
    ASSERT_EQ(FMOD_Channel_SetVolume(channel, c.set), FMOD_OK);
    float volume = -1;
    ASSERT_EQ(FMOD_Channel_GetVolume(channel, &volume), FMOD_OK);
    EXPECT_EQ(volume, c.kept) << "set " << c.set;
  }
  heard().clear();
  // Only half of the 100 ms tone is played, so the silence comes from the volume and not from the
  // sound having ended.
  letTimePass(50);  // volume 0 now
  EXPECT_EQ(heardFrames(), 0);
}

TEST_F(SoundLibraryTest, PositionsAreReadBackAsSetAtEveryRate) {
  for (int rate : {44100, 48000, 22050, 11025, 8000}) {
    writeToneWav(folder.file("tone.wav"), 1000, rate);
    FMOD_SOUND* sound = create(folder.file("tone.wav"));
    FMOD_CHANNEL* channel = nullptr;
    ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &channel), FMOD_OK);
    // Milliseconds rarely fall on whole frames. At 11025 Hz, 7 ms is 77.175 frames; cutting that
    // to 77 and converting back with another cut would read 6, so the conversion has to make up
    // for rounding.
    for (unsigned int ms : {0u, 1u, 7u, 333u, 999u}) {
      ASSERT_EQ(FMOD_Channel_SetPosition(channel, ms, FMOD_TIMEUNIT_MS), FMOD_OK);
      EXPECT_EQ(positionOf(channel), ms) << rate << " Hz";
    }
    letTimePass(200);  // paused: nothing moves
    EXPECT_EQ(positionOf(channel), 999u);
    EXPECT_TRUE(playing(channel));
    // Past the end: held at the end, and the channel ends as soon as it plays.
    ASSERT_EQ(FMOD_Channel_SetPosition(channel, 5000, FMOD_TIMEUNIT_MS), FMOD_OK);
    // The position is held at the sound's length, 1000 ms, and a paused channel stays there
    // without ending.
    EXPECT_EQ(positionOf(channel), 1000u);
    ASSERT_EQ(FMOD_Channel_SetPaused(channel, 0), FMOD_OK);
    letTimePass(10);
    EXPECT_FALSE(playing(channel));
  }
}

TEST_F(SoundLibraryTest, EndedChannelKeepsAHarmlessHandle) {
  writeToneWav(folder.file("short.wav"), 50);
  FMOD_SOUND* sound = create(folder.file("short.wav"));
  FMOD_CHANNEL* ended = start(sound);
  letTimePass(60);
  EXPECT_FALSE(playing(ended));
  // An ended channel still answers with success and reports position 0, so callers need not check
  // for the end before asking.
  EXPECT_EQ(positionOf(ended), 0u);
  // The next sound gets the same channel; the old handle does not reach it.
  FMOD_CHANNEL* next = start(sound, 0.75f);
  // Calls through the old handle succeed but do nothing. The values read from the next channel
  // below would show any that got through: volume 0.1, paused, or position 20.
  EXPECT_EQ(FMOD_Channel_SetVolume(ended, 0.1f), FMOD_OK);
  EXPECT_EQ(FMOD_Channel_SetPaused(ended, 1), FMOD_OK);
  EXPECT_EQ(FMOD_Channel_SetPosition(ended, 20, FMOD_TIMEUNIT_MS), FMOD_OK);
  float volume = 0;
  // Starts at 1 so that the expected 0 can only come from the call.
  FMOD_BOOL paused = 1;
  ASSERT_EQ(FMOD_Channel_GetVolume(next, &volume), FMOD_OK);
  ASSERT_EQ(FMOD_Channel_GetPaused(next, &paused), FMOD_OK);
  EXPECT_EQ(volume, 0.75f);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(positionOf(next), 0u);
  EXPECT_FALSE(playing(ended));
  EXPECT_TRUE(playing(next));
}

TEST_F(SoundLibraryTest, StreamPlaysOnOneChannelAtATime) {
  writeToneWav(folder.file("tone.wav"), 1000);
  FMOD_SOUND* stream = create(folder.file("tone.wav"), FMOD_CREATESTREAM);
  FMOD_CHANNEL* first = start(stream);
  letTimePass(300);
  FMOD_CHANNEL* second = start(stream);
  // Starting the stream again takes it away from the first channel, unlike a sound in memory,
  // which can play on several channels at once.
  EXPECT_FALSE(playing(first));
  EXPECT_EQ(positionOf(second), 0u);  // from the start again
  letTimePass(100);
  EXPECT_EQ(positionOf(second), 100u);
}

TEST_F(SoundLibraryTest, ReleasingASoundEndsEveryChannelPlayingIt) {
  writeToneWav(folder.file("tone.wav"), 500);
  FMOD_SOUND* kept = create(folder.file("tone.wav"));
  FMOD_CHANNEL* other = start(kept);
  for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
    FMOD_SOUND* sound = create(folder.file("tone.wav"), mode);
    FMOD_CHANNEL* first = start(sound);
    // A second start of a stream would end the first channel before the release, so for a stream
    // both names stand for the same handle.
    FMOD_CHANNEL* second = mode == FMOD_DEFAULT ? start(sound) : first;
    letTimePass(50);
    EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
    EXPECT_FALSE(playing(first));
    EXPECT_FALSE(playing(second));
    letTimePass(50);  // the mixer no longer reads the freed sound
  }
  EXPECT_TRUE(playing(other));
  // Each of the two modes let 50 + 50 ms pass, so the untouched channel must have reached 200 ms
  // of its 500.
  EXPECT_EQ(positionOf(other), 200u);
  EXPECT_EQ(FMOD_Sound_Release(nullptr), FMOD_ERR_INVALID_PARAM);
}

TEST_F(SoundLibraryTest, RefusesFilesItCannotDecode) {
  std::string wav = wavBytes(44100, 1, 16, toneSamples(44100, 1, 16, 100));
  const struct {
    const char* name;
    std::string bytes;
    FMOD_RESULT expected;
  } cases[] = {
      {"empty", "", FMOD_ERR_FORMAT},
      {"text", "just some words, not a sound", FMOD_ERR_FORMAT},
      {"cut.wav", wav.substr(0, 30), FMOD_ERR_FORMAT},
      {"nodata.wav", wav.substr(0, 36) + "DATA" + wav.substr(40), FMOD_ERR_FORMAT},
      {"fake.ogg", "OggS" + std::string(200, '\x01'), FMOD_ERR_FORMAT},
      {"nine.wav", wavBytes(44100, 9, 16, toneSamples(44100, 9, 16, 100)), FMOD_ERR_FORMAT},
      {"nothing.wav", wavBytes(44100, 2, 16, {}), FMOD_ERR_FORMAT},
      {"slow.wav", wavBytes(500, 1, 16, toneSamples(500, 1, 16, 100)), FMOD_ERR_FORMAT},
  };
  for (const auto& c : cases) testsupport::writeFile(folder.file(c.name), c.bytes);
  for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
    for (const auto& c : cases) {
      FMOD_SOUND* sound = reinterpret_cast<FMOD_SOUND*>(&mode);
      EXPECT_EQ(FMOD_System_CreateSound(system, folder.file(c.name).c_str(), mode, nullptr, &sound),
                c.expected)
          << c.name;
      EXPECT_EQ(sound, nullptr);
    }
    FMOD_SOUND* sound = nullptr;
    EXPECT_EQ(
        FMOD_System_CreateSound(system, folder.file("missing.wav").c_str(), mode, nullptr, &sound),
        FMOD_ERR_FILE_NOTFOUND);
  }
}

TEST_F(SoundLibraryTest, RejectsBadArguments) {
  writeToneWav(folder.file("tone.wav"), 100);
  FMOD_SOUND* sound = create(folder.file("tone.wav"));
  FMOD_CHANNEL* channel = start(sound);
  std::string kept = folder.file("tone.wav");
  int data = 0;
  unsigned int at = 0;
  FMOD_CHANNEL* out = nullptr;
  // A handle made from a plain number rather than returned by PlaySound. It gets a different error
  // from a null handle, and a different answer from the handle of an ended channel, which is
  // accepted.
  FMOD_CHANNEL* forged = reinterpret_cast<FMOD_CHANNEL*>(uintptr_t{0x7FFF});
  EXPECT_EQ(FMOD_System_Create(nullptr), FMOD_ERR_INVALID_PARAM);
  // A refused Init must leave the running output alone, whereas a successful one ends the
  // channels. The playing check at the end of this test depends on that.
  EXPECT_EQ(FMOD_System_Init(system, 0, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_Init(system, 501, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_Init(system, 500, FMOD_INIT_NORMAL, &data), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_CreateSound(system, kept.c_str(), 0x40, nullptr, &sound),
            FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_CreateSound(system, kept.c_str(), FMOD_DEFAULT, &data, &sound),
            FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_CreateSound(nullptr, kept.c_str(), FMOD_DEFAULT, nullptr, &sound),
            FMOD_ERR_UNINITIALIZED);
  // The refused calls above were given the address of sound and may have overwritten it. With a
  // null sound, the next two calls would fail for the wrong reason.
  sound = create(kept);
  EXPECT_EQ(FMOD_System_PlaySound(system, 500, sound, 0, &out), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_PlaySound(system, -2, sound, 0, &out), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, nullptr, 0, &out),
            FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_Channel_SetPosition(channel, 10, 2), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_Channel_GetPosition(channel, &at, 2), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_Channel_SetPaused(nullptr, 1), FMOD_ERR_INVALID_PARAM);
  EXPECT_EQ(FMOD_Channel_SetPaused(forged, 1), FMOD_ERR_INVALID_HANDLE);
  EXPECT_EQ(FMOD_System_Update(nullptr), FMOD_ERR_UNINITIALIZED);
  EXPECT_TRUE(playing(channel));  // none of it touched the channel
}

TEST_F(SoundLibraryTest, InitialisingAgainEndsEveryChannel) {
  writeToneWav(folder.file("tone.wav"), 500);
  FMOD_CHANNEL* channel = start(create(folder.file("tone.wav")));
  // Eight channels, few enough for the loop below to use up.
  ASSERT_EQ(FMOD_System_Init(system, 8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
  // Control is taken after Init, in the same order as in SetUp.
  takeControlOfOutput();
  EXPECT_FALSE(playing(channel));
  FMOD_SOUND* sound = create(folder.file("tone.wav"));
  FMOD_CHANNEL* out = nullptr;
  // Paused channels hold their places too, so eight of them fill the system and the ninth play
  // finds none free. That all eight fit also shows the old channel no longer takes one up.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &out), FMOD_OK);
  }
  EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &out),
            FMOD_ERR_CHANNEL_ALLOC);
}

TEST_F(SoundLibraryTest, CountsEveryLibraryCall) {
  // The count already includes the calls made in SetUp, so only the difference is checked.
  long before = soundLibraryCallCount();
  FMOD_System_Update(system);
  FMOD_System_Update(nullptr);  // failed calls count too
  FMOD_Channel_SetPaused(nullptr, 0);
  soundOutputFramesMixed();  // not a library call
  EXPECT_EQ(soundLibraryCallCount() - before, 3);
}

// The real clock: with no clock source set, the silent output consumes 44100
// frames per second of the monotonic clock, and a playing channel's position
// follows it. The readings at both ends are bracketed by the test's own readings
// of that clock, so the counts are checked exactly (to the frame and the
// millisecond) whether the sleep between them lasts 0.3 s or 30 s.
TEST_F(SoundLibraryTest, SilentOutputConsumesFramesByTheMonotonicClock) {
  releaseOutput();
  writeToneWav(folder.file("long.wav"), 60000);  // still playing after any sleep below a minute
  FMOD_CHANNEL* channel = start(create(folder.file("long.wav")));
  uint64_t firstFrames = 0, lastFrames = 0;
  unsigned int firstPosition = 0, lastPosition = 0;
  const Bracket first = bracketed([&] {
    firstFrames = soundOutputFramesMixed();
    firstPosition = positionOf(channel);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Bracket last = bracketed([&] {
    lastFrames = soundOutputFramesMixed();
    lastPosition = positionOf(channel);
  });
  ASSERT_TRUE(playing(channel));
  // The least and the most time that can have passed between the output's readings.
  const int64_t leastNs = last.before - first.after, mostNs = last.after - first.before;
  const auto framesIn = [](int64_t ns) { return static_cast<int64_t>(ns * 44100 / 1000000000); };
  const int64_t frames = static_cast<int64_t>(lastFrames - firstFrames);
  EXPECT_GE(frames, framesIn(leastNs) - 1);
  EXPECT_LE(frames, framesIn(mostNs) + 1);
  const int64_t moved = static_cast<int64_t>(lastPosition) - firstPosition;
  EXPECT_GE(moved, wholeMs(leastNs) - 1);
  EXPECT_LE(moved, wholeMs(mostNs) + 1);
  EXPECT_GE(moved, 300);  // the sleep lasted at least that
}

// A real SDL audio device: SDL's disk driver writes what the callback mixes to a
// file. The child opens the output as the program does (before SDL_Init(0) and
// atexit(SDL_Quit)), plays a tone at half volume and exits through fatalError,
// so SDL_Quit closes the device and flushes the file.
TEST(SoundLibraryDevice, MixesIntoSdlAudioThroughTheCallback) {
  TempDir folder;
  std::vector<int> samples = writeToneWav(folder.file("tone.wav"), 200);
  std::string rawPath = folder.file("out.raw");
  testsupport::ChildEnd end = testsupport::runInChild(folder.path(), [&] {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", rawPath.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    setSoundOutputTap(nullptr);
    FMOD_SYSTEM* system = nullptr;
    FMOD_System_Create(&system);
    if (FMOD_System_Init(system, 500, FMOD_INIT_NORMAL, nullptr) != FMOD_OK) fatalError("init");
    if (soundOutputIsSilent()) fatalError("no device");
    SDL_Init(0);
    std::atexit(SDL_Quit);
    FMOD_SOUND* sound = nullptr;
    FMOD_CHANNEL* channel = nullptr;
    if (FMOD_System_CreateSound(system, folder.file("tone.wav").c_str(), FMOD_CREATESTREAM, nullptr,
                                &sound) != FMOD_OK) {
      fatalError("create");
    }
    FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &channel);
    FMOD_Channel_SetVolume(channel, 0.5f);
    FMOD_Channel_SetPaused(channel, 0);
    FMOD_BOOL isPlaying = 1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (isPlaying && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      FMOD_Channel_IsPlaying(channel, &isPlaying);
    }
    fatalError(isPlaying ? "still playing" : "played");
  });
  ASSERT_EQ(end.report, "played");
  std::string raw = testsupport::readFile(rawPath);
  ASSERT_EQ(raw.size() % 4, 0u);
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), raw.size());
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  first -= first % 2;
  ASSERT_LT(first, out.size());
  // The tone starts with a zero sample: step back to where it began.
  size_t begin = first >= 2 ? first - 2 : first;
  ASSERT_GE(out.size(), begin + 2 * samples.size());
  for (size_t f = 0; f < samples.size(); ++f) {
    int expected = static_cast<int>(std::lrint(samples[f] * 0.5f));  // rounded once
    ASSERT_EQ(out[begin + 2 * f], expected) << "frame " << f;
    ASSERT_EQ(out[begin + 2 * f + 1], expected) << "frame " << f;
  }
  for (size_t i = begin + 2 * samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

}  // namespace
