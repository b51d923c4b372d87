// The tunnel effect and the piano keyboard in a real GL context: the tunnel's
// mesh, the slices it draws (told apart by their texture rows) and the
// vertices of a far slice, its fade, clearing, projection and restored state;
// the piano's key boxes read back through feedback mode, their sinking and
// rising, and the tilts.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "app/frame_clock.h"
#include "platform/performance_counter_testing.h"
#include "scene3d/piano.h"
#include "scene3d/tunnel.h"
#include "tests/scene3d/sheettext_feedback.h"
#include "tests/support/test_support.h"

namespace {

using sheettexttest::FeedbackPolygon;
using sheettexttest::feedbackPolygons;
using sheettexttest::FeedbackQuad;
using sheettexttest::FeedbackVertex;

// ---- Mesh ----

float distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST(TunnelMesh, MouthStaysCentredWhileTheRestSways) {
  for (float t : {0.0f, 37.5f, 900.0f}) {
    for (int ring = 0; ring < kTunnelRings; ++ring) {
      Vec3 p = tunnelPoint(ring, 0, t);
      double a = ring * 0.5235988;
      EXPECT_NEAR(p.x, 3 * std::cos(a), 1e-5) << "t " << t << " ring " << ring;
      EXPECT_NEAR(p.y, 3 * std::sin(a), 1e-5) << "t " << t << " ring " << ring;
      EXPECT_EQ(p.z, 0);
    }
  }
  Vec3 farAtStart = tunnelPoint(0, 31, 0);
  Vec3 farLater = tunnelPoint(0, 31, 200);
  EXPECT_GT(distance(farAtStart, farLater), 0.5f);
}

TEST(TunnelMesh, RingsCloseAndNarrowWithDepth) {
  const float t = 12.25f;
  for (int i = 0; i < kTunnelDepthSteps; ++i) {
    Vec3 first = tunnelPoint(0, i, t);
    EXPECT_NEAR(distance(first, tunnelPoint(12, i, t)), 0, 1e-5) << i;  // ring 12 closes
    EXPECT_NEAR(distance(first, tunnelPoint(6, i, t)), 2 * (3 - i / 12.0), 1e-5) << i;
    EXPECT_EQ(first.z, -i);
  }
  EXPECT_NEAR(distance(tunnelPoint(3, 31, t), tunnelPoint(9, 31, t)) / 2, 0.42, 0.01);
}

// ---- Tunnel drawing ----

class TunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureGlContext();
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 0);
    glColor4f(1, 1, 1, 1);
    glShadeModel(GL_FLAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    if (texture == 0) texture = whiteTexture();
    glBindTexture(GL_TEXTURE_2D, texture);
  }

  static GLuint whiteTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                        255, 255, 255, 255, 255, 255, 255, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return name;
  }

  static GLuint texture;
};

GLuint TunnelTest::texture = 0;

// The polygons of each slice, keyed by slice number; a slice is told by the mean texture row
// of its polygons: rows k/32 to (k + 1)/32 past the scroll offset.
std::map<int, std::vector<FeedbackPolygon>> slicesOf(const std::vector<FeedbackPolygon>& polygons,
                                                     float scroll) {
  std::map<int, std::vector<FeedbackPolygon>> slices;
  for (const FeedbackPolygon& polygon : polygons) {
    float sum = 0;
    for (const FeedbackVertex& v : polygon) sum += v.t;
    int slice = static_cast<int>(std::floor((sum / polygon.size() - scroll) * 32));
    slices[slice].push_back(polygon);
  }
  return slices;
}

int slicesDrawn(const std::function<void()>& draw) {
  auto slices = slicesOf(feedbackPolygons(draw), 0);
  return slices.empty() ? 0 : slices.rbegin()->first + 1;
}

