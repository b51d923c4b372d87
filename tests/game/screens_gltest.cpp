// The screens: level buttons and RESTART driven through the mouse state
// (hover, press on the frame the button goes down, held counter), their tints
// read back through GL feedback mode, the head-up display's panels, texts and
// life icons, and which screen gameFrame shows. Uses the real pictures and the
// real font from the build's Images folder; without them every test fails,
// saying which file is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/screens.h"
#include "tests/game/drawn_quads.h"
#include "tests/game/game_fixtures.h"
#include "text/font.h"

using namespace gametest;
using testsupport::buildPath;

namespace {

// Why the real pictures or font could not be loaded; "" when they were.
std::string& assetsProblem() {
  static std::string problem;
  return problem;
}

class Screens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    useSceneProjection();
    assetsProblem() = loadRealSprites();
    const std::string fontPath = buildPath(kGameFonts[kTextFont]);
    if (!assetsProblem().empty()) return;
    if (!testsupport::fileIsThere(fontPath)) {
      assetsProblem() = fontPath + " is missing: the build copies it";
      return;
    }
    createFont(fontTable[kTextFont], fontPath, kGameFontSize);
    if (fontTable[kTextFont].advance[static_cast<unsigned char>('S')] <= 0) {
      assetsProblem() = fontPath + " has no glyph for S";
    }
  }
  void SetUp() override {
    ASSERT_EQ(assetsProblem(), "") << "the screens are checked with the game's pictures and font";
    useRoomyProjection();
    resetInputAndClock();
    gameRunning = false;
    score = 0;
    lives = 0;
    formationSpeed = 0;
    playerShotSlots = 0;
  }
  float buttonWidth() const { return static_cast<float>(spriteTable[kButtonSprite].width); }
  float buttonHeight() const { return static_cast<float>(spriteTable[kButtonSprite].height); }
  void pointAt(float x, float y, int leftHeld) {
    mouse.x = static_cast<int32_t>(x);
    mouse.y = static_cast<int32_t>(y);
    mouse.leftHeld = leftHeld;
  }
};

// Quads drawn at exactly this place and size (button pictures).
std::vector<DrawnQuad> quadsAt(const std::vector<DrawnQuad>& quads, float left, float bottom,
                               float width, float height) {
  std::vector<DrawnQuad> found;
  for (const DrawnQuad& q : quads) {
    if (std::fabs(q.left - left) < 0.01f && std::fabs(q.bottom - bottom) < 0.01f &&
        std::fabs(q.width() - width) < 0.01f && std::fabs(q.height() - height) < 0.01f) {
      found.push_back(q);
    }
  }
  return found;
}

void expectColour(const DrawnQuad& q, float r, float g, float b) {
  EXPECT_EQ(q.red, r);
  EXPECT_EQ(q.green, g);
  EXPECT_EQ(q.blue, b);
}

void expectColourIsWhite() {
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1);
  EXPECT_EQ(colour[1], 1);
  EXPECT_EQ(colour[2], 1);
}

}  // namespace

TEST_F(Screens, HudTextsAreByteExact) {
  EXPECT_EQ(scoreText(), "SCORE : 0");
  EXPECT_EQ(livesText(), "VIES  : 0");
  score = 1230;
  lives = -1;
  EXPECT_EQ(scoreText(), "SCORE : 1230");
  EXPECT_EQ(livesText(), "VIES  : -1");
}

TEST_F(Screens, ButtonHoverCoversThePictureEdgesIncluded) {
  const Sprite& button = spriteTable[kButtonSprite];
  float right = 100 + 0.5f * buttonWidth();
  float top = 350 + 0.5f * buttonHeight();
  struct Case {
    float x, y;
    bool over;
  };
  const Case cases[] = {{100, 350, true},      {right, top, true}, {200, 360, true},
                        {99, 360, false},      {200, 349, false},  {right + 1, 360, false},
                        {200, top + 1, false}, {right, 350, true}, {100, top, true}};
  for (const Case& c : cases) {
    pointAt(c.x, c.y, 0);
    EXPECT_EQ(mouseOverButton(button, 100, 350, 0.5f, 0.5f), c.over) << c.x << "," << c.y;
  }
}

