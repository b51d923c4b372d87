// The test fixture of the sound library itself, for the gtest suites: kept apart
// from sound_fixtures.h so that the benchmarks that share those fixtures need no
// test framework.
#pragma once

#include <gtest/gtest.h>

#include "tests/sound/sound_fixtures.h"

namespace soundfixtures {

// Tests of the sound library itself: a system started with every channel, the
// silent output (SDL_AUDIODRIVER=dummy) on the controlled clock and recorded.
class SilentLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    ASSERT_EQ(FMOD_System_Init(system, FMOD_MAX_CHANNELS, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    ASSERT_TRUE(soundOutputIsSilent());  // SDL_AUDIODRIVER=dummy
    takeControlOfOutput();
  }
  void TearDown() override { releaseOutput(); }

  FMOD_SYSTEM* system = nullptr;
};

}  // namespace soundfixtures
