// Speed of Sorter::sortValues (merge sort with temporary arrays per level)
// against std::sort on the same random floats, for 1,000 and 100,000 values.
// Every repetition sorts a fresh array of the same distribution. Each figure is
// the median of repeated runs; results are printed as the ratio merge sort time
// / std::sort time measured in this run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "math/sorter.h"

namespace {

using Clock = std::chrono::steady_clock;

double medianOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Median time in seconds of one sort by the given routine. Every repetition
// sorts fresh random floats of the same distribution, drawn before the clock
// starts; re-sorting one array would let the branch predictor learn it. Each
// routine draws from the same seed, so both sort the same sequence of arrays.
template <typename SortOnce>
double medianSeconds(int n, int repeats, SortOnce sortOnce) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> value(-1e6f, 1e6f);
  std::vector<double> samples;
  std::vector<float> work(n);
  volatile float sink = 0;
  for (int r = 0; r < repeats; ++r) {
    for (float& v : work) v = value(random);
    const Clock::time_point begin = Clock::now();
    sortOnce(work);
    const Clock::time_point end = Clock::now();
    sink = sink + work[work.size() / 2];
    samples.push_back(std::chrono::duration<double>(end - begin).count());
  }
  return medianOf(samples);
}

void compare(int n, int repeats) {
  const double baseline =
      medianSeconds(n, repeats, [](std::vector<float>& w) { std::sort(w.begin(), w.end()); });
  const double merge = medianSeconds(n, repeats, [](std::vector<float>& w) {
    sorter.sortValues(w.data(), int(w.size()), w.data());
  });
  std::printf("n=%-7d std::sort %10.1f us   sortValues %10.1f us   ratio %.2f\n", n, baseline * 1e6,
              merge * 1e6, merge / baseline);
}

}  // namespace

int main() {
  compare(1000, 501);
  compare(100000, 31);
  return 0;
}
