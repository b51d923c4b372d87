// The game's rules, run frame by frame in a real GL context with the real
// pictures (or distinct sizes until they exist): a new game, the formation's
// bounce and step-down, the invasion line, hits of shots on aliens, bricks and
// the ship, the ship's movement, firing and the alien fire.
#include <gtest/gtest.h>

#include <cstddef>

#include "game/field.h"
#include "game/game_state.h"
#include "game/shots.h"
#include "platform/virtual_keys.h"
#include "tests/game/game_fixtures.h"

using namespace gametest;

namespace {

// The game state as the program starts with it, taken once, before the first
// test of this program runs (whatever order the tests run in).
struct StateAtStart {
  bool gameRunning;
  int32_t score;
  int32_t lives;
};
StateAtStart stateAtStart;

class TakeStateAtStart : public ::testing::Environment {
 public:
  void SetUp() override {
    if (taken_) return;  // a repeated run starts from the played state
    stateAtStart = StateAtStart{gameRunning, score, lives};
    taken_ = true;
  }

 private:
  bool taken_ = false;
};

::testing::Environment* const takeStateAtStart =
    ::testing::AddGlobalTestEnvironment(new TakeStateAtStart);

}  // namespace

TEST(GameStateAtStart, NoGamePlayedYet) {
  EXPECT_FALSE(stateAtStart.gameRunning);
  EXPECT_EQ(stateAtStart.score, 0);
  EXPECT_EQ(stateAtStart.lives, 0);
}

class Rules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    useSceneProjection();
    picturesProblem() = loadRealSprites();
  }
  static std::string& picturesProblem() {
    static std::string problem;
    return problem;
  }
  void SetUp() override {
    ASSERT_EQ(picturesProblem(), "") << "the rules are checked on the game's real pictures";
    useSceneProjection();
    startGame(20, 3);
  }
};

// --- new game --------------------------------------------------------------------

TEST_F(Rules, NewGameResetsEverythingButTheLevel) {
  gameRunning = false;
  alienAlive[3][4] = 0;
  brickAlive[7][2] = 0;
  formationX = 77;
  formationY = -34;
  score = 990;
  lives = 1;
  shipX = 500;
  shipY = 70;
  playerShotX[2] = 300;
  playerShotX[99] = 1;
  alienShotX[5] = 100;
  alienShotX[99] = 1;
  formationSpeed = -20;
  playerShotSlots = 2;

  newGame();

  EXPECT_TRUE(gameRunning);
  EXPECT_EQ(livingAliens(), 84);
  EXPECT_EQ(standingBricks(), 120);
  EXPECT_EQ(formationX, 0);
  EXPECT_EQ(formationY, 0);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(shipX, 200);
  EXPECT_EQ(shipY, 38);
  EXPECT_EQ(shotsInAir(playerShotX), 0);
  EXPECT_EQ(shotsInAir(alienShotX), 0);
  EXPECT_EQ(formationSpeed, -20);
  EXPECT_EQ(playerShotSlots, 2);
}

TEST_F(Rules, GridAndShieldPositions) {
  EXPECT_EQ(alienX(0), 40);
  EXPECT_EQ(alienX(11), 513);
  EXPECT_EQ(alienY(0), 595);
  EXPECT_EQ(alienY(6), 337);
  formationX = 10;
  formationY = -17;
  EXPECT_EQ(alienX(1), 93);
  EXPECT_EQ(alienY(1), 535);

  struct Brick {
    int k, l;
    float x, y;
  };
  const Brick bricks[] = {{0, 0, 70, 200},   {5, 4, 145, 140},  {6, 0, 220, 200},
                          {13, 2, 385, 170}, {18, 1, 520, 185}, {23, 4, 595, 140}};
  for (const Brick& b : bricks) {
    EXPECT_EQ(brickX(b.k), b.x) << "column " << b.k;
    EXPECT_EQ(brickY(b.l), b.y) << "row " << b.l;
  }
}

// --- formation -----------------------------------------------------------------

