// Three-dimensional piano keyboard and the keyboard table that plays it.
//
// Keys are boxes (scene3d/shapes.h drawBox) laid out from the keyboard's
// position as on a piano: of every twelve keys from key 1, seven are wide and
// stand side by side, and five are narrow (the 3rd, 5th, 8th, 10th and 12th),
// raised and set back between their wide neighbours. A key sinks while its
// press value is above 0 and rises by time, measured with the frame clock:
// a full press (100) is back after 1/6 s whatever the frame rate. noteForKey
// turns a virtual-key code into a note number 0 ... 34 over two rows of a
// desktop keyboard; note n plays key n + 1, so narrow keys lie under the upper
// row. Needs a current GL context to draw.
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL, scene3d/shapes.h, app/frame_clock.h (nowMs, prevFrameMs) and
// app/input.h (keyHeld).
#pragma once

#include <cstdint>

struct Piano {
  int16_t press[256];  // per key, how far it is pressed, in hundredths of the key height
  int32_t keyCount;    // keys 1 ... keyCount - 1 are drawn
  float x, y, z;       // position of the keyboard
  float keyWidth, keyHeight, keyDepth;  // size of a wide key
  float tiltX, tiltY, tiltZ;            // degrees; tiltZ turns about the keyboard's middle
  int32_t narrowKeyTexture;
  int32_t wideKeyTexture;

  // Stores the key sizes, the two textures and keyCount, and sets every press entry to 0.
  void init(float keyWidth, float keyHeight, float keyDepth, int narrowKeyTexture,
            int wideKeyTexture, int keyCount);
  // Draws keys 1 ... keyCount - 1 and lets every pressed key rise towards 0 by the time of
  // the last frame (frameClock.prevFrameMs to nowMs). Call it once per frame.
  void draw();
};

// Hundredths of a key height that a pressed key rises between two frame times (whole ms):
// 3/5 per millisecond, counted so that the steps of consecutive frames add up exactly.
int pianoRiseBetween(float fromMs, float toMs);

// Note number 0 ... 34 of a virtual-key code, or -1 when the key plays no note.
int noteForKey(uint16_t code);

// Presses (press 100) the key of note + 1 for every code pressed this frame (keyHeld
// exactly 1) that plays a note, as long as that key is drawn (below keyCount).
void pressPianoKeysFromKeyboard(Piano& piano);
