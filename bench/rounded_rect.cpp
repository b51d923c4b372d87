// Benchmark: the rounded rectangle drawn through its static vertex arrays
// against the same strip in immediate mode (the baseline), at the largest
// corner count (30 segments, 128 vertices), measured in the same run and
// window. Also the rounded slab (two array faces plus sides and edges) for
// scale. The three are timed in turn within each round, in an order that changes
// from round to round; each timing ends with glFinish so the drawing is really
// done before the clock is read. Prints the median and range over the rounds of
// the microseconds per shape and of the per-round ratios to the baseline.
//
// Usage: bench_rounded_rect. Needs a display (for example Xvfb). Depends on
// freeglut and the toolkit's shapes.
#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/repetitions.h"
#include "scene3d/shapes.h"

namespace {

const int kRounds = 9;
const int kShapesPerRound = 4000;

// One timing of kShapesPerRound shapes, in microseconds per shape.
double microsecondsPerShape(const std::function<void(int)>& drawOne) {
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kShapesPerRound; ++i) drawOne(i);
  glFinish();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kShapesPerRound;
}

void setUpView() {
  glViewport(0, 0, 512, 512);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 512, 0, 512, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
}

// Small shapes spread over the window so that filling does not dominate.
float spreadX(int i) { return static_cast<float>(20 + (i * 37) % 470); }
float spreadY(int i) { return static_cast<float>(20 + (i * 53) % 470); }

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(512, 512);
  glutCreateWindow("bench_rounded_rect");
  setUpView();

  const std::function<void(int)> ways[3] = {
      [](int i) { drawRoundedRect(spreadX(i), spreadY(i), 0, 30, 20, 0.5f, 30); },
      [](int i) { drawRoundedRectArrays(spreadX(i), spreadY(i), 0, 30, 20, 0.5f, 30); },
      [](int i) {
        drawRoundedSlab(spreadX(i), spreadY(i), 0, 30, 20, 6, 0.5f, 30, 20, 30, 10, -1, -1);
      },
  };
  const char* names[3] = {"immediate mode (baseline)", "static vertex arrays", "rounded slab"};
  std::vector<double> times[3];
  microsecondsPerShape(ways[0]);  // a first pass that sets up the driver's state
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      const int way = (turn + round) % 3;
      times[way].push_back(microsecondsPerShape(ways[way]));
    }
  }

  std::printf("rounded rectangle, 30 segments (128 vertices), median (range) of %d interleaved\n",
              kRounds);
  std::printf("rounds of %d shapes:\n", kShapesPerRound);
  for (int way = 0; way < 3; ++way) {
    std::printf("  %-27s ", names[way]);
    bench::printSpread(bench::spreadOf(times[way]), "%.3f");
    std::printf(" us   / baseline ");
    bench::printSpread(bench::spreadOf(bench::ratiosOf(times[way], times[0])));
    std::printf("\n");
  }
  return 0;
}
