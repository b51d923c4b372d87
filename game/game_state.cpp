// Game state storage, every tuning value of the game, the level table, the
// alien and brick positions, and newGame.
#include "game/game_state.h"

#include <cmath>

int32_t alienAlive[kAlienColumns][kAlienRows];
int32_t brickAlive[kBrickColumns][kBrickRows];
// A shot's x doubles as its in-use flag: freeing a slot rewrites only x, so the y of a free slot
// is stale until the next shot there sets both.
float playerShotX[kShotCapacity];
float playerShotY[kShotCapacity];
float alienShotX[kShotCapacity];
float alienShotY[kShotCapacity];
float formationX;
float formationY;
float formationSpeed;
float shipX;
float shipY;
int32_t playerShotSlots;
int32_t score;
int32_t lives;
bool gameRunning;

// The game's globals table, in its order.
const float fieldOriginX = -20;
const float fieldOriginY = -20;
const float alienSpacingX = 43;
const float alienSpacingY = 43;
const float shipMinY = 38;
const float shipMaxY = 78;
const float shipMinX = 36;
const float shipMaxX = 634;

// The rules' other fixed numbers.
const float kFormationMaxX = 125;
const float kFormationStepDown = 17;
const float kInvasionLineY = 60;
const float kAlienHitRadius = 15;
const float kBrickHitRadius = 10;
const float kBrickAlienShotRadius = 15;
const float kShipHitRadius = 20;
const float kShipSpeed = 200;
const float kShipVerticalFactor = 0.6f;
const float kShipStartX = 200;
const float kPlayerShotSpeed = 300;
const float kPlayerShotStartDy = 30;
const float kPlayerShotTopY = 585;
const float kAlienShotSpeed = 150;
const float kAlienShotBottomY = 30;
const float kAlienFrameMs = 500;
const int32_t kStartingLives = 3;

// Fields are label, button y, formation speed and shot slots: NORMAL has its button at y 350,
// moves at 20 and allows 3 player shots at once.
const Level kLevels[kLevelCount] = {
    {"Niveau FACILE", 500, 10, 50},
    {"Niveau NORMAL", 350, 20, 3},
    {"Niveau EXPERT", 200, 50, 2},
};

// With formationX 0, column 0 is at -20 + 60 = 40 and column 11 at 40 + 11 * 43 = 513.
float alienX(int32_t col) {
  return formationX + fieldOriginX + 60 + static_cast<float>(col) * alienSpacingX;
}

float alienY(int32_t row) {
  return formationY + fieldOriginY + 615 - static_cast<float>(row) * alienSpacingY;
}

// Integer division picks the shield and the remainder the brick within it: k = 7 gives 70 + 150 *
// 1 + 15 * 1 = 235.
float brickX(int32_t k) {
  return static_cast<float>(70 + 150 * (k / kBricksPerShield) + 15 * (k % kBricksPerShield));
}

float brickY(int32_t l) { return static_cast<float>(200 - 15 * l); }

float distanceBetween(float x1, float y1, float x2, float y2) {
  float dx = x1 - x2;
  float dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t alienPoints(int32_t row) { return 70 - 10 * row; }

int32_t playerShotSlotsInUse() {
  if (playerShotSlots < 0) return 0;
  return playerShotSlots < kShotCapacity ? playerShotSlots : kShotCapacity;
}

// levelButton stores the chosen level's speed and slot count just before this call, so resetting
// either here would undo the choice.
void newGame() {
  gameRunning = true;
  // Flags must be exactly 1, since livingAlienCount adds them up.
  for (auto& column : alienAlive) {
    for (int32_t& alive : column) alive = 1;
  }
  for (auto& column : brickAlive) {
    for (int32_t& standing : column) standing = 1;
  }
  formationX = 0;
  formationY = 0;
  score = 0;
  lives = kStartingLives;
  shipX = kShipStartX;
  shipY = shipMinY;
  // Clears the full capacity, as the next level may use more slots than the last; zero-initialised
  // slots would otherwise count as busy, 0 not being kFreeShot.
  for (int i = 0; i < kShotCapacity; ++i) {
    playerShotX[i] = kFreeShot;
    alienShotX[i] = kFreeShot;
  }
}
