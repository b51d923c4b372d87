// Three-dimensional piano keyboard and the keyboard table that plays it.
//
// Keys are boxes (scene3d/shapes.h drawBox) laid out from the keyboard's
// position; a key sinks while its press value is above 0 and rises by 10 (a
// tenth of a full press) on every draw. Key 1, 13, 25, ... are wide and move
// the pen; the keys between them are narrow and share the pen of the wide key
// before them. noteForKey turns a virtual-key code into a note number 0 ... 34
// over two rows of a desktop keyboard. Needs a current GL context to draw.
// Depends on OpenGL, scene3d/shapes.h and app/input.h (keyHeld).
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
  // Draws keys 1 ... keyCount - 1 and lets every pressed key rise by 10.
  void draw();
};

// Note number 0 ... 34 of a virtual-key code, or -1 when the key plays no note.
int noteForKey(uint16_t code);

// Presses (press 100) the key of note + 1 for every code pressed this frame (keyHeld
// exactly 1) that plays a note, as long as that key is drawn (below keyCount).
void pressPianoKeysFromKeyboard(Piano& piano);
