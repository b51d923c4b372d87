// How wildcardMatches grows with the number of stars: patterns "*a*a...*a*b" of n
// stars against n letters 'a' (never a match, the slowest case), for n from 1,000 to
// 8,000. Each figure is the median of repeated runs; printed as the ratio against the
// n = 1,000 time of this run and as the growth exponent per doubling (2 means the
// time grows with the pattern's length times the name's, 3 would be cubic).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32_files.h"

namespace {

using Clock = std::chrono::steady_clock;

double medianSecondsFor(size_t stars, int repeats) {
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
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main() {
  const double baseline = medianSecondsFor(1000, 15);
  double previous = baseline;
  std::printf("stars=%-5d %9.2f ms   baseline\n", 1000, baseline * 1e3);
  for (size_t stars : {2000, 4000, 8000}) {
    const double seconds = medianSecondsFor(stars, 7);
    std::printf("stars=%-5zu %9.2f ms   ratio %7.1f   exponent %.2f\n", stars, seconds * 1e3,
                seconds / baseline, std::log2(seconds / previous));
    previous = seconds;
  }
  return 0;
}