TEST_F(Rules, FormationBouncesOnlyBeyondItsEdges) {
  struct Case {
    float startX, speed, dt;
    float x, y, speedAfter;
  };
  const Case cases[] = {
      {124, 50, 0.1f, 119, -17, -50},  // 129 is beyond 125: back to 119
      {120, 50, 0.1f, 125, 0, 50},     // exactly 125 stays
      {5, -50, 0.1f, 0, 0, -50},       // exactly 0 stays
      {2, -50, 0.1f, 7, -17, 50},      // -3 is beyond 0: back to 7
      {60, 20, 0.1f, 62, 0, 20},
  };
  for (const Case& c : cases) {
    startGame(c.speed, 3);
    formationX = c.startX;
    frameClock.dt = c.dt;
    updateField();
    EXPECT_NEAR(formationX, c.x, 1e-4) << "from " << c.startX;
    EXPECT_EQ(formationY, c.y) << "from " << c.startX;
    EXPECT_EQ(formationSpeed, c.speedAfter) << "from " << c.startX;
  }
}

// Each frame starts at an edge so that it bounces; returns whether play goes on.
bool stepDown(int times) {
  for (int i = 0; i < times; ++i) {
    formationX = formationSpeed > 0 ? 125 : 0;
    updateField();
  }
  return gameRunning;
}

TEST_F(Rules, InvasionLineOnThe17thStepDown) {
  EXPECT_TRUE(stepDown(16));
  EXPECT_EQ(alienY(6), 65);
  EXPECT_TRUE(stepDown(1) == false);
  EXPECT_EQ(alienY(6), 48);
}

TEST_F(Rules, InvasionLineIsAtY60Included) {
  struct Case {
    float formationY;
    bool goesOn;
  };
  const Case cases[] = {{-276, true}, {-277, false}};  // row 6 at 61, at 60
  for (const Case& c : cases) {
    startGame(0, 3);
    formationY = c.formationY;
    updateField();
    EXPECT_EQ(gameRunning, c.goesOn) << "row 6 at " << alienY(6);
  }
}

TEST_F(Rules, OnlyLivingAliensInvade) {
  for (int col = 0; col < kAlienColumns; ++col) alienAlive[col][6] = 0;
  EXPECT_TRUE(stepDown(17));
  EXPECT_EQ(alienY(5), 91);
}

TEST_F(Rules, AlienShotDownOnTheLineStillInvades) {
  killAllAliens();
  alienAlive[0][6] = 1;
  formationY = -280;  // row 6 at 57
  playerShotX[0] = alienX(0);
  playerShotY[0] = alienY(6);
  frameClock.dt = 0.001f;
  updateField();
  EXPECT_EQ(alienAlive[0][6], 0);
  EXPECT_FALSE(gameRunning);
}

// --- player shots on aliens and bricks -------------------------------------------------

TEST_F(Rules, TwoShotsOnOneAlienAreBothUsedAndBothScore) {
  formationSpeed = 0;
  playerShotX[0] = alienX(2) - 5;
  playerShotY[0] = alienY(1);
  playerShotX[2] = alienX(2) + 5;
  playerShotY[2] = alienY(1) + 5;
  playerShotX[1] = 600;  // far from everything
  playerShotY[1] = 300;
  updateField();
  EXPECT_EQ(alienAlive[2][1], 0);
  EXPECT_EQ(score, 2 * 60);
  EXPECT_EQ(playerShotX[0], kFreeShot);
  EXPECT_EQ(playerShotX[2], kFreeShot);
  EXPECT_EQ(playerShotX[1], 600);
  EXPECT_EQ(livingAliens(), 83);
}

TEST_F(Rules, AlienHitRangeAndPointsPerRow) {
  struct Case {
    int row;
    float dx, dy;
    int points;  // 0: a miss
  };
  const Case cases[] = {
      {0, 0, 0, 70}, {1, 14.9f, 0, 60}, {2, 0, -14.9f, 50},   {3, 9, 11.9f, 40},
      {4, 15, 0, 0}, {5, 0, 15, 0},     {6, 10.7f, 10.7f, 0}, {6, 3, -3, 10},
  };
  for (const Case& c : cases) {
    startGame(0, 3);
    playerShotX[0] = alienX(5) + c.dx;
    playerShotY[0] = alienY(c.row) + c.dy;
    updateField();
    EXPECT_EQ(score, c.points) << "row " << c.row << " dx " << c.dx << " dy " << c.dy;
    EXPECT_EQ(alienAlive[5][c.row], c.points == 0 ? 1 : 0);
    EXPECT_EQ(playerShotX[0] == kFreeShot, c.points != 0);
  }
}

