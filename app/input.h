// Keyboard and mouse state, taken once per frame.
//
// The keyboard is read as a whole 256-byte snapshot and turned into per-key
// counters (keyHeld): the number of consecutive frames a key has been down, or 1
// on a frame where a whole press and release fell since the last snapshot. So 1
// means "pressed this frame" and above 0 means "down". The mouse callbacks
// (app/glut_backend.h) only record the latest report; MouseState::update takes it
// over at frame start.
//
// Failures: none; without an X server the desktop size reads 0 by 0.
// Depends on: platform/keyboard.h, platform/screen.h, app/app.h and app/frame_clock.h.
#pragma once

#include <cstdint>

struct KeyboardState {
  unsigned char keys[256];      // current snapshot: bit 7 down, bit 0 toggle
  unsigned char prevKeys[256];  // previous frame's snapshot

  // keyHeld all 0, first snapshot taken into keys and prevKeys.
  void init();
  // New snapshot; keyHeld counters advanced as described above.
  void update();
};

extern KeyboardState keyboard;
extern int32_t keyHeld[256];

// True when some code from 0 to 254 has a counter above 0.
bool anyKeyHeld();
// Lowest code with counter 1, or 0; skipModifiers passes over 16-18 and 160-165.
int32_t firstKeyPressed(bool skipModifiers);

struct MouseState {
  int32_t x, y;          // this frame's position, window pixels, origin bottom-left
  int32_t prevX, prevY;  // previous frame's position; prevX is -1 until the first update
  int32_t leftHeld, rightHeld, middleHeld;  // consecutive frames down, 0 while up
  int32_t pendingX, pendingY;               // last reported position
  bool leftDown, rightDown, middleDown;     // button state as last reported
  int32_t wheel;                            // accumulated wheel movement

  // Takes the last reported position and buttons over into this frame's state.
  void update();
};

extern MouseState mouse;

// Static initialiser run before main: frame clock, keyboard, desktop size, mouse.
void initInput();
