// Escape ends the process with status 0 from inside gameFrame, on the title
// screen and during play, and leaves no fatal report; a held Escape does not.
// Each case runs in a child process that opens its own GL context.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/screens.h"
#include "platform/virtual_keys.h"
#include "tests/game/game_fixtures.h"

using namespace gametest;

namespace {

testsupport::ChildEnd frameWithEscapeCounter(bool playing, int32_t escapeCounter) {
  testsupport::TempDir folder;
  return testsupport::runInChild(folder.path(), [&] {
    useSceneProjection();
    fillDistinctSpriteSizes();
    if (playing) {
      startGame(20, 3);
    } else {
      resetInputAndClock();
    }
    keyHeld[VK_ESCAPE] = escapeCounter;
    gameFrame();
  });
}

}  // namespace

TEST(Escape, PressEndsTheProcessWithStatusZeroOnEitherScreen) {
  for (bool playing : {false, true}) {
    testsupport::ChildEnd end = frameWithEscapeCounter(playing, 1);
    EXPECT_TRUE(end.exitedNormally) << "playing " << playing;
    EXPECT_EQ(end.exitStatus, 0) << "playing " << playing;
    EXPECT_FALSE(end.reportWritten) << "playing " << playing;
  }
}

TEST(Escape, HeldFromAnEarlierFrameDoesNotEnd) {
  testsupport::ChildEnd end = frameWithEscapeCounter(true, 2);
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned);  // gameFrame returned to the caller
}
