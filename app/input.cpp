/*
 * Turns raw key snapshots and the last reported mouse state into per-frame values. Each update
 * compares with what the previous one kept, so it should run once per frame, before the counters
 * are read.
 */
#include "app/input.h"

#include <cstdlib>

#include "app/app.h"
#include "app/frame_clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

KeyboardState keyboard;
int32_t keyHeld[256];
MouseState mouse;

void KeyboardState::init() {
  for (int k = 0; k < 256; ++k) keyHeld[k] = 0;
  GetKeyboardState(keys);
  for (int k = 0; k < 256; ++k) prevKeys[k] = keys[k];
}

void KeyboardState::update() {
  GetKeyboardState(keys);
  for (int k = 0; k < 256; ++k) {
    if (keys[k] & 0x80) {
      keyHeld[k] += 1;
    } else {
      // Only a key that was up before can count as tapped: a previous 0 with toggle 1 differs by 1
      // and gives 1, while a previous 0x81 reads as -127 and gives 0 on release.
      int p = static_cast<signed char>(prevKeys[k]);
      int t = keys[k] & 0x01;
      keyHeld[k] = (std::abs(p - t) == 1) ? 1 : 0;
    }
    prevKeys[k] = keys[k];
  }
}

bool anyKeyHeld() {
  for (int k = 0; k < 255; ++k) {
    if (keyHeld[k] > 0) return true;
  }
  return false;
}

namespace {
bool isModifier(int code) { return (code >= 16 && code <= 18) || (code >= 160 && code <= 165); }
}  // namespace

int32_t firstKeyPressed(bool skipModifiers) {
  for (int k = 0; k < 256; ++k) {
    if (skipModifiers && isModifier(k)) continue;
    if (keyHeld[k] == 1) return k;
  }
  return 0;
}

void MouseState::update() {
  if (prevX != -1) {
    prevX = x;
    prevY = y;
  }
  if (pendingX == -1) {
    pendingX = x;
    pendingY = y;
  }
  x = pendingX;
  y = pendingY;
  if (prevX == -1) {
    prevX = x;
    prevY = y;
  }
  leftHeld = leftDown ? leftHeld + 1 : 0;
  rightHeld = rightDown ? rightHeld + 1 : 0;
  middleHeld = middleDown ? middleHeld + 1 : 0;
}

void initInput() {
  frameClock.init();
  keyboard.init();
  screenWidth = GetSystemMetrics(SM_CXSCREEN);
  screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Here -1 means no report and no previous position yet; the update below replaces both with the
  // current position, so the first frame shows no jump.
  mouse.pendingX = -1;
  mouse.prevX = -1;
  mouse.leftDown = mouse.rightDown = mouse.middleDown = false;
  mouse.wheel = 0;
  mouse.update();
}
