// The window, its fixed projection and one pass of the frame loop, in a real
// GL context on the test display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "platform/keyboard.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app.createWindow(1024, 768, "03-Zentrova"); }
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
  EXPECT_EQ(windowHeight, 768.0f);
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

TEST_F(WindowTest, FrameClearsToBlack) {
  displayFrame();
  glDrawBuffer(GL_BACK);
  glClear(GL_COLOR_BUFFER_BIT);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);  // the clear colour is never set
  unsigned char pixel[3] = {9, 9, 9};
  glReadBuffer(GL_BACK);
  glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0);
}

}  // namespace
