// gameFrame, the title screen and the head-up display.
#include "game/screens.h"

#include <GL/gl.h>

#include <cstdlib>

#include "app/app.h"
#include "app/input.h"
#include "game/field.h"
#include "game/game_state.h"
#include "game/shots.h"
#include "platform/keyboard.h"
#include "text/font.h"
#include "text/text_drawing.h"
#include "util/text_tools.h"

namespace {

const int kTextFont = 2;
const float kTextScale = 0.6f;

const float kLevelButtonX = 100;
const float kLevelButtonScale = 0.5f;
const float kLevelLabelX = 140;
const float kLevelLabelDy = 30;

const float kTitleScale = 0.8f;
const float kTitleDropFromTop = 50;
const float kPanelX = 670;
const float kPanelScaleX = 0.4f;
const float kPanelScaleY = 0.5f;
const float kScorePanelY = 550;
const float kLivesPanelY = 400;
const float kRestartPanelY = 150;
const float kPanelTextX = 690;
const float kPanelTextDy = 30;
const float kRestartTextX = 710;
const float kLifeIconX = 900;
const float kLifeIconStep = 50;
const float kLifeIconY = 370;
const float kLifeIconScale = 0.7f;

void printLabel(float x, float y, const std::string& text) {
  printText(fontTable[kTextFont], x, y, text, kTextScale);
}

const Sprite& button() { return spriteTable[kButtonSprite]; }

void levelButton(const Level& level) {
  glColor3f(1, 1, 1);
  if (mouseOverButton(button(), kLevelButtonX, level.buttonY, kLevelButtonScale,
                      kLevelButtonScale)) {
    glColor3f(0, 1, 1);
    if (mouse.leftHeld == 1) {
      formationSpeed = level.formationSpeed;
      playerShotSlots = level.playerShotSlots;
      newGame();
    }
  }
  drawSpriteFromCorner(button(), kLevelButtonX, level.buttonY, kLevelButtonScale,
                       kLevelButtonScale);
  printLabel(kLevelLabelX, level.buttonY + kLevelLabelDy, level.label);
}

void drawPanel(float y) { drawSpriteFromCorner(button(), kPanelX, y, kPanelScaleX, kPanelScaleY); }

void drawLifeIcons() {
  for (int32_t i = 0; i < lives; ++i) {
    drawSpriteCentred(spriteTable[kShipSprite], kLifeIconX - kLifeIconStep * static_cast<float>(i),
                      kLifeIconY, kLifeIconScale, kLifeIconScale);
  }
}

// Tinted blue under the pointer; a click abandons the game.
void restartButton() {
  if (mouseOverButton(button(), kPanelX, kRestartPanelY, kPanelScaleX, kPanelScaleY)) {
    glColor3f(0, 0, 1);
    if (mouse.leftHeld == 1) gameRunning = false;
  }
  drawPanel(kRestartPanelY);
  printLabel(kRestartTextX, kRestartPanelY + kPanelTextDy, "RESTART");
}

}  // namespace

bool mouseOverButton(const Sprite& s, float bx, float by, float sx, float sy) {
  float x = static_cast<float>(mouse.x);
  float y = static_cast<float>(mouse.y);
  float right = bx + sx * static_cast<float>(s.width);
  float top = by + sy * static_cast<float>(s.height);
  return (x - bx) * (x - right) <= 0 && (y - by) * (y - top) <= 0;
}

std::string scoreText() { return "SCORE : " + textTools.formatInt(score); }

std::string livesText() { return "VIES  : " + textTools.formatInt(lives); }

void titleScreen() {
  for (const Level& level : levels) levelButton(level);
  glColor3f(1, 1, 1);
}

void drawHud() {
  drawSpriteCentred(spriteTable[kTitleSprite], 0.5f * static_cast<float>(app.width),
                    static_cast<float>(app.height) - kTitleDropFromTop, kTitleScale, kTitleScale);
  drawPanel(kScorePanelY);
  printLabel(kPanelTextX, kScorePanelY + kPanelTextDy, scoreText());
  drawPanel(kLivesPanelY);
  printLabel(kPanelTextX, kLivesPanelY + kPanelTextDy, livesText());
  drawLifeIcons();
  if (gameRunning) restartButton();
  glColor3f(1, 1, 1);
}

void gameFrame() {
  drawSpriteFromCorner(spriteTable[kWindowBackgroundSprite], 0, 0, 1, 1);
  if (gameRunning) {
    updateField();
    updateShots();
  } else {
    titleScreen();
  }
  drawHud();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}
