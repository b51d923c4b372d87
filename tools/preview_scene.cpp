// preview_scene [title|play] [frame]: shows the game's pictures in a still
// scene laid out exactly as the game draws them, for judging the art by
// screenshot. "title" shows the level buttons (the middle one under a cyan
// tint) and the display panels with a full score; "play" shows the whole
// formation with the alien picture given by frame (0 or 1), shields with a few
// bricks gone, shots in flight, the cannon, three life icons and a blue-tinted
// RESTART button.
//
// Runs from a folder holding Images/ (like the game); Escape or closing the
// window ends it. A missing picture or font is printed on stderr with exit
// status 1 (tools/tool_failure.h). Dependencies: the toolkit (window, picture
// loader, fonts, text drawing, keyboard).
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "app/input.h"
#include "app/startup_assets.h"
#include "gfx/sprite.h"
#include "platform/keyboard.h"
#include "text/font.h"
#include "text/text_drawing.h"
#include "util/fatal_error.h"

namespace {

bool showPlay = false;
int alienFrame = 0;

void label(float x, float y, const std::string& text) { printText(fontTable[2], x, y, text, 0.6f); }

void drawPanel(float x, float y, float scaleX, const std::string& text, float textX) {
  drawSpriteFromCorner(spriteTable[12], x, y, scaleX, 0.5f);
  label(textX, y + 30, text);
}

void drawTitleScreen() {
  const char* labels[3] = {"Niveau FACILE", "Niveau NORMAL", "Niveau EXPERT"};
  const float buttonY[3] = {500, 350, 200};
  for (int i = 0; i < 3; ++i) {
    if (i == 1) {
      glColor3f(0, 1, 1);
    } else {
      glColor3f(1, 1, 1);
    }
    drawPanel(100, buttonY[i], 0.5f, labels[i], 140);
  }
  glColor3f(1, 1, 1);
}

void drawPlayField() {
  drawSpriteFromCorner(spriteTable[13], -20, -20, 0.63f, 0.63f);
  const int rowSprite[7] = {0, 0, 2, 4, 20, 20, 22};
  for (int c = 0; c < 12; ++c) {
    for (int r = 0; r < 7; ++r) {
      if ((c == 3 && r > 4) || (c == 8 && r == 6)) continue;  // a few already shot down
      drawSpriteCentred(spriteTable[rowSprite[r] + alienFrame], 40.0f + 43 * c, 595.0f - 43 * r,
                        0.7f, 0.7f);
    }
  }
  drawSpriteCentred(spriteTable[6], 300, 38, 0.5f, 0.5f);
  for (int k = 0; k < 24; ++k) {
    for (int l = 0; l < 5; ++l) {
      if ((k == 2 && l < 2) || (k == 15 && l == 0) || (k == 16 && l < 3)) continue;
      drawSpriteCentred(spriteTable[14], 70.0f + 150 * (k / 6) + 15 * (k % 6), 200.0f - 15 * l,
                        0.7f, 0.7f);
    }
  }
  drawSpriteCentred(spriteTable[8], 300, 150, 0.2f, 0.2f);
  drawSpriteCentred(spriteTable[8], 300, 260, 0.2f, 0.2f);
  const float alienShots[6][2] = {{103, 300}, {232, 240}, {405, 120},
                                  {480, 280}, {560, 90},  {318, 70}};
  for (const auto& shot : alienShots) {
    drawSpriteCentred(spriteTable[7], shot[0], shot[1], 0.1f, 0.1f);
  }
}

void drawHud() {
  drawSpriteCentred(spriteTable[11], 512, 718, 0.8f, 0.8f);
  drawPanel(670, 550, 0.4f, "SCORE : 3360", 690);
  drawPanel(670, 400, 0.4f, "VIES  : 3", 690);
  for (int i = 0; i < 3; ++i) drawSpriteCentred(spriteTable[6], 900.0f - 50 * i, 370, 0.7f, 0.7f);
  if (showPlay) {
    glColor3f(0, 0, 1);
    drawPanel(670, 150, 0.4f, "RESTART", 710);
    glColor3f(1, 1, 1);
  }
}

}  // namespace

void gameFrame() {
  drawSpriteFromCorner(spriteTable[10], 0, 0, 1, 1);
  if (showPlay) {
    drawPlayField();
  } else {
    drawTitleScreen();
  }
  drawHud();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}

int main(int argc, char** argv) {
  showPlay = argc > 1 && std::strcmp(argv[1], "play") == 0;
  alienFrame = argc > 2 && std::strcmp(argv[2], "1") == 0 ? 1 : 0;

  app.createWindow(1024, 768, "03-Zentrova preview");
  loadGamePictures();
  try {
    createFont(fontTable[2], gameFonts[2], gameFontSize);
  } catch (const std::runtime_error& error) {
    fatalError(error.what());
  }
  app.run(gameFrame);
}
