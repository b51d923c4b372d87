// Speed of Sorter::sortValues against std::sort on the same floats, for 1,000
// and 100,000 values in four shapes: random, already in order, in reverse order
// and few distinct values (eight). Each repetition times both routines on the
// same fresh arrays, taking turns which goes first, and gives one ratio
// sortValues time / std::sort time; printed are the median and range of those
// ratios (and of the times) over the repetitions of this run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/repetitions.h"
#include "math/sorter.h"

namespace {

const int kRepetitions = 9;

enum class Shape { random, sorted, reversed, fewDistinct };
const Shape kShapes[] = {Shape::random, Shape::sorted, Shape::reversed, Shape::fewDistinct};

const char* nameOf(Shape shape) {
  switch (shape) {
    case Shape::random: return "random";
    case Shape::sorted: return "sorted";
    case Shape::reversed: return "reversed";
    case Shape::fewDistinct: return "few distinct";
  }
  return "";
}

std::vector<float> arrayOf(Shape shape, int n, std::mt19937& random) {
  std::uniform_real_distribution<float> value(-1e6f, 1e6f);
  std::vector<float> values(static_cast<size_t>(n));
  for (float& v : values) v = value(random);
  if (shape == Shape::sorted) std::sort(values.begin(), values.end());
  if (shape == Shape::reversed)
    std::sort(values.begin(), values.end(), [](float a, float b) { return a > b; });
  if (shape == Shape::fewDistinct) {
    for (float& v : values) v = static_cast<float>(random() % 8);
  }
  return values;
}

// Seconds to sort every array of the batch (copies of it, made before the clock starts).
template <typename SortOnce>
double batchSeconds(const std::vector<std::vector<float>>& batch, SortOnce sortOnce) {
  std::vector<std::vector<float>> work = batch;
  volatile float sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::vector<float>& values : work) sortOnce(values);
  const double seconds = bench::secondsSince(start);
  for (const std::vector<float>& values : work) sink = sink + values[values.size() / 2];
  return seconds;
}

void compare(Shape shape, int n, int arraysPerBatch) {
  std::mt19937 random(2024);
  std::vector<double> standard, merge;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    std::vector<std::vector<float>> batch;
    for (int i = 0; i < arraysPerBatch; ++i) batch.push_back(arrayOf(shape, n, random));
    auto byStd = [](std::vector<float>& w) { std::sort(w.begin(), w.end()); };
    auto bySorter = [](std::vector<float>& w) {
      sorter.sortValues(w.data(), static_cast<int>(w.size()), w.data());
    };
    if (repetition % 2 == 0) {
      standard.push_back(batchSeconds(batch, byStd));
      merge.push_back(batchSeconds(batch, bySorter));
    } else {
      merge.push_back(batchSeconds(batch, bySorter));
      standard.push_back(batchSeconds(batch, byStd));
    }
  }
  std::vector<double> standardUs, mergeUs;
  for (double s : standard) standardUs.push_back(s * 1e6 / arraysPerBatch);
  for (double s : merge) mergeUs.push_back(s * 1e6 / arraysPerBatch);
  std::printf("n=%-7d %-13s std::sort ", n, nameOf(shape));
  bench::printSpread(bench::spreadOf(standardUs), "%.1f");
  std::printf(" us  sortValues ");
  bench::printSpread(bench::spreadOf(mergeUs), "%.1f");
  std::printf(" us  ratio ");
  bench::printSpread(bench::spreadOf(bench::ratiosOf(merge, standard)));
  std::printf("\n");
}

}  // namespace

int main() {
  std::printf("sortValues / std::sort, median (range) of %d interleaved repetitions\n",
              kRepetitions);
  for (Shape shape : kShapes) {
    compare(shape, 1000, 200);
    compare(shape, 100000, 3);
  }
  return 0;
}