TEST_F(Rules, ShotInRangeOfAlienAndBrickIsUsedByTheAlien) {
  formationSpeed = 0;
  formationX = 2;     // column 1 at x 85, over brick column 1
  formationY = -137;  // row 6 at y 200, on brick row 0
  playerShotX[0] = 85;
  playerShotY[0] = 200;
  updateField();
  EXPECT_EQ(alienAlive[1][6], 0);
  EXPECT_EQ(score, 10);
  EXPECT_EQ(brickAlive[1][0], 1);
  EXPECT_EQ(playerShotX[0], kFreeShot);
}

// Leaves one brick, so that a shot beside it cannot meet a neighbour.
void onlyBrickStanding(int k, int l) {
  for (auto& column : brickAlive)
    for (int32_t& standing : column) standing = 0;
  brickAlive[k][l] = 1;
}

struct BrickHitCase {
  float dx, dy;
  bool hits;
};

// For each case a new game with only brick (k, l) standing, one shot in slot
// `slot` of (shotX, shotY) at (dx, dy) from the brick's centre, and one field
// step: the brick and the shot are both gone on a hit, both still there otherwise.
template <size_t N>
void expectBrickHits(const BrickHitCase (&cases)[N], float* shotX, float* shotY, int slot, int k,
                     int l) {
  for (const BrickHitCase& c : cases) {
    startGame(0, 3);
    onlyBrickStanding(k, l);
    shotX[slot] = brickX(k) + c.dx;
    shotY[slot] = brickY(l) + c.dy;
    updateField();
    EXPECT_EQ(brickAlive[k][l], c.hits ? 0 : 1) << "dx " << c.dx << " dy " << c.dy;
    EXPECT_EQ(shotX[slot] == kFreeShot, c.hits) << "dx " << c.dx << " dy " << c.dy;
  }
}

TEST_F(Rules, PlayerShotOnBrickWithin10Pixels) {
  const BrickHitCase cases[] = {{0, 0, true},   {9.9f, 0, true}, {0, -9.9f, true},
                                {10, 0, false}, {0, 10, false},  {7.1f, 7.1f, false}};
  expectBrickHits(cases, playerShotX, playerShotY, 1, 9, 3);
}

TEST_F(Rules, AlienShotOnBrickHitsInsideTheEllipse) {
  const BrickHitCase cases[] = {{10, 0, true},   {-10, 0, true},   {11, 0, false},
                                {-11, 0, false}, {0, 14.9f, true}, {0, -14.9f, true},
                                {0, 15, false},  {7, 10, true},    {8, 10, false}};
  expectBrickHits(cases, alienShotX, alienShotY, 4, 20, 2);
}

TEST_F(Rules, ShotsOnlyTestTheirOwnSlots) {
  // A player shot beyond the level's slots and an alien shot beyond slot 5 are
  // not part of the game.
  playerShotSlots = 2;
  playerShotX[2] = alienX(0);
  playerShotY[2] = alienY(0);
  alienShotX[6] = brickX(0);
  alienShotY[6] = brickY(0);
  formationSpeed = 0;
  updateField();
  EXPECT_EQ(alienAlive[0][0], 1);
  EXPECT_EQ(brickAlive[0][0], 1);
}

// --- ship --------------------------------------------------------------------------

