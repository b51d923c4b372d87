// One game screen (the frame without its Escape test), the title screen and
// the head-up display.
#include "game/screens.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "app/input.h"
#include "game/field.h"
#include "game/game_state.h"
#include "game/shots.h"
#include "platform/virtual_keys.h"
#include "text/font.h"
#include "text/text_drawing.h"
#include "util/text_tools.h"

namespace {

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

// How the scene is laid on the viewport: the scene rectangle the projection in
// force shows and the viewport it fills. The float matrix holds 2 / extent
// rounded, so the bounds are recovered to 1/1024 of a unit: exactly as they were
// set (whole units in practice), which keeps a 1:1 mapping exact.
struct SceneOnViewport {
  double left, bottom, width, height;  // scene units
  double viewWidth, viewHeight;        // viewport pixels
  double viewX, viewY;                 // viewport corner in window pixels
};

double roundTo1024ths(double value) { return std::round(value * 1024) / 1024; }

SceneOnViewport sceneOnViewport() {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  SceneOnViewport scene{};
  scene.left = roundTo1024ths((-1.0 - projection[12]) / projection[0]);
  scene.width = roundTo1024ths((1.0 - projection[12]) / projection[0]) - scene.left;
  scene.bottom = roundTo1024ths((-1.0 - projection[13]) / projection[5]);
  scene.height = roundTo1024ths((1.0 - projection[13]) / projection[5]) - scene.bottom;
  scene.viewX = viewport[0];
  scene.viewY = viewport[1];
  scene.viewWidth = viewport[2];
  scene.viewHeight = viewport[3];
  return scene;
}

// Text in the scene's scale: printText places text in viewport pixels, so the
// start point is carried into them and the glyphs are stretched as the
// pictures are, through the modelview that printText applies around the start.
void printLabel(const SceneOnViewport& scene, float x, float y, const std::string& text) {
  double pixelsPerUnitX = scene.viewWidth / scene.width;
  double pixelsPerUnitY = scene.viewHeight / scene.height;
  float px = static_cast<float>((x - scene.left) * pixelsPerUnitX);
  float py = static_cast<float>((y - scene.bottom) * pixelsPerUnitY);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glScalef(static_cast<float>(pixelsPerUnitX), static_cast<float>(pixelsPerUnitY), 1);
  printText(fontTable[kTextFont], px, py, text, kTextScale);
  glPopMatrix();
}

// mouseOverButton under the given mapping of the scene.
bool pointerOver(const SceneOnViewport& scene, const Sprite& sprite, float bx, float by, float sx,
                 float sy) {
  float x =
      static_cast<float>(scene.left + (mouse.x - scene.viewX) * scene.width / scene.viewWidth);
  float y =
      static_cast<float>(scene.bottom + (mouse.y - scene.viewY) * scene.height / scene.viewHeight);
  float right = bx + sx * static_cast<float>(sprite.width);
  float top = by + sy * static_cast<float>(sprite.height);
  return (x - bx) * (x - right) <= 0 && (y - by) * (y - top) <= 0;
}

const Sprite& button() { return spriteTable[kButtonSprite]; }

void levelButton(const SceneOnViewport& scene, const Level& level) {
  glColor3f(1, 1, 1);
  if (pointerOver(scene, button(), kLevelButtonX, level.buttonY, kLevelButtonScale,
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
  printLabel(scene, kLevelLabelX, level.buttonY + kLevelLabelDy, level.label);
}

void drawPanel(float y) { drawSpriteFromCorner(button(), kPanelX, y, kPanelScaleX, kPanelScaleY); }

void drawLifeIcons() {
  for (int32_t i = 0; i < lives; ++i) {
    drawSpriteCentred(spriteTable[kShipSprite], kLifeIconX - kLifeIconStep * static_cast<float>(i),
                      kLifeIconY, kLifeIconScale, kLifeIconScale);
  }
}

// Tinted blue under the pointer; a click abandons the game.
void restartButton(const SceneOnViewport& scene) {
  if (pointerOver(scene, button(), kPanelX, kRestartPanelY, kPanelScaleX, kPanelScaleY)) {
    glColor3f(0, 0, 1);
    if (mouse.leftHeld == 1) gameRunning = false;
  }
  drawPanel(kRestartPanelY);
  printLabel(scene, kRestartTextX, kRestartPanelY + kPanelTextDy, "RESTART");
}

}  // namespace

bool mouseOverButton(const Sprite& sprite, float bx, float by, float sx, float sy) {
  return pointerOver(sceneOnViewport(), sprite, bx, by, sx, sy);
}

std::string scoreText() { return "SCORE : " + textTools.formatInt(score); }

std::string livesText() { return "VIES  : " + textTools.formatInt(lives); }

// The screens read how the scene lies on the viewport once: nothing they draw
// changes the viewport or the projection.
void titleScreen() {
  const SceneOnViewport scene = sceneOnViewport();
  for (const Level& level : kLevels) levelButton(scene, level);
  glColor3f(1, 1, 1);
}

void drawHud() {
  drawSpriteCentred(spriteTable[kTitleSprite], 0.5f * static_cast<float>(app.width),
                    static_cast<float>(app.height) - kTitleDropFromTop, kTitleScale, kTitleScale);
  const SceneOnViewport scene = sceneOnViewport();
  drawPanel(kScorePanelY);
  printLabel(scene, kPanelTextX, kScorePanelY + kPanelTextDy, scoreText());
  drawPanel(kLivesPanelY);
  printLabel(scene, kPanelTextX, kLivesPanelY + kPanelTextDy, livesText());
  drawLifeIcons();
  if (gameRunning) restartButton(scene);
  glColor3f(1, 1, 1);
}

namespace {

// The playing-field picture is opaque and drawn over the window background in
// every playing frame, hiding what lies under it: only the rest is drawn, with
// one unit of overlap under the field's edges so that no pixel at an edge is
// missed. On the title screen, or under a field picture that is blended, the
// whole picture is drawn.
void drawWindowBackgroundAroundField() {
  const Sprite& background = spriteTable[kWindowBackgroundSprite];
  const SceneArea field = fieldPictureArea();
  const float kOverlap = 1;
  const float left = field.left + kOverlap;
  const float right = field.right - kOverlap;
  const float bottom = field.bottom + kOverlap;
  const float top = field.top - kOverlap;
  if (left >= right || bottom >= top) {
    drawSpriteFromCorner(background, 0, 0, 1, 1);
    return;
  }
  const float width = static_cast<float>(background.width);
  const float height = static_cast<float>(background.height);
  drawSpritePart(background, 0, top, width, height);      // above the field
  drawSpritePart(background, right, bottom, width, top);  // right of it
  drawSpritePart(background, 0, bottom, left, top);       // left of it
  drawSpritePart(background, 0, 0, width, bottom);        // below it
}

}  // namespace

void drawWindowBackground() {
  const Sprite& background = spriteTable[kWindowBackgroundSprite];
  const bool fieldHidesIt = gameRunning && !spriteTable[kFieldBackgroundSprite].blend;
  if (fieldHidesIt && !background.blend) {
    drawWindowBackgroundAroundField();
  } else {
    drawSpriteFromCorner(background, 0, 0, 1, 1);
  }
}

void drawGameScreen() {
  drawWindowBackground();
  if (gameRunning) {
    updateField();
    updateShots();
  } else {
    titleScreen();
  }
  drawHud();
}

void gameFrame() {
  drawGameScreen();
  if (keyHeld[VK_ESCAPE] == 1) std::exit(0);
}
