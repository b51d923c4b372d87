// Piano keyboard drawing, its key table and the keyboard hook-up.
//
// Limits: at most 255 keys (press has 256 entries, key 0 is never drawn).
// Depends on OpenGL, scene3d/shapes.h, app/frame_clock.h and app/input.h.
#include "scene3d/piano.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/frame_clock.h"
#include "app/input.h"
#include "scene3d/shapes.h"

namespace {

// Codes of notes 0 ... 19 (Shift, the ISO extra key and the bottom letter row).
const uint16_t kLowerRowKeys[20] = {16, 226, 81, 87,  83, 88,  67, 70,  86,  71,
                                    66, 72,  78, 188, 75, 190, 76, 191, 223, 192};
// Codes of notes 13 ... 34 (the home row and the digits above it).
const uint16_t kUpperRowKeys[22] = {65, 50, 90, 51, 69, 82, 53,  84,  54,  89, 55,
                                    85, 73, 57, 79, 48, 80, 221, 187, 186, 8,  13};
const int kUpperRowFirstNote = 13;

// Position of code in table, or -1.
int positionIn(const uint16_t* table, int length, uint16_t code) {
  for (int i = 0; i < length; ++i) {
    if (table[i] == code) return i;
  }
  return -1;
}

// Key 1 is the first of twelve whose narrow keys are the 3rd, 5th, 8th, 10th and 12th, as
// noteForKey puts its notes on the upper row: two wide keys side by side at 1-2 and 6-7.
bool isWideKey(int key) {
  switch ((key - 1) % 12) {
    case 2:
    case 4:
    case 7:
    case 9:
    case 11: return false;
    default: return true;
  }
}

// Rise per millisecond: 3/5 of a hundredth of the key height, so that a full press (100)
// is back after 1/6 s at any frame rate.
const double kRiseHundredths = 3;
const double kRisePerMs = 5;

// Hundredths risen by ms whole milliseconds since the clock started, rounded down.
// Differences of two readings add up over any split of the time, so no fraction of a step
// is lost between frames however short they are.
double risenBy(float ms) { return std::floor(std::floor(ms) * kRiseHundredths / kRisePerMs); }

// Turns about the z axis through (o, 0, q), then about y and x.
void applyTilts(const Piano& piano) {
  float o = piano.keyWidth * 1.05f * static_cast<float>(piano.keyCount) / 3.5f;
  float q = -piano.keyDepth / 2;
  glTranslatef(o, 0, q);
  glRotatef(piano.tiltZ, 0, 0, -q);
  glTranslatef(-o, 0, -q);
  glRotatef(piano.tiltY, 0, 1, 0);
  glRotatef(piano.tiltX, 1, 0, 0);
}

// A wide key at the pen, sunk by pressed key heights.
void drawWideKey(const Piano& piano, float pen, float pressed) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(piano.wideKeyTexture));
  drawBox(pen, -pressed * piano.keyHeight, 0, piano.keyWidth, piano.keyHeight, -piano.keyDepth, -1);
}

// A narrow key raised between the wide key before the pen and the one at it, half as deep.
void drawNarrowKey(const Piano& piano, float pen, float pressed) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(piano.narrowKeyTexture));
  drawBox(pen - piano.keyWidth / 2, pressed * (piano.keyHeight / -1.9f) + piano.keyHeight / 1.2f,
          -piano.keyDepth / 2, 0.7f * piano.keyWidth, 0.8f * piano.keyHeight, -piano.keyDepth / 2,
          -1);
}

// Moves a press entry towards 0 by steps, never past it.
int16_t rise(int16_t press, int steps) {
  if (press > 0) return static_cast<int16_t>(press > steps ? press - steps : 0);
  if (press < 0) return static_cast<int16_t>(-press > steps ? press + steps : 0);
  return 0;
}

}  // namespace

int pianoRiseBetween(float fromMs, float toMs) {
  if (!std::isfinite(fromMs) || !std::isfinite(toMs) || !(toMs > fromMs)) return 0;
  double steps = risenBy(toMs) - risenBy(fromMs);
  return steps > 32767 ? 32767 : static_cast<int>(steps);
}

void Piano::init(float width, float height, float depth, int narrowTexture, int wideTexture,
                 int count) {
  keyWidth = width;
  keyHeight = height;
  keyDepth = depth;
  narrowKeyTexture = narrowTexture;
  wideKeyTexture = wideTexture;
  keyCount = count;
  std::memset(press, 0, sizeof press);
}

void Piano::draw() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(x, y, z);
  applyTilts(*this);
  float pen = 0;
  int steps = pianoRiseBetween(frameClock.prevFrameMs, nowMs);
  // press has 256 entries: a larger keyCount draws only the keys it can hold.
  int lastKey = keyCount - 1 < 255 ? keyCount - 1 : 255;
  for (int i = 1; i <= lastKey; ++i) {
    float pressed = static_cast<float>(press[i]) / 100;
    if (isWideKey(i)) {
      drawWideKey(*this, pen, pressed);
      pen += keyWidth * 1.05f;
    } else {
      drawNarrowKey(*this, pen, pressed);
    }
    press[i] = rise(press[i], steps);
  }
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

int noteForKey(uint16_t code) {
  int lower = positionIn(kLowerRowKeys, 20, code);
  if (lower >= 0) return lower;
  int upper = positionIn(kUpperRowKeys, 22, code);
  if (upper >= 0) return upper + kUpperRowFirstNote;
  return -1;
}

void pressPianoKeysFromKeyboard(Piano& piano) {
  for (int code = 0; code < 256; ++code) {
    if (keyHeld[code] != 1) continue;
    int note = noteForKey(static_cast<uint16_t>(code));
    if (note >= 0 && note + 1 < piano.keyCount) piano.press[note + 1] = 100;
  }
}
