// piano_demo: the tunnel effect behind a three-dimensional piano keyboard that
// is played from the computer keyboard (the bottom letter row with Shift and
// the key left of it, and the row above with the digits; see noteForKey).
// Space shrinks the tunnel away over two seconds and brings it back; Escape or
// closing the window ends the program.
//
// The key and tunnel textures are painted here, so the demo needs no picture
// files; the caption uses DejaVu Sans from fonts-dejavu-core. A fatal end is
// printed on stderr with exit status 1 (tools/tool_failure.h). Dependencies: the
// toolkit (window and frame loop, keyboard, fonts, tunnel and piano).
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "platform/virtual_keys.h"
#include "scene3d/piano.h"
#include "scene3d/tunnel.h"
#include "text/font.h"
#include "text/text_drawing.h"

namespace {

const char kCaptionFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const float kShrinkMs = 2000;

Piano piano;
GLuint tunnelTexture = 0;
float tunnelShrinkStart = kTunnelNoStart;  // the whole tunnel until Space is pressed

using Painter = void (*)(int x, int y, unsigned char rgb[3]);

// A size x size RGB texture, repeated and linearly filtered, coloured by paint.
GLuint paintedTexture(int size, Painter paint) {
  std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) paint(x, y, &rgb[(static_cast<size_t>(y) * size + x) * 3]);
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return name;
}

// Blue and violet tiles with bright seams, for the tunnel wall.
void paintTunnel(int x, int y, unsigned char rgb[3]) {
  bool seam = x % 16 == 0 || y % 16 == 0;
  bool odd = ((x / 16) + (y / 16)) % 2 == 1;
  rgb[0] = static_cast<unsigned char>(seam ? 200 : (odd ? 90 : 30));
  rgb[1] = static_cast<unsigned char>(seam ? 220 : 40);
  rgb[2] = static_cast<unsigned char>(seam ? 255 : (odd ? 160 : 120));
}

bool nearEdge(int x, int y) { return x < 3 || y < 3 || x > 60 || y > 60; }

void paintWideKey(int x, int y, unsigned char rgb[3]) {
  unsigned char ivory = nearEdge(x, y) ? 120 : static_cast<unsigned char>(235 - y / 8);
  rgb[0] = ivory;
  rgb[1] = ivory;
  rgb[2] = static_cast<unsigned char>(ivory - 15);
}

void paintNarrowKey(int x, int y, unsigned char rgb[3]) {
  unsigned char ebony = nearEdge(x, y) ? 110 : 25;
  rgb[0] = ebony;
  rgb[1] = ebony;
  rgb[2] = static_cast<unsigned char>(ebony + 10);
}

// Space starts the shrinking; once the effect is over the whole tunnel comes back.
void drawTunnelLayer() {
  if (keyHeld[VK_SPACE] == 1 && tunnelShrinkStart == kTunnelNoStart) tunnelShrinkStart = nowMs;
  bool over = drawTunnel(static_cast<int>(tunnelTexture), true, 0, true, nowMs, tunnelShrinkStart,
                         kShrinkMs, true);
  if (over) tunnelShrinkStart = kTunnelNoStart;
}

void drawPianoLayer() {
  pressPianoKeysFromKeyboard(piano);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, static_cast<double>(app.width) / app.height, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(1, 1, 1);
  piano.draw();
  glDisable(GL_DEPTH_TEST);
}

// The scene's own pixel projection again, for the caption.
void drawCaption() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, app.width, 0, app.height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 0.6f);
  printText(fontTable[0], 20, 40, "Q W S X C F V G B H N ... / A 2 Z 3 E R 5 ... : notes", 0.5f);
  printText(fontTable[0], 20, 12, "Espace : tunnel    Echap : fin", 0.5f);
  glColor3f(1, 1, 1);
}

}  // namespace

void pianoFrame() {
  drawTunnelLayer();
  drawPianoLayer();
  drawCaption();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}

int main() {
  app.createWindow(1024, 768, "Piano");
  tunnelTexture = paintedTexture(64, paintTunnel);
  GLuint wide = paintedTexture(64, paintWideKey);
  GLuint narrow = paintedTexture(64, paintNarrowKey);
  // 36 keys: 21 wide ones, 0.42 x 1.05 apart, about 9.3 units across, centred in view.
  piano.init(0.42f, 0.3f, 2.4f, static_cast<int>(narrow), static_cast<int>(wide), 36);
  piano.x = -4.63f;
  piano.y = -3;
  piano.z = -9;
  piano.tiltX = 30;
  piano.tiltY = 0;
  piano.tiltZ = 0;
  loadFontOrFail(fontTable[0], kCaptionFont, 40);
  app.run(pianoFrame);
}
