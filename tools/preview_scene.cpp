// preview_scene [title|play] [frame]: a still of the game's screens, drawn by
// the game's own code, for judging the art by screenshot. "title" shows the
// level buttons (the middle one under the pointer, so tinted cyan) and the
// display panels with a full score; "play" shows the formation with a few
// aliens shot down and the alien picture given by frame (0 or 1), shields with
// a few bricks gone, shots in flight, the cannon, three life icons and the
// RESTART button under the pointer (tinted blue).
//
// The game's state is set once; every frame then runs the game's screen with
// the clock stopped (no time passes, the animation stays on the chosen
// picture) and the pointer held where the still wants it, so nothing moves.
//
// Runs from a folder holding Images/ (like the game); Escape or closing the
// window ends it. A missing picture or font is printed on stderr with exit
// status 1 (tools/tool_failure.h). Dependencies: the game's screens and
// start-up table, the toolkit.
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "game/game_state.h"
#include "game/screens.h"
#include "game/startup_assets.h"
#include "platform/virtual_keys.h"
#include "text/font.h"

namespace {

bool showPlay = false;
int alienFrame = 0;

// Window pixels of the pointer, bottom-left origin: over "Niveau NORMAL" on
// the title screen, over RESTART during play.
const int kTitlePointerX = 150;
const int kTitlePointerY = 370;
const int kPlayPointerX = 700;
const int kPlayPointerY = 170;

const int kStillScore = 3360;
const float kShipX = 300;

bool shotDown(int col, int row) { return (col == 3 && row > 4) || (col == 8 && row == 6); }

bool brickGone(int k, int l) {
  return (k == 2 && l < 2) || (k == 15 && l == 0) || (k == 16 && l < 3);
}

// Placed clear of every alien, brick and the ship, so no hit test fires.
void placeShots() {
  const float playerShots[2][2] = {{kShipX, 110}, {kShipX, 260}};
  for (int i = 0; i < 2; ++i) {
    playerShotX[i] = playerShots[i][0];
    playerShotY[i] = playerShots[i][1];
  }
  const float alienShots[kAlienShotSlots][2] = {{103, 300}, {232, 240}, {405, 120},
                                                {480, 280}, {560, 90},  {318, 70}};
  for (int j = 0; j < kAlienShotSlots; ++j) {
    alienShotX[j] = alienShots[j][0];
    alienShotY[j] = alienShots[j][1];
  }
}

// A game of level NORMAL a while after its start.
void stagePlay() {
  const Level& normal = kLevels[1];
  formationSpeed = normal.formationSpeed;
  playerShotSlots = normal.playerShotSlots;
  newGame();
  for (int col = 0; col < kAlienColumns; ++col) {
    for (int row = 0; row < kAlienRows; ++row) {
      if (shotDown(col, row)) alienAlive[col][row] = 0;
    }
  }
  for (int k = 0; k < kBrickColumns; ++k) {
    for (int l = 0; l < kBrickRows; ++l) {
      if (brickGone(k, l)) brickAlive[k][l] = 0;
    }
  }
  shipX = kShipX;
  placeShots();
}

void stageStill() {
  if (showPlay) {
    stagePlay();
  } else {
    gameRunning = false;
    lives = kStartingLives;
  }
  score = kStillScore;
}

// What the frame loop set this frame is overridden: no time has passed and the
// pointer is where the still wants it, with no button down.
void holdStill() {
  frameClock.dt = 0;
  nowMs = static_cast<float>(alienFrame) * kAlienFrameMs;
  mouse.x = showPlay ? kPlayPointerX : kTitlePointerX;
  mouse.y = showPlay ? kPlayPointerY : kTitlePointerY;
  mouse.leftHeld = 0;
}

}  // namespace

void previewFrame() {
  holdStill();
  drawGameScreen();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}

int main(int argc, char** argv) {
  showPlay = argc > 1 && std::strcmp(argv[1], "play") == 0;
  alienFrame = argc > 2 && std::strcmp(argv[2], "1") == 0 ? 1 : 0;

  app.createWindow(1024, 768, "03-Zentrova preview");
  loadGamePictures();
  loadFontOrFail(fontTable[kTextFont], kGameFonts[kTextFont], kGameFontSize);
  stageStill();
  app.run(previewFrame);
}
