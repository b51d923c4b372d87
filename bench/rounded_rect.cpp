// Benchmark: the rounded rectangle drawn through its static vertex arrays
// against the same strip in immediate mode (the baseline), at the largest
// corner count (30 segments, 128 vertices), measured in the same run and
// window. Also the rounded slab (two array faces plus sides and edges) for
// scale. Each round ends with glFinish so the drawing is really done before the
// clock is read. Prints microseconds per shape and the ratios to the baseline.
//
// Usage: bench_rounded_rect. Needs a display (for example Xvfb). Depends on
// freeglut and the toolkit's shapes.
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "scene3d/shapes.h"

namespace {

const int kRounds = 7;
const int kShapesPerRound = 4000;

// Best time of kRounds rounds, in microseconds per shape.
double microsecondsPerShape(const std::function<void(int)>& drawOne) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kShapesPerRound; ++i) drawOne(i);
    glFinish();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / kShapesPerRound);
  }
  return best;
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

  const double immediate = microsecondsPerShape(
      [](int i) { drawRoundedRect(spreadX(i), spreadY(i), 0, 30, 20, 0.5f, 30); });
  const double arrays = microsecondsPerShape(
      [](int i) { drawRoundedRectArrays(spreadX(i), spreadY(i), 0, 30, 20, 0.5f, 30); });
  const double slab = microsecondsPerShape([](int i) {
    drawRoundedSlab(spreadX(i), spreadY(i), 0, 30, 20, 6, 0.5f, 30, 20, 30, 10, -1, -1);
  });

  std::printf("rounded rectangle, 30 segments (128 vertices), best of %d rounds of %d\n", kRounds,
              kShapesPerRound);
  std::printf("  immediate mode (baseline)  %8.3f us   1.00\n", immediate);
  std::printf("  static vertex arrays       %8.3f us   %.2f\n", arrays, arrays / immediate);
  std::printf("  rounded slab               %8.3f us   %.2f\n", slab, slab / immediate);
  return 0;
}