TEST_F(TunnelTest, SliceCountFollowsStartDurationAndProgress) {
  struct Case {
    const char* name;
    float now, start, duration;
    int slices;
    bool over;
  };
  const Case cases[] = {
      {"no start: whole tunnel", 5000, kTunnelNoStart, 0, 31, false},
      {"no start, long past any duration", 9e6f, kTunnelNoStart, 1000, 31, false},
      {"a quarter of the time gone", 1250, 1000, 1000, 23, false},
      // 0 is a real start time: a transition begun at the clock's first frame.
      {"started at 0, a quarter gone", 250, 0, 1000, 23, false},
      {"started at 0, past the end", 1001, 0, 1000, 0, true},
      {"started before 0, half gone", 0, -500, 1000, 15, false},
      {"all of the time gone", 2000, 1000, 1000, 0, false},
      {"start still ahead", 500, 1000, 1000, 31, false},
      {"past the end", 2001, 1000, 1000, 0, true},
      {"duration 0 at its start", 1000, 1000, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool over = !c.over;
    int slices = slicesDrawn(
        [&] { over = drawTunnel(texture, false, 0, false, c.now, c.start, c.duration, false); });
    EXPECT_EQ(slices, c.slices);
    EXPECT_EQ(over, c.over);
  }
  struct ProgressCase {
    float now;
    float progress;
    int slices;
    bool over;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  const ProgressCase progressCases[] = {
      {777, 1, 31, false},    {777, 0.5f, 15, false},    {777, 0, 0, false},
      {777, -0.1f, 0, true},  {777, -infinity, 0, true},  // no start marker from any progress
      {500, 0.5f, 15, false},                             // start exactly 0
      {0, 1, 31, false},      {1000, 0, 0, false},        // start exactly 0 again
  };
  for (const ProgressCase& c : progressCases) {
    SCOPED_TRACE("now " + std::to_string(c.now) + " progress " + std::to_string(c.progress));
    bool over = !c.over;
    int slices = slicesDrawn(
        [&] { over = drawTunnelAt(texture, false, 0, false, c.now, c.progress, false); });
    EXPECT_EQ(slices, c.slices);
    EXPECT_EQ(over, c.over);
  }
}

// Slice 30 lies wholly in view: its 12 quads join mesh points of depth steps 30 and 31 under
// a 45 degree perspective from 4.2 units in front of the mouth.
TEST_F(TunnelTest, FarSliceQuadsJoinTheMeshPoints) {
  const float phase = 40;
  auto polygons = feedbackPolygons(
      [&] { drawTunnel(texture, false, phase, false, 0, kTunnelNoStart, 0, false); });
  const float scroll = phase * 0.02f;
  auto slices = slicesOf(polygons, scroll);
  ASSERT_EQ(slices[30].size(), 24u);
  std::vector<FeedbackQuad> quads = sheettexttest::quadsOf(slices[30]);
  ASSERT_EQ(quads.size(), 12u);

  GLdouble projection[16], modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -4.2, 1};
  glGetDoublev(GL_PROJECTION_MATRIX, projection);  // the tunnel leaves its projection
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int j = 0; j < 12; ++j) {
    const int rings[4] = {j, j + 1, j + 1, j};
    const int steps[4] = {30, 30, 31, 31};
    const float s[4] = {(j - 3) / 12.0f, (j - 2) / 12.0f, (j - 2) / 12.0f, (j - 3) / 12.0f};
    for (int corner = 0; corner < 4; ++corner) {
      Vec3 p = tunnelPoint(rings[corner], steps[corner], phase);
      GLdouble wx, wy, wz;
      gluProject(p.x, p.y, p.z, modelView, projection, viewport, &wx, &wy, &wz);
      const FeedbackVertex& v = quads[j].v[corner];
      EXPECT_NEAR(v.x, wx, 0.02) << "quad " << j << " corner " << corner;
      EXPECT_NEAR(v.y, wy, 0.02) << "quad " << j << " corner " << corner;
      EXPECT_NEAR(v.s, s[corner], 1e-5);
      EXPECT_NEAR(v.t, scroll + steps[corner] * 0.03125f, 1e-5);
    }
  }
}

