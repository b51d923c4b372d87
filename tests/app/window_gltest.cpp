// The window, its fixed projection and one pass of the frame loop, in a real
// GL context on the test display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/glut_backend.h"
#include "app/input.h"
#include "platform/keyboard_testing.h"
#include "tests/support/private_x_server.h"

namespace {

testsupport::PrivateXServer* server = nullptr;

class WindowTest : public ::testing::Test {
 protected:
  // A server of the suite's own: the frames here count keys held across frames, and a window of
  // another test taking the focus on the shared server would release them.
  static void SetUpTestSuite() {
    server = new testsupport::PrivateXServer;
    if (!server->display().empty()) server->makeDefault();
    app.createWindow(1024, 768, "03-Zentrova");
  }
  // The server goes with the suite, after GLUT has closed its connection to it.
  static void TearDownTestSuite() {
    glutExit();
    delete server;
    server = nullptr;
  }
};

TEST_F(WindowTest, CreateWindowFixesSizesAndStates) {
  EXPECT_EQ(app.width, 1024);
  EXPECT_EQ(app.height, 768);
  EXPECT_EQ(windowWidth, 1024.0f);
  EXPECT_EQ(windowHeight, 768.0f);
  EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 1024);
  EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 768);
  EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
  EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(WindowTest, ReshapeStretchesTheLogicalScene) {
  onReshape(512, 300);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 512);
  EXPECT_EQ(viewport[3], 300);
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 1024);
  EXPECT_FLOAT_EQ(projection[5], 2.0f / 768);
  EXPECT_FLOAT_EQ(projection[12], -1);
  EXPECT_FLOAT_EQ(projection[13], -1);
  EXPECT_EQ(app.width, 1024);  // resizing never touches the logical size
  EXPECT_EQ(app.height, 768);
  EXPECT_EQ(windowWidth, 512.0f);  // the window's size as last known
  EXPECT_EQ(windowHeight, 300.0f);
  onReshape(1024, 768);
}

TEST_F(WindowTest, MouseIsFlippedWithTheHeightOfTheLastReshape) {
  struct Case {
    int width, height, windowY, flippedY;
  } cases[] = {{1024, 690, 0, 690}, {1024, 690, 689, 1}, {800, 600, 100, 500}, {1024, 768, 0, 768}};
  for (const Case& c : cases) {
    onReshape(c.width, c.height);
    onMouseMotion(40, c.windowY);
    mouse.update();
    EXPECT_EQ(mouse.x, 40);
    EXPECT_EQ(mouse.y, c.flippedY) << c.width << "x" << c.height << " at " << c.windowY;
  }
  onReshape(1024, 768);
}

TEST_F(WindowTest, DisplayFrameAdvancesClockAndInputThenLeavesModelview) {
  float before = frameClock.elapsedMs();
  platformKeyPressed('K');
  onMouseMotion(300, 68);
  glMatrixMode(GL_PROJECTION);
  displayFrame();
  EXPECT_GE(nowMs, before);
  EXPECT_GT(frameClock.dt, 0.0f);
  EXPECT_LE(frameClock.dt, 0.1f);
  EXPECT_EQ(keyHeld['K'], 1);
  EXPECT_EQ(mouse.x, 300);
  EXPECT_EQ(mouse.y, 700);
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  displayFrame();
  EXPECT_EQ(keyHeld['K'], 2);
  platformKeyReleased('K');
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Fills the whole scene white, so a later clear shows in every pixel.
void paintSceneWhite() {
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRectf(0, 0, 1024, 768);
  glEnable(GL_TEXTURE_2D);
}

// Something is drawn first, then one real frame runs: its clear must leave
// black where the drawing was (the back buffer keeps what the frame left in it
// after the swap with this GL; no frame function is registered here, so the
// frame draws nothing).
TEST_F(WindowTest, FrameClearsToBlack) {
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);  // the clear colour is never set
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  paintSceneWhite();
  unsigned char pixel[3] = {0, 0, 0};
  glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  ASSERT_EQ(pixel[0] + pixel[1] + pixel[2], 3 * 255) << "the drawing before the frame is not there";
  displayFrame();
  for (int spot : {10, 300, 700}) {
    unsigned char after[3] = {9, 9, 9};
    glReadPixels(spot, spot, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, after);
    EXPECT_EQ(after[0] + after[1] + after[2], 0) << "at " << spot;
  }
}

// What the registered frame function saw when displayFrame ran it.
struct FrameSeen {
  int runs;
  int keyCounter;
  GLint matrixMode;
  GLfloat modelviewX;
  int pixelSum;
} seen;

void probeFrame() {
  seen.runs += 1;
  seen.keyCounter = keyHeld['P'];
  glGetIntegerv(GL_MATRIX_MODE, &seen.matrixMode);
  GLfloat modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  seen.modelviewX = modelview[12];
  unsigned char pixel[3] = {9, 9, 9};
  glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  seen.pixelSum = pixel[0] + pixel[1] + pixel[2];
}

// The frame function runs once per displayFrame, after the input is taken over
// and the window cleared, with a fresh model-view matrix; once taken back, none runs.
TEST_F(WindowTest, DisplayFrameRunsTheRegisteredFrameAfterInputAndClear) {
  paintSceneWhite();
  glTranslatef(5, 0, 0);
  glMatrixMode(GL_PROJECTION);
  platformKeyPressed('P');
  seen = FrameSeen{};
  setFrameFunction(probeFrame);
  displayFrame();
  setFrameFunction(nullptr);
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.keyCounter, 1);
  EXPECT_EQ(seen.matrixMode, GL_MODELVIEW);
  EXPECT_EQ(seen.modelviewX, 0.0f);
  EXPECT_EQ(seen.pixelSum, 0) << "the frame ran before the clear";
  displayFrame();
  EXPECT_EQ(seen.runs, 1);
  platformKeyReleased('P');
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