TEST_F(Screens, ClickingALevelButtonStartsThatLevel) {
  struct Case {
    float buttonY, speed;
    int32_t slots;
  };
  const Case cases[] = {{500, 10, 50}, {350, 20, 3}, {200, 50, 2}};
  for (const Case& c : cases) {
    SetUp();
    score = 77;
    pointAt(100 + 0.25f * buttonWidth(), c.buttonY + 0.25f * buttonHeight(), 1);
    titleScreen();
    EXPECT_TRUE(gameRunning) << "button at " << c.buttonY;
    EXPECT_EQ(formationSpeed, c.speed);
    EXPECT_EQ(playerShotSlots, c.slots);
    EXPECT_EQ(score, 0);  // newGame ran
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(livingAliens(), 84);
  }
}

TEST_F(Screens, LevelStartsOnThePressOnlyAndOnlyUnderThePointer) {
  float x = 100 + 0.25f * buttonWidth();
  float y = 350 + 0.25f * buttonHeight();
  pointAt(x, y, 0);  // hovering
  titleScreen();
  EXPECT_FALSE(gameRunning);
  pointAt(x, y, 2);  // held since the previous frame, dragged onto the button
  titleScreen();
  EXPECT_FALSE(gameRunning);
  pointAt(x, 340, 1);  // pressed between two buttons
  titleScreen();
  EXPECT_FALSE(gameRunning);
  pointAt(x, y, 1);
  titleScreen();
  EXPECT_TRUE(gameRunning);
}

TEST_F(Screens, HoveredLevelButtonAndItsLabelAreTintedCyan) {
  pointAt(110, 210, 0);  // over "Niveau EXPERT"
  std::vector<DrawnQuad> quads = recordQuads(titleScreen);
  float w = 0.5f * buttonWidth();
  float h = 0.5f * buttonHeight();
  std::vector<DrawnQuad> easy = quadsAt(quads, 100, 500, w, h);
  std::vector<DrawnQuad> expert = quadsAt(quads, 100, 200, w, h);
  ASSERT_EQ(easy.size(), 1u);
  ASSERT_EQ(expert.size(), 1u);
  expectColour(easy[0], 1, 1, 1);
  expectColour(expert[0], 0, 1, 1);
  // The label is drawn after its button, in the same colour.
  size_t expertIndex = 0;
  while (quads[expertIndex].bottom != expert[0].bottom) ++expertIndex;
  ASSERT_EQ(quads.size(), expertIndex + 1 + std::string("Niveau EXPERT").size());
  for (size_t i = expertIndex + 1; i < quads.size(); ++i) expectColour(quads[i], 0, 1, 1);
  expectColour(quads[1], 1, 1, 1);  // first glyph of "Niveau FACILE"
  expectColourIsWhite();
}

TEST_F(Screens, HudShowsTitlePanelsAndOneShipPerLife) {
  lives = 3;
  std::vector<DrawnQuad> quads = recordQuads(drawHud);
  const Sprite& title = spriteTable[kTitleSprite];
  const Sprite& ship = spriteTable[kShipSprite];
  ASSERT_FALSE(quads.empty());
  EXPECT_NEAR(quads[0].centreX(), 512, 1e-3);
  EXPECT_NEAR(quads[0].centreY(), 718, 1e-3);
  EXPECT_NEAR(quads[0].width(), 0.8f * title.width, 1e-3);

  float w = 0.4f * buttonWidth();
  float h = 0.5f * buttonHeight();
  EXPECT_EQ(quadsAt(quads, 670, 550, w, h).size(), 1u);
  EXPECT_EQ(quadsAt(quads, 670, 400, w, h).size(), 1u);
  EXPECT_EQ(quadsAt(quads, 670, 150, w, h).size(), 0u);  // no RESTART on the title screen

  float iconW = 0.7f * ship.width;
  float iconH = 0.7f * ship.height;
  for (float x : {900.0f, 850.0f, 800.0f}) {
    EXPECT_EQ(quadsAt(quads, x - 0.5f * iconW, 370 - 0.5f * iconH, iconW, iconH).size(), 1u)
        << "icon at " << x;
  }
  EXPECT_EQ(quadsAt(quads, 750 - 0.5f * iconW, 370 - 0.5f * iconH, iconW, iconH).size(), 0u);
  expectColourIsWhite();
}

