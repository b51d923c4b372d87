// updateField and its steps, in the order they run each playing frame. Hit
// tests use the shot positions left by the previous frame's shot step.
#include "game/field.h"

#include <cmath>

#include "app/frame_clock.h"
#include "app/input.h"
#include "gfx/sprite.h"
#include "platform/virtual_keys.h"

// Plays one frame of the field on the global game state: the formation moves first, then each
// living alien and brick takes its position from the grid helpers, is tested against the shots and
// is drawn. Player shots meet the aliens before the bricks, and a hit frees the shot's slot at
// once, so later tests skip it. Reaching the invasion line clears gameRunning, but the rest of the
// frame still runs.
const int32_t alienRowSprite[kAlienRows] = {kAlienTypeASprite, kAlienTypeASprite, kAlienTypeBSprite,
                                            kAlienTypeCSprite, kAlienTypeDSprite, kAlienTypeDSprite,
                                            kAlienTypeESprite};

namespace {

const float kAlienScale = 0.7f;
const float kShipScale = 0.5f;
const float kBrickScale = 0.7f;
const float kFieldScale = 0.63f;

void drawField() {
  drawSpriteFromCorner(spriteTable[kFieldBackgroundSprite], fieldOriginX, fieldOriginY, kFieldScale,
                       kFieldScale);
}

// Sweep sideways; going beyond either edge reverses, steps back and drops.
void moveFormation(float dt) {
  formationX += formationSpeed * dt;
  if (formationX > kFormationMaxX || formationX < 0) {
    formationSpeed = -formationSpeed;
    formationX += 2 * formationSpeed * dt;
    formationY -= kFormationStepDown;
  }
}

// Every player shot within range is used up, each adding the row's points.
void hitAlienWithPlayerShots(int32_t col, int32_t row, float x, float y) {
  for (int32_t i = 0; i < playerShotSlotsInUse(); ++i) {
    if (playerShotX[i] == kFreeShot) continue;
    if (distanceBetween(playerShotX[i], playerShotY[i], x, y) < kAlienHitRadius) {
      score += alienPoints(row);
      playerShotX[i] = kFreeShot;
      alienAlive[col][row] = 0;
    }
  }
}

void updateAlien(int32_t col, int32_t row) {
  float x = alienX(col);
  float y = alienY(row);
  int32_t frame = static_cast<int32_t>(nowMs / kAlienFrameMs);
  int32_t slot = alienRowSprite[row] + frame % 2;
  drawSpriteCentred(spriteTable[slot], x, y, kAlienScale, kAlienScale);
  hitAlienWithPlayerShots(col, row, x, y);
  if (y <= kInvasionLineY) gameRunning = false;
}

void updateAliens() {
  for (int32_t col = 0; col < kAlienColumns; ++col) {
    for (int32_t row = 0; row < kAlienRows; ++row) {
      if (alienAlive[col][row] == 1) updateAlien(col, row);
    }
  }
}

void updateShip(float dt) {
  if (keyHeld[VK_LEFT] > 0) shipX -= kShipSpeed * dt;
  if (keyHeld[VK_RIGHT] > 0) shipX += kShipSpeed * dt;
  if (keyHeld[VK_UP] > 0) shipY += kShipSpeed * dt * kShipVerticalFactor;
  if (keyHeld[VK_DOWN] > 0) shipY -= kShipSpeed * dt * kShipVerticalFactor;
  if (shipX <= shipMinX) shipX = shipMinX;
  if (shipX >= shipMaxX) shipX = shipMaxX;
  if (shipY <= shipMinY) shipY = shipMinY;
  if (shipY >= shipMaxY) shipY = shipMaxY;
  drawSpriteCentred(spriteTable[kShipSprite], shipX, shipY, kShipScale, kShipScale);
}

void hitBrickWithPlayerShots(int32_t k, int32_t l, float bx, float by) {
  for (int32_t i = 0; i < playerShotSlotsInUse(); ++i) {
    if (playerShotX[i] == kFreeShot) continue;
    if (distanceBetween(playerShotX[i], playerShotY[i], bx, by) < kBrickHitRadius) {
      brickAlive[k][l] = 0;
      playerShotX[i] = kFreeShot;
    }
  }
}

// The doubled dx makes the zone an ellipse, narrower across than up and down.
void hitBrickWithAlienShots(int32_t k, int32_t l, float bx, float by) {
  for (int32_t j = 0; j < kAlienShotSlots; ++j) {
    if (alienShotX[j] == kFreeShot) continue;
    float dx = alienShotX[j] - bx;
    float dy = alienShotY[j] - by;
    if (std::sqrt(2 * dx * dx + dy * dy) < kBrickAlienShotRadius) {
      brickAlive[k][l] = 0;
      alienShotX[j] = kFreeShot;
    }
  }
}

// A brick destroyed here is still drawn this frame.
void updateBrick(int32_t k, int32_t l) {
  float bx = brickX(k);
  float by = brickY(l);
  hitBrickWithPlayerShots(k, l, bx, by);
  hitBrickWithAlienShots(k, l, bx, by);
  drawSpriteCentred(spriteTable[kBrickSprite], bx, by, kBrickScale, kBrickScale);
}

void updateShields() {
  for (int32_t k = 0; k < kBrickColumns; ++k) {
    for (int32_t l = 0; l < kBrickRows; ++l) {
      if (brickAlive[k][l] == 1) updateBrick(k, l);
    }
  }
}

}  // namespace

SceneArea fieldPictureArea() {
  const Sprite& field = spriteTable[kFieldBackgroundSprite];
  // The sums drawSpriteFromCorner makes for the picture's far corner.
  return SceneArea{fieldOriginX, fieldOriginY,
                   fieldOriginX + kFieldScale * static_cast<float>(field.width),
                   fieldOriginY + kFieldScale * static_cast<float>(field.height)};
}

void updateField() {
  float dt = frameClock.dt;
  drawField();
  // Has to come before updateAliens, which derives every alien's position from formationX and
  // formationY.
  moveFormation(dt);
  updateAliens();
  updateShip(dt);
  updateShields();
}