TEST_F(TunnelTest, ClockPhaseIsNowOverFourteen) {
  auto byClock =
      feedbackPolygons([&] { drawTunnel(texture, true, 0, false, 700, kTunnelNoStart, 0, false); });
  auto byPhase =
      feedbackPolygons([&] { drawTunnel(texture, false, 50, false, 9, kTunnelNoStart, 0, false); });
  ASSERT_EQ(byClock.size(), byPhase.size());
  ASSERT_FALSE(byClock.empty());
  for (size_t i = 0; i < byClock.size(); ++i) {
    ASSERT_EQ(byClock[i].size(), byPhase[i].size());
    for (size_t k = 0; k < byClock[i].size(); ++k) {
      EXPECT_FLOAT_EQ(byClock[i][k].x, byPhase[i][k].x);
      EXPECT_FLOAT_EQ(byClock[i][k].t, byPhase[i][k].t);
    }
  }
}

TEST_F(TunnelTest, FadeDarkensSlicesPastTheFourteenth) {
  glColor4f(0.8f, 0.6f, 0.4f, 1);
  auto slices = slicesOf(
      feedbackPolygons([&] { drawTunnel(texture, false, 0, false, 0, kTunnelNoStart, 0, true); }),
      0);
  for (int k : {10, 14, 20, 30}) {
    ASSERT_FALSE(slices[k].empty()) << k;
    float m = k <= 14 ? 1 : 1 - (k - 14) / 18.0f;
    const FeedbackVertex& v = slices[k].front().front();
    EXPECT_NEAR(v.r, 0.8f * m, 2e-3) << k;
    EXPECT_NEAR(v.g, 0.6f * m, 2e-3) << k;
    EXPECT_NEAR(v.b, 0.4f * m, 2e-3) << k;
  }
}

TEST_F(TunnelTest, LeavesItsProjectionAndPutsTheRestBack) {
  GLfloat modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glColor4f(0.5f, 0.25f, 1, 0.75f);
  glMatrixMode(GL_PROJECTION);  // the model-view is saved whichever mode is current
  drawTunnel(texture, false, 3, false, 0, kTunnelNoStart, 0, true);

  GLint value = 0;
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  GLfloat after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], modelView[i]);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
  EXPECT_EQ(value, 1);

  GLfloat perspective[16];
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(45, 1, 1, 100);
  glGetFloatv(GL_PROJECTION_MATRIX, perspective);
  glPopMatrix();
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], perspective[i]);
  glMatrixMode(GL_MODELVIEW);

  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_REPLACE);  // fade switched to GL_MODULATE while drawing
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[1], 0.25f);
  EXPECT_FLOAT_EQ(colour[3], 0.75f);
}

TEST_F(TunnelTest, AnEffectThatIsOverTouchesNothing) {
  GLfloat projection[16], after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  EXPECT_TRUE(drawTunnel(texture, false, 0, true, 3000, 1000, 1000, true));
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], projection[i]);
  unsigned char pixel[3];
  glReadPixels(500, 400, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);  // not cleared
}

TEST_F(TunnelTest, ClearFirstClearsEvenWhenNoSliceIsLeft) {
  unsigned char pixel[3];
  for (bool clearFirst : {false, true}) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    EXPECT_FALSE(drawTunnelAt(texture, false, 0, clearFirst, 5000, 0, false));
    glReadPixels(500, 400, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], clearFirst ? 0 : 255);
  }
}

// ---- Piano ----

// Window position of a point in the piano's space under the test's view (a slanted look so no
// box face is seen edge-on).
class PianoTest : public ::testing::Test {
 public:  // the key checks below use expectBox
  void SetUp() override {
    testsupport::ensureGlContext();
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-40, 40, -30, 30, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(20, 1, 0, 0);
    glRotatef(30, 0, 1, 0);
    piano.init(4, 2, 6, 0, 0, 14);  // keys 1 ... 13: one twelve and the next wide key
    // A still clock: the keys do not rise unless a test moves it.
    frameClock.prevFrameMs = 1000;
    nowMs = 1000;
    piano.x = -10;
    piano.y = 5;
    piano.z = 1;
    piano.tiltX = piano.tiltY = piano.tiltZ = 0;
  }