TEST_F(Screens, NoLifeIconWithoutLives) {
  const Sprite& ship = spriteTable[kShipSprite];
  float iconW = 0.7f * ship.width;
  float iconH = 0.7f * ship.height;
  for (int32_t none : {0, -1}) {
    lives = none;
    std::vector<DrawnQuad> quads = recordQuads(drawHud);
    EXPECT_EQ(quadsAt(quads, 900 - 0.5f * iconW, 370 - 0.5f * iconH, iconW, iconH).size(), 0u);
  }
}

TEST_F(Screens, HudPrintsScoreAndLivesInThePanels) {
  score = 1230;
  lives = 2;
  std::vector<DrawnQuad> quads = recordQuads(drawHud);
  float w = 0.4f * buttonWidth();
  float h = 0.5f * buttonHeight();
  // title, score panel, "SCORE : 1230", lives panel, "VIES  : 2", two icons
  ASSERT_EQ(quads.size(), 1 + 1 + 12 + 1 + 9 + 2u);
  EXPECT_EQ(quadsAt({quads[1]}, 670, 550, w, h).size(), 1u);
  EXPECT_EQ(quadsAt({quads[14]}, 670, 400, w, h).size(), 1u);
  // The first glyph of each text stands on its baseline right of the text's start.
  const DrawnQuad& s = quads[2];
  const DrawnQuad& v = quads[15];
  EXPECT_GE(s.left, 690);
  EXPECT_LT(s.left, 700);
  EXPECT_NEAR(s.bottom, 580, 2);  // round letters dip a little below
  EXPECT_GE(v.left, 690);
  EXPECT_LT(v.left, 700);
  EXPECT_NEAR(v.bottom, 430, 2);
  // Glyphs are scaled by 0.6: a capital of the 80-pixel em stays below 60 pixels.
  EXPECT_GT(s.height(), 20);
  EXPECT_LT(s.height(), 60);
}

TEST_F(Screens, RestartDuringPlayTintsBlueAndAbandonsTheGameOnThePress) {
  startGame(20, 3);
  score = 340;
  lives = 2;
  float w = 0.4f * buttonWidth();
  float h = 0.5f * buttonHeight();

  pointAt(670 + w, 150 + h, 0);  // top-right corner: over it
  std::vector<DrawnQuad> hovered = quadsAt(recordQuads(drawHud), 670, 150, w, h);
  ASSERT_EQ(hovered.size(), 1u);
  expectColour(hovered[0], 0, 0, 1);
  EXPECT_TRUE(gameRunning);
  expectColourIsWhite();

  pointAt(669, 160, 1);  // pressed just left of it
  std::vector<DrawnQuad> away = quadsAt(recordQuads(drawHud), 670, 150, w, h);
  ASSERT_EQ(away.size(), 1u);
  expectColour(away[0], 1, 1, 1);
  EXPECT_TRUE(gameRunning);

  pointAt(700, 160, 2);  // still held, now over it
  drawHud();
  EXPECT_TRUE(gameRunning);

  pointAt(700, 160, 1);
  drawHud();
  EXPECT_FALSE(gameRunning);
  EXPECT_EQ(score, 340);
  EXPECT_EQ(lives, 2);
}

TEST_F(Screens, GameFrameShowsTheScreenThatGameRunningSays) {
  float w = 0.5f * buttonWidth();
  float h = 0.5f * buttonHeight();
  formationX = 0;
  std::vector<DrawnQuad> title = recordQuads(gameFrame);
  EXPECT_EQ(quadsAt(title, 100, 500, w, h).size(), 1u);
  EXPECT_EQ(formationX, 0);

  startGame(20, 3);
  std::vector<DrawnQuad> play = recordQuads(gameFrame);
  EXPECT_EQ(quadsAt(play, 100, 500, w, h).size(), 0u);
  // Both playing steps ran: the formation moved and the aliens fired.
  EXPECT_NEAR(formationX, 2, 1e-4);
  EXPECT_EQ(shotsInAir(alienShotX), 6);
  expectColourIsWhite();
}