TEST_F(Rules, ShipMovesWithTheArrowsAndStaysInItsBand) {
  struct Case {
    float x, y;
    bool left, right, up, down;
    float expectX, expectY;
  };
  const Case cases[] = {
      {300, 50, true, false, false, false, 280, 50}, {300, 50, false, true, false, false, 320, 50},
      {300, 50, false, false, true, false, 300, 62}, {300, 50, false, false, false, true, 300, 38},
      {300, 50, true, true, true, true, 300, 50},  // opposite keys cancel
      {40, 50, true, false, false, false, 36, 50},   {630, 50, false, true, false, false, 634, 50},
      {300, 40, false, false, false, true, 300, 38}, {300, 75, false, false, true, false, 300, 78},
      {36, 38, false, false, false, false, 36, 38},
  };
  for (const Case& c : cases) {
    startGame(0, 3);
    shipX = c.x;
    shipY = c.y;
    keyHeld[VK_LEFT] = c.left ? 5 : 0;
    keyHeld[VK_RIGHT] = c.right ? 1 : 0;
    keyHeld[VK_UP] = c.up ? 2 : 0;
    keyHeld[VK_DOWN] = c.down ? 9 : 0;
    updateField();
    EXPECT_NEAR(shipX, c.expectX, 1e-4) << "from " << c.x << "," << c.y;
    EXPECT_NEAR(shipY, c.expectY, 1e-4) << "from " << c.x << "," << c.y;
  }
}

// --- player fire -------------------------------------------------------------------

TEST_F(Rules, SpaceFiresOnThePressOnly) {
  shipX = 321;
  shipY = 44;
  keyHeld[VK_SPACE] = 1;
  frameClock.dt = 0.0625f;
  updateShots();
  EXPECT_EQ(playerShotX[0], 321);
  EXPECT_EQ(playerShotY[0], 44 + 30 + 300 * 0.0625f);
  EXPECT_EQ(shotsInAir(playerShotX), 1);

  keyHeld[VK_SPACE] = 2;  // still held: no new shot
  updateShots();
  EXPECT_EQ(shotsInAir(playerShotX), 1);
}

TEST_F(Rules, ShotSlotsBoundTheShotsInTheAir) {
  keyHeld[VK_SPACE] = 1;
  for (int press = 0; press < 4; ++press) updateShots();
  EXPECT_EQ(shotsInAir(playerShotX), 3);  // the fourth press is lost

  // Frames without a press until the first shot passes the top.
  keyHeld[VK_SPACE] = 0;
  while (playerShotX[0] != kFreeShot) updateShots();
  EXPECT_LT(shotsInAir(playerShotX), 3);
  keyHeld[VK_SPACE] = 1;
  updateShots();
  EXPECT_NE(playerShotX[0], kFreeShot);
  EXPECT_EQ(playerShotY[0], shipY + 30 + 300 * frameClock.dt);
}

TEST_F(Rules, EasyLevelUsesFiftySlots) {
  playerShotSlots = 50;
  frameClock.dt = 0.001f;  // no shot reaches the top meanwhile
  keyHeld[VK_SPACE] = 1;
  for (int press = 0; press < 60; ++press) updateShots();
  EXPECT_EQ(shotsInAir(playerShotX), 50);
  EXPECT_EQ(playerShotX[50], kFreeShot);
}

TEST_F(Rules, ShotIsRemovedOnTheFrameItPasses585) {
  keyHeld[VK_SPACE] = 1;
  updateShots();  // starts at 68, drawn there, moved to 98
  keyHeld[VK_SPACE] = 0;
  int frames = 1;
  while (playerShotX[0] != kFreeShot && frames < 100) {
    updateShots();
    ++frames;
  }
  // 68 + 30 * 17 = 578 is still in; 608 on the 18th frame is out: about 1.7 s.
  EXPECT_EQ(frames, 18);
}

// --- alien fire ----------------------------------------------------------------------

// True when (x, y) is where a living alien stands.
bool atALivingAlien(float x, float y) {
  for (int col = 0; col < kAlienColumns; ++col)
    for (int row = 0; row < kAlienRows; ++row)
      if (alienAlive[col][row] == 1 && alienX(col) == x && alienY(row) == y) return true;
  return false;
}

TEST_F(Rules, SixAlienShotsStartAtOnceFromLivingAliens) {
  frameClock.dt = 0.0625f;  // 150 * dt = 9.375, exact
  updateShots();
  EXPECT_EQ(shotsInAir(alienShotX), 6);
  for (int j = 0; j < 6; ++j) {
    EXPECT_TRUE(atALivingAlien(alienShotX[j], alienShotY[j] + 9.375f)) << "shot " << j;
  }
}

