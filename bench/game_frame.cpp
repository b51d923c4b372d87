// Benchmark: the cost of one game frame during play (level NORMAL, shots in the
// air, the real pictures and font) against, measured in the same run and window:
//   - the same frame recorded once into a display list and replayed: the same
//     pictures, states, quads and glyphs with no game logic and no immediate-mode
//     calls, the floor of what the frame's content costs;
//   - one full-window textured quad (the window background picture, opaque);
//   - a frame that only clears and swaps.
// Rounds of each kind take turns; every round gives one ratio per kind against
// the play frame's round next to it, and the median and range of those ratios
// over the rounds are printed. Each frame ends with glFinish so the drawing is
// really done before the clock is read.
//
// Usage: bench_game_frame [folder holding Images/]   (default: the current one)
// Needs a display (for example Xvfb). Depends on the game and the toolkit.
#include <GL/freeglut.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/glut_backend.h"
#include "app/input.h"
#include "bench/repetitions.h"
#include "game/game_state.h"
#include "game/screens.h"
#include "game/startup_assets.h"
#include "gfx/sprite.h"
#include "platform/virtual_keys.h"
#include "text/font.h"
#include "util/file_tools.h"

namespace {

const char* const kFontPath = kGameFonts[kTextFont];  // the font the game draws with

const int kRounds = 9;
const int kFramesPerRound = 100;

bool everyFileThere() {
  for (const PictureEntry& picture : kGamePictures) {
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

// The whole window covered by one textured quad: the window background picture.
void fullWindowQuadFrame(int) {
  frameStart();
  drawSpriteFromCorner(spriteTable[kWindowBackgroundSprite], 0, 0, 1, 1);
  frameEnd();
}

// One playing frame's drawing, recorded once; replayed by recordedFrame.
GLuint recordedList = 0;

void recordOnePlayingFrame() {
  recordedList = glGenLists(1);
  frameStart();
  if (!gameRunning) newGame();
  makeAllGlyphs(fontTable[kTextFont]);  // no glyph can be made inside the list
  glNewList(recordedList, GL_COMPILE);
  gameFrame();
  glEndList();
  glColor3f(1, 1, 1);
}

void recordedFrame(int) {
  frameStart();
  glCallList(recordedList);
  frameEnd();
}

double secondsFor(void (*frame)(int), int frames) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame(i);
  return bench::secondsSince(start);
}

void report(const char* name, const std::vector<double>& seconds,
            const std::vector<double>& playSeconds) {
  std::vector<double> ms;
  for (double s : seconds) ms.push_back(1000.0 * s / kFramesPerRound);
  std::printf("%-38s ", name);
  bench::printSpread(bench::spreadOf(ms), "%.3f");
  std::printf(" ms   play / this ");
  bench::printSpread(bench::spreadOf(bench::ratiosOf(playSeconds, seconds)));
  std::printf("\n");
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
  loadFontOrFail(fontTable[kTextFont], kFontPath, kGameFontSize);

  formationSpeed = 20;
  playerShotSlots = 3;
  newGame();
  mouse.pendingX = 0;  // away from every button
  mouse.pendingY = 0;

  // Warm up every path (the glyphs the frame prints are made on the way), then
  // take turns round by round, each round in another order, so drifts hit all alike.
  secondsFor([](int) { emptyFrame(); }, 50);
  secondsFor(fullWindowQuadFrame, 50);
  secondsFor(playingFrame, 50);
  recordOnePlayingFrame();
  secondsFor(recordedFrame, 50);
  void (*const kinds[])(int) = {playingFrame, recordedFrame, fullWindowQuadFrame,
                                [](int) { emptyFrame(); }};
  const int kindCount = 4;
  std::vector<double> seconds[kindCount];
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < kindCount; ++turn) {
      const int kind = (turn + round) % kindCount;
      seconds[kind].push_back(secondsFor(kinds[kind], kFramesPerRound));
    }
  }
  std::printf("one frame, median (range) of %d interleaved rounds of %d frames\n", kRounds,
              kFramesPerRound);
  report("game frame (play):", seconds[0], seconds[0]);
  report("the same frame replayed from a list:", seconds[1], seconds[0]);
  report("one full-window textured quad:", seconds[2], seconds[0]);
  report("clear and swap only:", seconds[3], seconds[0]);
  return 0;
}
