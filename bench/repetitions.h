// What the benchmarks print: a figure over repetitions is its median with the
// range (lowest and highest), never the best alone. Ratios are taken per
// repetition, between measurements made next to each other, so a drift in the
// machine's load hits both sides of a ratio alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

struct Spread {
  double median;
  double lowest;
  double highest;
};

inline Spread spreadOf(std::vector<double> samples) {
  if (samples.empty()) return Spread{0, 0, 0};
  std::sort(samples.begin(), samples.end());
  const size_t middle = samples.size() / 2;
  const double median =
      samples.size() % 2 ? samples[middle] : 0.5 * (samples[middle - 1] + samples[middle]);
  return Spread{median, samples.front(), samples.back()};
}

// Per-repetition ratios of two series measured side by side.
inline std::vector<double> ratiosOf(const std::vector<double>& top,
                                    const std::vector<double>& bottom) {
  std::vector<double> ratios;
  for (size_t i = 0; i < top.size() && i < bottom.size(); ++i) ratios.push_back(top[i] / bottom[i]);
  return ratios;
}

// "12.34 (11.90-13.02)": median and range, with the given printf conversion.
inline void printSpread(const Spread& s, const char* conversion = "%.2f") {
  std::printf(conversion, s.median);
  std::printf(" (");
  std::printf(conversion, s.lowest);
  std::printf("-");
  std::printf(conversion, s.highest);
  std::printf(")");
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
