// What a playing frame draws, and where, read back through GL feedback mode:
// the painter's order of field, aliens, ship and bricks, the aliens' two-picture
// animation, bricks destroyed in the frame, shots drawn before they move, and
// the window background. Every sprite slot has its own size, so a quad's size
// tells which picture it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/field.h"
#include "game/game_state.h"
#include "game/screens.h"
#include "game/shots.h"
#include "platform/virtual_keys.h"
#include "tests/game/drawn_quads.h"
#include "tests/game/game_fixtures.h"

using namespace gametest;

namespace {

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    useSceneProjection();
    fillDistinctSpriteSizes();
    spriteTable[kFieldBackgroundSprite] = Sprite{0, 0, 0, false};  // nothing on screen
    startGame(0, 3);
  }
};

bool showsSlot(const DrawnQuad& quad, int slot, float scale) {
  return std::fabs(quad.width() - scale * handWidth(slot)) < 1e-3f &&
         std::fabs(quad.height() - scale * handHeight(slot)) < 1e-3f;
}

void expectCentredAt(const DrawnQuad& quad, float x, float y) {
  EXPECT_NEAR(quad.centreX(), x, 1e-3);
  EXPECT_NEAR(quad.centreY(), y, 1e-3);
}

}  // namespace

TEST_F(Drawing, FieldDrawsAliensThenShipThenBricks) {
  alienAlive[3][2] = 0;
  brickAlive[10][1] = 0;
  std::vector<DrawnQuad> quads = recordQuads(updateField);
  ASSERT_EQ(quads.size(), 83u + 1u + 119u);

  // Aliens column by column, row 0 first, at 0.7.
  EXPECT_TRUE(showsSlot(quads[0], 0, 0.7f));
  expectCentredAt(quads[0], alienX(0), alienY(0));
  expectCentredAt(quads[6], alienX(0), alienY(6));
  EXPECT_TRUE(showsSlot(quads[6], 22, 0.7f));
  expectCentredAt(quads[7 * 3 + 2], alienX(3), alienY(3));  // (3, 2) is gone
  expectCentredAt(quads[82], alienX(11), alienY(6));

  EXPECT_TRUE(showsSlot(quads[83], kShipSprite, 0.5f));
  expectCentredAt(quads[83], 200, 38);

  EXPECT_TRUE(showsSlot(quads[84], kBrickSprite, 0.7f));
  expectCentredAt(quads[84], 70, 200);
  expectCentredAt(quads[84 + 5 * 10 + 1], 220 + 15 * 4, 200 - 15 * 2);  // (10, 1) is gone
  expectCentredAt(quads.back(), 595, 140);
}

TEST_F(Drawing, AliensChangePictureTogetherEvery500Ms) {
  struct Case {
    float nowMs;
    int offset;
  };
  const Case cases[] = {{0, 0}, {499, 0}, {500, 1}, {999, 1}, {1000, 0}, {12750, 1}};
  const int firstSlotOfRow[] = {0, 0, 2, 4, 20, 20, 22};
  for (const Case& c : cases) {
    nowMs = c.nowMs;
    std::vector<DrawnQuad> quads = recordQuads(updateField);
    for (int row = 0; row < kAlienRows; ++row) {
      int slot = firstSlotOfRow[row] + c.offset;
      EXPECT_TRUE(showsSlot(quads[row], slot, 0.7f)) << "row " << row << " at " << c.nowMs;
      EXPECT_TRUE(showsSlot(quads[7 * 11 + row], slot, 0.7f)) << "row " << row;
    }
  }
}

TEST_F(Drawing, BrickHitThisFrameIsDrawnOnceMore) {
  alienShotX[0] = brickX(0);
  alienShotY[0] = brickY(0);
  size_t before = recordQuads(updateField).size();
  EXPECT_EQ(brickAlive[0][0], 0);
  size_t after = recordQuads(updateField).size();
  EXPECT_EQ(before, 84u + 1u + 120u);
  EXPECT_EQ(after, before - 1);
}

TEST_F(Drawing, AlienDestroyedThisFrameIsDrawnOnceMore) {
  playerShotX[0] = alienX(4);
  playerShotY[0] = alienY(4);
  EXPECT_EQ(recordQuads(updateField).size(), 205u);
  EXPECT_EQ(alienAlive[4][4], 0);
  EXPECT_EQ(recordQuads(updateField).size(), 204u);
}

TEST_F(Drawing, ShotsAreDrawnWhereTheyAreBeforeMoving) {
  killAllAliens();
  alienAlive[0][0] = 1;
  alienShotX[0] = 500;
  alienShotY[0] = 400;
  shipX = 123;
  shipY = 45;
  keyHeld[VK_SPACE] = 1;
  std::vector<DrawnQuad> quads = recordQuads(updateShots);
  // The new player shot, then the old alien shot and five new ones.
  ASSERT_EQ(quads.size(), 1u + 6u);
  EXPECT_TRUE(showsSlot(quads[0], kPlayerShotSprite, 0.2f));
  expectCentredAt(quads[0], 123, 75);
  EXPECT_TRUE(showsSlot(quads[1], kAlienShotSprite, 0.1f));
  expectCentredAt(quads[1], 500, 400);
  for (size_t i = 2; i < quads.size(); ++i) expectCentredAt(quads[i], alienX(0), alienY(0));
}