  // Window coordinates of (x, y, z) in the keyboard's own space (before the tilts).
  Vec3 window(float x, float y, float z) {
    GLdouble modelView[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x + piano.x, y + piano.y, z + piano.z, modelView, projection, viewport, &wx, &wy,
               &wz);
    return Vec3(static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz));
  }

  // Every vertex of box number `box` (6 quads each, in drawing order) is a corner of the box
  // from corner c to c + size, and every corner is used.
  void expectBox(const std::vector<FeedbackPolygon>& polygons, int box, Vec3 c, Vec3 size) {
    ASSERT_GE(polygons.size(), static_cast<size_t>(12 * (box + 1)));
    std::vector<Vec3> corners;
    for (int k = 0; k < 8; ++k) {
      corners.push_back(window(c.x + (k & 1 ? size.x : 0), c.y + (k & 2 ? size.y : 0),
                               c.z + (k & 4 ? size.z : 0)));
    }
    std::vector<bool> used(8, false);
    for (int p = 12 * box; p < 12 * (box + 1); ++p) {
      for (const FeedbackVertex& v : polygons[p]) {
        bool found = false;
        for (int k = 0; k < 8; ++k) {
          if (std::fabs(v.x - corners[k].x) < 0.02f && std::fabs(v.y - corners[k].y) < 0.02f &&
              std::fabs(v.z - corners[k].z) < 1e-4f) {
            found = used[k] = true;
          }
        }
        EXPECT_TRUE(found) << "box " << box << " vertex at " << v.x << ", " << v.y;
      }
    }
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(used[k]) << "box " << box << " corner " << k;
  }

  Piano piano;
};

// Of every twelve keys, the 3rd, 5th, 8th, 10th and 12th are narrow: raised by keyHeight/1.2,
// 0.7 wide, 0.8 high and half as deep, from keyWidth/2 left of the next wide key's place.
// Wide keys stand side by side, 1.05 keyWidth apart.
struct KeyPlace {
  int key;
  bool wide;
  float x;  // left edge of the box
};
const KeyPlace kFirstTwelve[] = {
    {1, true, 0},      {2, true, 4.2f},    {3, false, 6.4f},  {4, true, 8.4f},  {5, false, 10.6f},
    {6, true, 12.6f},  {7, true, 16.8f},   {8, false, 19.0f}, {9, true, 21.0f}, {10, false, 23.2f},
    {11, true, 25.2f}, {12, false, 27.4f}, {13, true, 29.4f},
};

void expectKey(PianoTest& test, const std::vector<FeedbackPolygon>& polygons, const KeyPlace& k,
               float shift, float pressed) {
  SCOPED_TRACE("key " + std::to_string(k.key));
  if (k.wide) {
    test.expectBox(polygons, k.key - 1, Vec3(k.x + shift, -pressed * 2, 0), Vec3(4, 2, -6));
  } else {
    test.expectBox(polygons, k.key - 1, Vec3(k.x + shift, pressed * (2 / -1.9f) + 2 / 1.2f, -3),
                   Vec3(2.8f, 1.6f, -3));
  }
}

TEST_F(PianoTest, KeysAreLaidOutAsOnAPiano) {
  auto polygons = feedbackPolygons([&] { piano.draw(); });
  ASSERT_EQ(polygons.size(), 13u * 12u);  // 13 boxes of 6 quads
  for (const KeyPlace& k : kFirstTwelve) expectKey(*this, polygons, k, 0, 0);
}

TEST_F(PianoTest, TheNextTwelveRepeatSevenWideKeysFurtherOn) {
  piano.x = -30;
  piano.init(4, 2, 6, 0, 0, 26);  // keys 1 ... 25
  auto polygons = feedbackPolygons([&] { piano.draw(); });
  ASSERT_EQ(polygons.size(), 25u * 12u);
  for (const KeyPlace& k : kFirstTwelve) {
    KeyPlace next = k;
    next.key += 12;
    expectKey(*this, polygons, next, 7 * 4.2f, 0);
  }
}