TEST_F(Rules, AlienShotsAreRefilledAtTheNextShotStep) {
  updateShots();
  // One shot falls out at the bottom: its slot stays free for the rest of the frame.
  alienShotY[3] = 31;
  updateShots();
  EXPECT_EQ(alienShotX[3], kFreeShot);
  EXPECT_EQ(shotsInAir(alienShotX), 5);
  // One is stopped by a brick in the field step: the same frame's shot step refills it.
  onlyBrickStanding(0, 0);
  alienShotX[1] = brickX(0);
  alienShotY[1] = brickY(0);
  formationSpeed = 0;
  updateField();
  EXPECT_EQ(alienShotX[1], kFreeShot);
  EXPECT_EQ(brickAlive[0][0], 0);
  updateShots();
  EXPECT_EQ(shotsInAir(alienShotX), 6);
  EXPECT_GT(alienShotY[1], 300);
  EXPECT_GT(alienShotY[3], 300);
}

TEST_F(Rules, BothOfTwoLivingAliensGetToFire) {
  killAllAliens();
  alienAlive[0][0] = 1;
  alienAlive[11][6] = 1;
  int fromFirst = 0;
  int fromSecond = 0;
  for (int round = 0; round < 50; ++round) {
    freeAllShots();
    updateShots();
    for (int j = 0; j < 6; ++j) {
      if (alienShotX[j] == alienX(0)) ++fromFirst;
      if (alienShotX[j] == alienX(11)) ++fromSecond;
    }
  }
  EXPECT_EQ(fromFirst + fromSecond, 300);
  EXPECT_GT(fromFirst, 60);
  EXPECT_GT(fromSecond, 60);
}

TEST_F(Rules, AlienShotReachingTheShip) {
  struct Case {
    float dx, dyAfterMove;
    int livesLost;
  };
  const Case cases[] = {{20, 0, 1}, {0, 20, 1}, {12, 16, 1}, {20.01f, 0, 0}, {0, -20.01f, 0}};
  for (const Case& c : cases) {
    startGame(0, 3);
    frameClock.dt = 0.0625f;
    shipX = 300;
    shipY = 60;
    alienShotX[2] = shipX + c.dx;
    alienShotY[2] = shipY + c.dyAfterMove + 9.375f;
    updateShots();
    EXPECT_EQ(lives, 3 - c.livesLost) << "dx " << c.dx << " dy " << c.dyAfterMove;
    EXPECT_EQ(alienShotX[2] == kFreeShot, c.livesLost == 1) << "dx " << c.dx;
  }
}

TEST_F(Rules, AlienShotAtTheBottomIsRemovedWithoutHitting) {
  frameClock.dt = 0.0625f;
  shipY = 38;
  alienShotX[0] = shipX;
  alienShotY[0] = 30 + 9.375f;  // ends at 30, 8 pixels from the ship's centre
  updateShots();
  EXPECT_EQ(lives, 3);
  EXPECT_EQ(alienShotX[0], kFreeShot);
}

TEST_F(Rules, TwoShotsOnTheShipInOneFrameCostTwoLives) {
  shipY = 70;
  alienShotX[0] = alienShotX[3] = shipX;
  alienShotY[0] = alienShotY[3] = shipY + 5;
  updateShots();
  EXPECT_EQ(lives, 1);
  EXPECT_TRUE(gameRunning);
}

TEST_F(Rules, LosingTheLastLifeEndsTheGame) {
  lives = 1;
  shipY = 70;
  alienShotX[5] = shipX;
  alienShotY[5] = shipY + 5;
  updateShots();
  EXPECT_EQ(lives, 0);
  EXPECT_FALSE(gameRunning);
}

TEST_F(Rules, DestroyingTheLastAlienEndsTheGame) {
  killAllAliens();
  alienAlive[7][2] = 1;
  formationSpeed = 0;
  playerShotX[1] = alienX(7);
  playerShotY[1] = alienY(2);
  alienShotX[0] = 400;
  alienShotY[0] = 300;
  frameClock.dt = 0.0625f;
  updateField();
  EXPECT_TRUE(gameRunning);  // noticed by the shot step of the same frame
  updateShots();
  EXPECT_FALSE(gameRunning);
  EXPECT_EQ(score, 50);
  EXPECT_EQ(shotsInAir(alienShotX), 1);    // no new alien shot
  EXPECT_EQ(alienShotY[0], 300 - 9.375f);  // the old one still moves
}
