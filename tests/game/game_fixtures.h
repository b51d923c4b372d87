// Test helpers for the game: a GL context with the game's 2D projection, the
// sprite table filled with the real pictures (or, for tests that say so, with
// distinct made-up sizes),
// and a clean input and clock state so a test drives frames by hand.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "game/game_state.h"
#include "game/startup_assets.h"
#include "gfx/sprite.h"
#include "gfx/texture_loader.h"
#include "tests/support/test_support.h"

namespace gametest {

// The 1024 x 768 scene on the whole viewport; with offset > 0 the scene is seen
// from (-offset, -offset), so quads a little outside it are not cut.
inline void useSceneProjection(float offset = 0, int viewWidth = 1024, int viewHeight = 768) {
  testsupport::ensureGlContext();
  glViewport(0, 0, viewWidth, viewHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(-offset, viewWidth - offset, -offset, viewHeight - offset);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glColor3f(1, 1, 1);
  app.width = 1024;
  app.height = 768;
  windowWidth = 1024;
  windowHeight = 768;
}

// Scene units still one per viewport pixel, for pictures and text alike, but a
// viewport twice the scene's size: quads past the top or right edge are not cut
// (feedback mode draws nothing, so the window's own size does not matter).
inline void useRoomyProjection() { useSceneProjection(0, 2048, 1536); }

// For tests that tell pictures apart by their size (which a real picture does not
// promise): each slot the game loads a picture into (kGamePictures) becomes a
// textureless picture of (40 + 2s) x (30 + 2s) pixels, so a drawn quad's size
// tells which slot it came from.
inline int handWidth(int slot) { return 40 + 2 * slot; }
inline int handHeight(int slot) { return 30 + 2 * slot; }
inline void fillDistinctSpriteSizes() {
  for (const PictureEntry& picture : kGamePictures) {
    const int slot = picture.slot;
    spriteTable[slot] = Sprite{0, handWidth(slot), handHeight(slot), false};
  }
}

// Loads the real pictures from the build's Images folder into their slots.
// Returns "" or why it could not: the suites that use it fail with that reason
// rather than go on with other sizes. (A picture that is there but cannot be
// decoded ends the test program through the fatal report.)
inline std::string loadRealSprites() {
  testsupport::ensureGlContext();
  for (const PictureEntry& picture : kGamePictures) {
    const std::string path = testsupport::buildPath(picture.path);
    if (!testsupport::fileIsThere(path)) return path + " is missing: the build makes it";
  }
  for (const PictureEntry& picture : kGamePictures) {
    loadTexture(spriteTable[picture.slot], testsupport::buildPath(picture.path),
                picture.blackIsTransparent);
    if (spriteTable[picture.slot].width == 0) return std::string(picture.path) + " loaded empty";
  }
  return "";
}

// No key down, mouse at the origin with no button, a 0.1 s frame at time 0.
inline void resetInputAndClock() {
  std::memset(keyHeld, 0, sizeof keyHeld);
  mouse = MouseState{};
  frameClock.dt = 0.1f;
  nowMs = 0;
}

// A running game at a level's settings, input and clock reset.
inline void startGame(float speed, int32_t shotSlots) {
  resetInputAndClock();
  formationSpeed = speed;
  playerShotSlots = shotSlots;
  newGame();
}

inline int livingAliens() {
  int count = 0;
  for (auto& column : alienAlive)
    for (int32_t alive : column) count += alive;
  return count;
}

inline int standingBricks() {
  int count = 0;
  for (auto& column : brickAlive)
    for (int32_t standing : column) count += standing;
  return count;
}

// Taken slots of a whole shot array (kShotCapacity entries).
inline int shotsInAir(const float* shotX) {
  int count = 0;
  for (int i = 0; i < kShotCapacity; ++i) count += (shotX[i] != kFreeShot) ? 1 : 0;
  return count;
}

inline void killAllAliens() {
  for (auto& column : alienAlive)
    for (int32_t& alive : column) alive = 0;
}

inline void freeAllShots() {
  for (int i = 0; i < kShotCapacity; ++i) playerShotX[i] = alienShotX[i] = kFreeShot;
}

}  // namespace gametest
