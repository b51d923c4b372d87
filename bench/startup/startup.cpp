// Benchmark: launch to first frame of the game against a minimal GLUT window
// with a textured quad, measured side by side in one run on the same display.
// Each program is started with a preloaded library that notes the time of its
// first buffer swap and ends it there; the time from just before the launch to
// that swap is the program's start-up. The two programs take turns, each round
// in the other order, and the medians are compared. Between starts the run
// pauses, so a server that resets when its last client leaves (a session with
// the game as its only client) is ready for the next one.
//
// Usage: bench_startup [folder holding Images/] [rounds] [game program]
// (default: the build folder, 15 rounds, the game of this build; another
// build's game can be timed against the same baseline). Needs a display (for
// example Xvfb).
// Dependencies: POSIX processes and pipes.
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kDefaultRounds = 15;
const int kSwapWaitMs = 30000;  // a program that shows nothing within 30 s has failed
// Pause after each program ends: a server that resets when its last client
// leaves (a kiosk session) is ready again well within it.
const long kSettleNs = 400L * 1000 * 1000;

long long monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void startProgram(const char* program, const std::string& folder, int swapFd) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  setenv("LD_PRELOAD", FIRST_SWAP_LIBRARY, 1);
  setenv("FIRST_SWAP_FD", std::to_string(swapFd).c_str(), 1);
  execl(program, program, static_cast<char*>(nullptr));
  _exit(127);
}

// Milliseconds from the launch of program (run in folder) to its first swap;
// negative when it ended or hung without one.
double startUpMs(const char* program, const std::string& folder) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  long long launchedNs = monotonicNs();
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    startProgram(program, folder, fds[1]);
  }
  close(fds[1]);
  char line[32] = {};
  ssize_t length = 0;
  pollfd ready{fds[0], POLLIN, 0};
  if (child > 0 && poll(&ready, 1, kSwapWaitMs) == 1) {
    length = read(fds[0], line, sizeof line - 1);
  }
  close(fds[0]);
  if (child > 0) {
    if (length <= 0) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  timespec settle{0, kSettleNs};
  nanosleep(&settle, nullptr);
  if (length <= 0) return -1;
  return static_cast<double>(std::atoll(line) - launchedNs) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : BUILD_FOLDER;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  const char* gameProgram = argc > 3 ? argv[3] : GAME_PROGRAM;
  std::vector<double> game, baseline;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool gameTurn = (turn == round % 2);
      double ms = startUpMs(gameTurn ? gameProgram : BASELINE_PROGRAM, folder);
      if (ms < 0) {
        std::fprintf(stderr, "%s showed no frame\n", gameTurn ? "the game" : "the baseline");
        return 1;
      }
      (gameTurn ? game : baseline).push_back(ms);
    }
  }
  double gameMs = median(game);
  double baselineMs = median(baseline);
  std::printf("launch to first frame, median of %d starts each:\n", rounds);
  std::printf("  minimal GLUT window with a textured quad: %7.1f ms (fastest %.1f)\n", baselineMs,
              *std::min_element(baseline.begin(), baseline.end()));
  std::printf("  the game:                                 %7.1f ms (fastest %.1f)\n", gameMs,
              *std::min_element(game.begin(), game.end()));
  std::printf("  ratio game / baseline: %.2f\n", gameMs / baselineMs);
  return 0;
}
