// Benchmark: the cost of one game frame during play (level NORMAL, shots in the
// air, the real pictures and font) against a frame that only clears and swaps,
// measured in the same run and window. Prints both as milliseconds and frames
// per second, and their ratio. Each frame ends with glFinish so the drawing is
// really done before the clock is read.
//
// Usage: bench_game_frame [folder holding Images/]   (default: the current one)
// Needs a display (for example Xvfb). Depends on the game and the toolkit.
#include <GL/freeglut.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/glut_backend.h"
#include "app/input.h"
#include "game/game_state.h"
#include "game/screens.h"
#include "game/startup_assets.h"
#include "platform/virtual_keys.h"
#include "text/font.h"
#include "util/file_tools.h"

namespace {

const char* const kFontPath = gameFonts[kTextFont];  // the font the game draws with

const int kRounds = 5;
const int kFramesPerRound = 300;

bool everyFileThere() {
  for (const PictureEntry& picture : gamePictures) {
    if (!fileTools.fileExists(picture.path)) return false;
  }
  return fileTools.fileExists(kFontPath);
}

// What displayFrame does around gameFrame: clock, input, clear, then swap.
void frameStart() {
  frameClock.tick();
  keyboard.update();
  mouse.update();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void frameEnd() {
  glutSwapBuffers();
  glFinish();
}

void emptyFrame() {
  frameStart();
  frameEnd();
}

// A playing frame; Space is pressed every tenth frame so shots stay in the air,
// and a game that ends is started again.
void playingFrame(int index) {
  frameStart();
  if (!gameRunning) newGame();
  keyHeld[VK_SPACE] = (index % 10 == 0) ? 1 : 0;
  gameFrame();
  frameEnd();
}

double secondsFor(void (*frame)(int), int frames) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame(i);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

void report(const char* name, double seconds, int frames) {
  double ms = 1000.0 * seconds / frames;
  std::printf("%-22s %8.3f ms per frame  %8.1f frames per second\n", name, ms, 1000.0 / ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && chdir(argv[1]) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", argv[1]);
    return 1;
  }
  if (!everyFileThere()) {
    std::fprintf(stderr, "no complete Images folder here; give the folder that holds it\n");
    return 1;
  }
  app.createWindow(1024, 768, "03-Zentrova");
  onReshape(1024, 768);
  loadGamePictures();
  loadFontOrFail(fontTable[kTextFont], kFontPath, gameFontSize);

  formationSpeed = 20;
  playerShotSlots = 3;
  newGame();
  mouse.pendingX = 0;  // away from every button
  mouse.pendingY = 0;

  // Warm up both paths, then alternate rounds so drifts hit both alike.
  secondsFor([](int) { emptyFrame(); }, 50);
  secondsFor(playingFrame, 50);
  double emptySeconds = 0;
  double gameSeconds = 0;
  for (int round = 0; round < kRounds; ++round) {
    emptySeconds += secondsFor([](int) { emptyFrame(); }, kFramesPerRound);
    gameSeconds += secondsFor(playingFrame, kFramesPerRound);
  }
  int frames = kRounds * kFramesPerRound;
  report("clear and swap only:", emptySeconds, frames);
  report("game frame (play):", gameSeconds, frames);
  std::printf("ratio game / baseline: %.2f\n", gameSeconds / emptySeconds);
  return 0;
}