TEST_F(Drawing, PlayingFieldPictureFromItsCornerAtScale063) {
  useSceneProjection(100);  // room to see past the scene's lower-left corner
  spriteTable[kFieldBackgroundSprite] = Sprite{0, 1000, 1000, false};
  std::vector<DrawnQuad> quads = recordQuads(updateField);
  ASSERT_FALSE(quads.empty());
  EXPECT_FALSE(quads[0].piece);
  EXPECT_NEAR(quads[0].left, -20 + 100, 1e-3);
  EXPECT_NEAR(quads[0].bottom, -20 + 100, 1e-3);
  EXPECT_NEAR(quads[0].width(), 630, 1e-3);
  EXPECT_NEAR(quads[0].height(), 630, 1e-3);
}

TEST_F(Drawing, GameFrameStartsWithTheWindowBackground) {
  spriteTable[kWindowBackgroundSprite] = Sprite{0, 1024, 768, false};
  gameRunning = false;
  std::vector<DrawnQuad> quads = recordQuads(gameFrame);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0].left, 0);
  EXPECT_EQ(quads[0].bottom, 0);
  EXPECT_EQ(quads[0].right, 1024);
  EXPECT_EQ(quads[0].top, 768);
}

// During play the window background is drawn only where the opaque field picture,
// drawn next, leaves it visible: together they cover every pixel of the window.
TEST_F(Drawing, DuringPlayTheBackgroundAndTheFieldTogetherCoverTheWindow) {
  const float kShift = 100;  // the whole field picture in view, uncut
  useSceneProjection(kShift, 2048, 1536);
  spriteTable[kWindowBackgroundSprite] = Sprite{0, 1024, 768, false};
  spriteTable[kFieldBackgroundSprite] = Sprite{0, 1096, 1068, false};
  gameRunning = true;
  std::vector<DrawnQuad> quads = recordQuads(gameFrame);
  size_t field = 0;
  while (field < quads.size() && std::fabs(quads[field].width() - 0.63f * 1096) > 1e-3f) ++field;
  ASSERT_LT(field, quads.size()) << "the field picture is drawn";
  ASSERT_GE(field, 1u);
  auto covers = [&](const DrawnQuad& q, float x, float y) {
    return q.left - kShift <= x && x <= q.right - kShift && q.bottom - kShift <= y &&
           y <= q.top - kShift;
  };
  double backgroundArea = 0;
  for (size_t i = 0; i < field; ++i) {
    EXPECT_FALSE(quads[i].piece);
    EXPECT_GE(quads[i].left - kShift, 0);
    EXPECT_GE(quads[i].bottom - kShift, 0);
    EXPECT_LE(quads[i].right - kShift, 1024);
    EXPECT_LE(quads[i].top - kShift, 768);
    backgroundArea += quads[i].width() * quads[i].height();
  }
  for (int y = 0; y < 768; y += 3) {
    for (int x = 0; x < 1024; x += 3) {
      const float cx = x + 0.5f, cy = y + 0.5f;  // pixel centres decide what is drawn
      bool covered = covers(quads[field], cx, cy);
      for (size_t i = 0; i < field && !covered; ++i) covered = covers(quads[i], cx, cy);
      ASSERT_TRUE(covered) << "pixel " << x << ", " << y;
    }
  }
  EXPECT_LT(backgroundArea, 0.5 * 1024 * 768) << "what the field hides is not drawn";
}

namespace {

std::vector<unsigned char> windowPixels() {
  glFinish();
  std::vector<unsigned char> pixels(1024 * 768 * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The window background whole, then the field picture, as the frame's steps state them.
std::vector<unsigned char> wholeBackgroundUnderField(const float clear[4]) {
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  drawSpriteFromCorner(spriteTable[kWindowBackgroundSprite], 0, 0, 1, 1);
  drawSpriteFromCorner(spriteTable[kFieldBackgroundSprite], fieldOriginX, fieldOriginY, 0.63f,
                       0.63f);
  return windowPixels();
}

std::vector<unsigned char> drawnBackgroundUnderField(const float clear[4]) {
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  drawWindowBackground();
  drawSpriteFromCorner(spriteTable[kFieldBackgroundSprite], fieldOriginX, fieldOriginY, 0.63f,
                       0.63f);
  return windowPixels();
}

size_t differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (std::memcmp(&a[i], &b[i], 4) != 0) ++differing;
  }
  return differing;
}

}  // namespace

// With the game's own pictures, every one of the 786,432 pixels is the one the
// whole window background under the field gives, on either screen; a clear
// colour no picture holds would show through any pixel left out.
TEST(WindowBackground, EveryPixelAsTheWholePictureUnderTheField) {
  useSceneProjection();
  const std::string notLoaded = loadRealSprites();
  ASSERT_EQ(notLoaded, "");
  const float magenta[4] = {1, 0, 1, 1};
  for (bool running : {true, false}) {
    gameRunning = running;
    std::vector<unsigned char> whole = wholeBackgroundUnderField(magenta);
    std::vector<unsigned char> drawn = drawnBackgroundUnderField(magenta);
    EXPECT_EQ(differingPixels(whole, drawn), 0u) << (running ? "play" : "title");
  }
}
