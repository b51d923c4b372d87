// Sprite quads in a real GL context: vertex positions and texture coordinates
// caught in feedback mode under the scene's 2D projection, and the blend and
// texture-binding state the drawing leaves behind.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

#include "gfx/sprite.h"
#include "tests/support/test_support.h"

namespace {

struct FedVertex {
  float x, y, s, t;
};

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureGlContext();
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 1024, 0, 768);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
  }
  void TearDown() override {
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // Every vertex of the polygons drawn by draw(), in window coordinates (equal
  // to scene coordinates here), with its texture coordinate.
  template <typename Draw>
  std::vector<FedVertex> feedback(Draw draw) {
    std::vector<GLfloat> buffer(1024);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FedVertex> vertices;
    const int vertexFloats = 3 + 4 + 4;  // x y z, colour, texture s t r q
    for (GLint i = 0; i < used;) {
      EXPECT_EQ(buffer[i], static_cast<GLfloat>(GL_POLYGON_TOKEN));
      if (buffer[i] != static_cast<GLfloat>(GL_POLYGON_TOKEN)) break;
      const int count = static_cast<int>(buffer[i + 1]);
      for (int v = 0; v < count; ++v) {
        const GLfloat* at = &buffer[i + 2 + v * vertexFloats];
        vertices.push_back({at[0], at[1], at[7], at[8]});
      }
      i += 2 + count * vertexFloats;
    }
    return vertices;
  }
};

// Each vertex sits where its texture coordinate says: s 0 on the left edge,
// t 0 (the picture's top row) on the top edge; all four corners appear.
void expectQuad(const std::vector<FedVertex>& vertices, float xAtS0, float xAtS1, float yAtT0,
                float yAtT1) {
  ASSERT_GE(vertices.size(), 4u);
  bool seen[2][2] = {};
  for (const FedVertex& v : vertices) {
    EXPECT_FLOAT_EQ(v.x, v.s == 0 ? xAtS0 : xAtS1) << "s " << v.s;
    EXPECT_FLOAT_EQ(v.y, v.t == 0 ? yAtT0 : yAtT1) << "t " << v.t;
    seen[v.s != 0][v.t != 0] = true;
  }
  EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]);
}

TEST_F(SpriteTest, CentredAndCornerQuadsSpanTheScaledPicture) {
  const Sprite picture = {-1, 64, 32, false};
  expectQuad(feedback([&] { drawSpriteCentred(picture, 100, 100, 0.5f, 0.5f); }), 84, 116, 108, 92);
  expectQuad(feedback([&] { drawSpriteFromCorner(picture, 10, 20, 2, 1.5f); }), 10, 138, 68, 20);
}

TEST_F(SpriteTest, NegativeScaleMirrors) {
  const Sprite picture = {-1, 64, 32, false};
  expectQuad(feedback([&] { drawSpriteCentred(picture, 100, 100, -1, 1); }), 132, 68, 116, 84);
  expectQuad(feedback([&] { drawSpriteCentred(picture, 100, 100, 1, -1); }), 68, 132, 84, 116);
  expectQuad(feedback([&] { drawSpriteFromCorner(picture, 200, 300, -1, -1); }), 200, 136, 268,
             300);
}

TEST_F(SpriteTest, TextureMinusOneKeepsTheBinding) {
  GLuint names[2] = {};
  glGenTextures(2, names);
  glBindTexture(GL_TEXTURE_2D, names[0]);
  drawSpriteCentred({-1, 8, 8, false}, 50, 50, 1, 1);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(names[0]));
  drawSpriteFromCorner({static_cast<int32_t>(names[1]), 8, 8, false}, 50, 50, 1, 1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(names[1]));
  glDeleteTextures(2, names);
}

TEST_F(SpriteTest, EmptySlotBindsTextureZeroWithBlendingOff) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glEnable(GL_BLEND);
  const Sprite& empty = spriteTable[499];
  std::vector<FedVertex> vertices = feedback([&] { drawSpriteCentred(empty, 300, 400, 1, 1); });
  for (const FedVertex& v : vertices) {  // zero area: may be culled from feedback entirely
    EXPECT_FLOAT_EQ(v.x, 300);
    EXPECT_FLOAT_EQ(v.y, 400);
  }
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glDeleteTextures(1, &name);
}

TEST_F(SpriteTest, BlendStaysOnAfterABlendedSprite) {
  glBlendFunc(GL_ONE, GL_ZERO);
  drawSpriteCentred({-1, 8, 8, true}, 50, 50, 1, 1);
  glBegin(GL_POINTS);  // unrelated drawing does not end it
  glVertex2f(1, 1);
  glEnd();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  drawSpriteFromCorner({-1, 8, 8, false}, 50, 50, 1, 1);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