// Every key has its own place: pressing one moves its box and nothing else, and the box
// moved is never where another key is.
TEST_F(PianoTest, PressingAKeyMovesOnlyThatKey) {
  for (const KeyPlace& k : kFirstTwelve) {
    piano.press[k.key] = 100;
    auto polygons = feedbackPolygons([&] { piano.draw(); });
    piano.press[k.key] = 0;
    ASSERT_EQ(polygons.size(), 13u * 12u);
    for (const KeyPlace& other : kFirstTwelve) {
      expectKey(*this, polygons, other, 0, other.key == k.key ? 1 : 0);
    }
  }
}

// The pictures themselves: with depth testing and a texture that tells the faces apart, each
// pressed key gives a picture of its own, different from the unpressed keyboard.
TEST_F(PianoTest, EveryPressedKeyGivesItsOwnPicture) {
  piano.x = -30;
  piano.init(4, 2, 6, 0, 0, 26);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char texels[4 * 3] = {250, 40, 40, 40, 250, 40, 40, 40, 250, 240, 240, 240};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  piano.wideKeyTexture = piano.narrowKeyTexture = static_cast<int>(texture);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_DEPTH_TEST);

  auto picture = [&](int pressedKey) {
    if (pressedKey > 0) piano.press[pressedKey] = 100;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    piano.draw();
    glFinish();
    if (pressedKey > 0) piano.press[pressedKey] = 0;
    std::vector<unsigned char> pixels(1024 * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  std::vector<std::vector<unsigned char>> pictures;
  for (int key = 0; key <= 25; ++key) pictures.push_back(picture(key));  // 0: nothing pressed
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);

  for (int a = 0; a <= 25; ++a) {
    for (int b = a + 1; b <= 25; ++b) {
      EXPECT_NE(pictures[a], pictures[b]) << "keys " << a << " and " << b << " (0: none)";
    }
  }
}

// One frame of a 60 frames per second run (17 ms) lets a key rise by a tenth of a full press.
TEST_F(PianoTest, PressedKeysSinkAndRiseByTheFrameTime) {
  piano.press[13] = 100;
  piano.press[3] = 30;
  piano.press[0] = 50;   // key 0 is never drawn
  piano.press[14] = 40;  // nor are keys from keyCount on
  frameClock.prevFrameMs = 1000;
  nowMs = 1017;
  auto polygons = feedbackPolygons([&] { piano.draw(); });
  expectBox(polygons, 12, Vec3(29.4f, -2, 0), Vec3(4, 2, -6));  // one key height lower
  expectBox(polygons, 2, Vec3(6.4f, 0.3f * (2 / -1.9f) + 2 / 1.2f, -3), Vec3(2.8f, 1.6f, -3));
  EXPECT_EQ(piano.press[13], 90);
  EXPECT_EQ(piano.press[3], 20);
  EXPECT_EQ(piano.press[0], 50);
  EXPECT_EQ(piano.press[14], 40);
  EXPECT_EQ(piano.press[1], 0);
  // Drawn again in the same frame time, as a still clock would have it: no further rise.
  frameClock.prevFrameMs = nowMs;
  piano.draw();
  EXPECT_EQ(piano.press[13], 90);
  // Values that are no multiple of the step come to rest at 0 instead of passing it.
  piano.press[2] = 7;
  piano.press[4] = -7;
  frameClock.prevFrameMs = 1017;
  nowMs = 1200;
  piano.draw();
  EXPECT_EQ(piano.press[2], 0);
  EXPECT_EQ(piano.press[4], 0);
  EXPECT_EQ(piano.press[13], 0);
}

