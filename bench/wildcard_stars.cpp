// How wildcardMatches grows with the number of stars: patterns "*a*a...*a*b" of n
// stars against n letters 'a' (never a match, the slowest case), for n from 1,000 to
// 8,000. Each figure is the median of repeated runs, with their range; printed with
// the ratio of medians against the n = 1,000 time of this run and the growth exponent
// per doubling (2 means the time grows with the pattern's length times the name's,
// 3 would be cubic).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "platform/win32_files.h"

namespace {

using Clock = std::chrono::steady_clock;

bench::Spread secondsFor(size_t stars, int repeats) {
  std::string pattern;
  for (size_t i = 0; i < stars; ++i) pattern += "*a";
  pattern += "*b";
  const std::string name(stars, 'a');
  std::vector<double> samples;
  volatile bool sink = false;
  for (int r = 0; r < repeats; ++r) {
    const Clock::time_point begin = Clock::now();
    sink = sink || wildcardMatches(pattern, name);
    samples.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  return bench::spreadOf(samples);
}

void printRow(size_t stars, const bench::Spread& s) {
  std::printf("stars=%-5zu %9.2f ms (%.2f-%.2f)", stars, s.median * 1e3, s.lowest * 1e3,
              s.highest * 1e3);
}

}  // namespace

int main() {
  const bench::Spread baseline = secondsFor(1000, 15);
  double previous = baseline.median;
  printRow(1000, baseline);
  std::printf("   baseline\n");
  for (size_t stars : {2000, 4000, 8000}) {
    const bench::Spread s = secondsFor(stars, 7);
    printRow(stars, s);
    std::printf("   ratio %7.1f   exponent %.2f\n", s.median / baseline.median,
                std::log2(s.median / previous));
    previous = s.median;
  }
  return 0;
}
