// updateShots and its steps, in the order they run each playing frame.
#include "game/shots.h"

#include <cstdlib>

#include "app/frame_clock.h"
#include "app/input.h"
#include "game/game_state.h"
#include "gfx/sprite.h"
#include "platform/virtual_keys.h"

namespace {

const float kPlayerShotScale = 0.2f;
const float kAlienShotScale = 0.1f;

// A press puts one shot in the first free slot; with every slot busy it is lost.
void fire() {
  if (keyHeld[VK_SPACE] != 1) return;
  for (int32_t i = 0; i < playerShotSlotsInUse(); ++i) {
    if (playerShotX[i] == kFreeShot) {
      playerShotX[i] = shipX;
      playerShotY[i] = shipY + kPlayerShotStartDy;
      return;
    }
  }
}

// Drawn where it is, then moved; freed once past the top.
void movePlayerShots(float dt) {
  for (int32_t i = 0; i < playerShotSlotsInUse(); ++i) {
    if (playerShotX[i] == kFreeShot) continue;
    drawSpriteCentred(spriteTable[kPlayerShotSprite], playerShotX[i], playerShotY[i],
                      kPlayerShotScale, kPlayerShotScale);
    playerShotY[i] += kPlayerShotSpeed * dt;
    if (playerShotY[i] > kPlayerShotTopY) playerShotX[i] = kFreeShot;
  }
}

int32_t livingAlienCount() {
  int32_t count = 0;
  for (const auto& column : alienAlive) {
    for (int32_t alive : column) count += alive;
  }
  return count;
}

// The n-th living alien (n from 1), walking column by column, row 0 first.
void startShotFromLivingAlien(int32_t slot, int32_t n) {
  for (int32_t col = 0; col < kAlienColumns; ++col) {
    for (int32_t row = 0; row < kAlienRows; ++row) {
      if (alienAlive[col][row] != 1) continue;
      if (--n == 0) {
        alienShotX[slot] = alienX(col);
        alienShotY[slot] = alienY(row);
        return;
      }
    }
  }
}

// Every free slot gets a shot at once, each from an equally likely living alien.
void refillAlienShots(int32_t count) {
  for (int32_t j = 0; j < kAlienShotSlots; ++j) {
    if (alienShotX[j] != kFreeShot) continue;
    startShotFromLivingAlien(j, std::rand() % count + 1);
  }
}

bool reachesShip(int32_t j) {
  return distanceBetween(alienShotX[j], alienShotY[j], shipX, shipY) <= kShipHitRadius;
}

// Drawn, moved, then freed at the bottom (no hit test) or on hitting the ship.
void moveAlienShots(float dt) {
  for (int32_t j = 0; j < kAlienShotSlots; ++j) {
    if (alienShotX[j] == kFreeShot) continue;
    drawSpriteCentred(spriteTable[kAlienShotSprite], alienShotX[j], alienShotY[j], kAlienShotScale,
                      kAlienShotScale);
    alienShotY[j] -= kAlienShotSpeed * dt;
    if (alienShotY[j] <= kAlienShotBottomY) {
      alienShotX[j] = kFreeShot;
    } else if (reachesShip(j)) {
      alienShotX[j] = kFreeShot;
      lives -= 1;
      if (lives == 0) gameRunning = false;
    }
  }
}

}  // namespace

void updateShots() {
  float dt = frameClock.dt;
  fire();
  movePlayerShots(dt);
  int32_t count = livingAlienCount();
  if (count == 0) {
    gameRunning = false;
  } else {
    refillAlienShots(count);
  }
  moveAlienShots(dt);
}