// A full press driven by the real frame clock over a counter stepped at a fixed rate: the
// key shows pressed for 1/6 s, give or take a frame, at any rate, even where frames are
// shorter than the clock's millisecond.
TEST_F(PianoTest, AFullPressLastsASixthOfASecondAtAnyFrameRate) {
  static int64_t counterNs = 0;
  setPerformanceCounterSource([] { return counterNs; });
  const double rates[] = {24, 30, 60, 75, 144, 240, 1000, 3000, 20000};
  for (double fps : rates) {
    SCOPED_TRACE("fps " + std::to_string(fps));
    counterNs = 0;
    frameClock.init();
    piano.init(4, 2, 6, 0, 0, 14);
    int64_t frame = 0;
    auto nextFrame = [&] {
      ++frame;
      counterNs = 5000000000LL + static_cast<int64_t>(static_cast<double>(frame) * 1e9 / fps);
      frameClock.tick();
    };
    for (int i = 0; i < 5; ++i) nextFrame();  // past the first tick's long frame
    piano.press[5] = 100;
    const double pressedAtMs = static_cast<double>(counterNs) / 1e6;
    int framesShown = 0;
    while (piano.press[5] > 0 && framesShown < 100000) {
      feedbackPolygons([&] { piano.draw(); });
      ++framesShown;
      nextFrame();
    }
    const double shownMs = static_cast<double>(counterNs) / 1e6 - pressedAtMs;
    const double frameMs = 1000 / fps;
    EXPECT_NEAR(shownMs, 1000.0 / 6, frameMs + 2);
    if (fps == 60) {
      EXPECT_EQ(framesShown, 10);
    }
  }
  setPerformanceCounterSource(nullptr);
}

TEST(PianoRise, ThreeFifthsOfAHundredthPerMillisecondWithoutLosingFractions) {
  struct Case {
    float fromMs, toMs;
    int rise;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0, 17, 10},      {1000, 1017, 10},
      {1000, 1016, 9},  {0, 1, 0},
      {1, 2, 1},        {2, 3, 0},
      {0, 5, 3},        {5, 5, 0},
      {100, 50, 0},     {nan, 10, 0},
      {0, nan, 0},      {0, infinity, 0},
      {0, 1e9f, 32767}, {16777000, 16777215, 129},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pianoRiseBetween(c.fromMs, c.toMs), c.rise) << c.fromMs << " to " << c.toMs;
  }
  // Frames of any length add up to the same rise as one long frame.
  int total = 0;
  for (int ms = 0; ms < 1000; ++ms) total += pianoRiseBetween(static_cast<float>(ms), ms + 1.0f);
  EXPECT_EQ(total, pianoRiseBetween(0, 1000));
  EXPECT_EQ(total, 600);
}

TEST_F(PianoTest, TiltZTurnsAboutTheMiddleOfTheKeyboard) {
  piano.tiltZ = 180;
  const float o = 4 * 1.05f * 14 / 3.5f;  // 16.8
  auto polygons = feedbackPolygons([&] { piano.draw(); });
  // Half a turn about the z axis through (o, 0): x -> 2o - x, y -> -y.
  expectBox(polygons, 0, Vec3(2 * o - 4, -2, 0), Vec3(4, 2, -6));
}

TEST_F(PianoTest, TiltYTurnsBeforeTiltX) {
  piano.tiltX = 90;
  piano.tiltY = 90;
  auto polygons = feedbackPolygons([&] { piano.draw(); });
  // Key 1's corner (x, y, z) ends at (y, -z, -x) after the x turn and then the y turn
  // (applied to the point in that order: x first).
  expectBox(polygons, 0, Vec3(0, 0, 0), Vec3(2, 6, -4));
}

TEST_F(PianoTest, PutsTheModelViewBackAndBindsEachKeysTexture) {
  GLuint textures[2];
  glGenTextures(2, textures);
  piano.init(4, 2, 6, static_cast<int>(textures[0]), static_cast<int>(textures[1]), 13);
  GLfloat before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  glMatrixMode(GL_PROJECTION);
  piano.draw();  // last key drawn: 12, a narrow one
  GLint value = 0;
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<GLuint>(value), textures[0]);
  piano.keyCount = 14;
  piano.draw();
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(static_cast<GLuint>(value), textures[1]);
  glDeleteTextures(2, textures);
}

}  // namespace
