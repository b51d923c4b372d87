// text [FRAMES]: text in two TrueType fonts, written in UTF-8 here and turned
// into the Windows-1252 bytes the fonts draw, laid out by the fonts' own line
// height and underlined along its ink; Escape quits.
#include <GL/gl.h>

#include <cstdlib>

#include "zentrova_toolkit.h"

int framesLeft = -1;
const std::string kTitle = utf8ToWindows1252("Déjà vu : ça coûte 5 € !");
const std::string kBody = utf8ToWindows1252("Deux polices, une ligne chacune.");
// The title's ink, measured once its font is loaded: measuring renders each glyph.
InkExtent titleInk;

// Text is placed in viewport pixels: baseline start (x, y), y up.
void underline(float x, float y, const InkExtent& ink) {
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  glVertex2f(x + ink.left, y - 6);
  glVertex2f(x + ink.right, y - 6);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

void frame() {
  float y = 480 - fontAscent(fontTable[0]) - 20.0f;
  glColor3f(1, 1, 0.6f);
  printText(fontTable[0], 20, y, kTitle, 1);
  underline(20, y, titleInk);
  y -= fontLineHeight(fontTable[0]);
  glColor3f(0.7f, 0.9f, 1);
  printText(fontTable[1], 20, y, kBody, 1);
  y -= fontLineHeight(fontTable[1]);
  printTextCentred(fontTable[1], 320, y, utf8ToWindows1252("— centrée —"), 1);
  glColor3f(1, 1, 1);
  if (keyHeld[VK_ESCAPE] == 1 || --framesLeft == 0) std::exit(0);
}

int main(int argc, char** argv) {
  if (argc > 1) framesLeft = std::atoi(argv[1]);
  app.createWindow(640, 480, "Text");
  loadFontOrFail(fontTable[0], "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 30);
  loadFontOrFail(fontTable[1], "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 20);
  titleInk = measureInk(fontTable[0], kTitle, 1);
  app.run(frame);
}