TEST_F(Screens, AClickStartsPlayOnTheNextFrameWithTheTitleStillDrawn) {
  float w = 0.5f * buttonWidth();
  float h = 0.5f * buttonHeight();
  pointAt(120, 510, 1);  // press on "Niveau FACILE"
  std::vector<DrawnQuad> quads = recordQuads(gameFrame);
  EXPECT_TRUE(gameRunning);
  EXPECT_EQ(quadsAt(quads, 100, 350, w, h).size(), 1u);
  EXPECT_EQ(quadsAt(quads, 100, 200, w, h).size(), 1u);
  // RESTART is already there, but no playing step has run yet.
  EXPECT_EQ(quadsAt(quads, 670, 150, 0.4f * buttonWidth(), h).size(), 1u);
  EXPECT_EQ(formationX, 0);

  pointAt(120, 510, 2);
  gameFrame();
  EXPECT_NEAR(formationX, 1, 1e-4);  // FACILE: 10 pixels per second
}

TEST_F(Screens, GameOverReturnsToTheTitleWithTheLastScoreAndLives) {
  startGame(50, 2);
  killAllAliens();
  score = 420;
  lives = 2;
  gameFrame();  // the shot step finds no alien left
  EXPECT_FALSE(gameRunning);
  EXPECT_EQ(scoreText(), "SCORE : 420");
  EXPECT_EQ(livesText(), "VIES  : 2");
  float w = 0.5f * buttonWidth();
  float h = 0.5f * buttonHeight();
  EXPECT_EQ(quadsAt(recordQuads(gameFrame), 100, 350, w, h).size(), 1u);
}

// A window of another size shows the scene stretched to it, as the reshape
// callback sets it up: every label stands on its button and a button reacts
// where it is drawn. The pointer is given in window pixels, as the mouse
// callbacks report it.
TEST_F(Screens, AtAnyWindowSizeLabelsSitOnTheirButtonsAndButtonsReactWhereDrawn) {
  struct Size {
    int width, height;
  } sizes[] = {{1024, 690}, {800, 600}, {1280, 1024}, {1600, 768}};
  const std::string label = "Niveau NORMAL";
  for (const Size& size : sizes) {
    SetUp();
    glViewport(0, 0, size.width, size.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 1024, 0, 768);
    glMatrixMode(GL_MODELVIEW);
    float sx = size.width / 1024.0f;
    float sy = size.height / 768.0f;
    float left = 100 * sx, bottom = 350 * sy;
    float w = 0.5f * buttonWidth() * sx, h = 0.5f * buttonHeight() * sy;
    // The pointer just inside the drawn button's lower-left corner, in window pixels.
    pointAt(left + 2, bottom + 2, 0);
    std::vector<DrawnQuad> quads = recordQuads(titleScreen);
    std::vector<DrawnQuad> normal;
    size_t index = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
      if (std::fabs(quads[i].left - left) < 0.05f && std::fabs(quads[i].bottom - bottom) < 0.05f &&
          std::fabs(quads[i].width() - w) < 0.05f && std::fabs(quads[i].height() - h) < 0.05f) {
        normal.push_back(quads[i]);
        index = i;
      }
    }
    ASSERT_EQ(normal.size(), 1u) << size.width << "x" << size.height;
    expectColour(normal[0], 0, 1, 1);  // hovered where it is drawn
    ASSERT_GE(quads.size(), index + 1 + label.size() - 1);
    for (size_t i = index + 1; i < index + label.size(); ++i) {  // the label's glyphs
      const DrawnQuad& glyph = quads[i];
      EXPECT_GE(glyph.left, left) << size.width << "x" << size.height << " glyph " << i - index;
      EXPECT_LE(glyph.right, left + w) << size.width << "x" << size.height;
      EXPECT_GE(glyph.bottom, bottom - 3 * sy) << size.width << "x" << size.height;
      EXPECT_LE(glyph.top, bottom + h) << size.width << "x" << size.height;
      expectColour(glyph, 0, 1, 1);
    }
    // The label's baseline is at the scene's 380, stretched like the button.
    EXPECT_NEAR(quads[index + 1].bottom, 380 * sy, 2 * sy) << size.width << "x" << size.height;

    pointAt(left + w - 2, bottom + h + 2, 1);  // just above the drawn button: no level
    titleScreen();
    EXPECT_FALSE(gameRunning) << size.width << "x" << size.height;
    pointAt(left + w - 2, bottom + h - 2, 1);  // just inside its upper-right corner
    titleScreen();
    EXPECT_TRUE(gameRunning) << size.width << "x" << size.height;
    EXPECT_EQ(formationSpeed, 20);
  }
}
