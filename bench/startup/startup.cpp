// Benchmark: launch to first frame of the game against a minimal GLUT window
// with a textured quad, measured side by side in one run on the same display.
// Each program is started with a preloaded library that notes the time of its
// first buffer swap, its resident memory then and the processor time it has used
// up to it (all its threads, user and system; not the exit that follows), and
// ends it there; the time from just before the launch to that swap is the
// program's start-up. Four ways of starting are measured:
//   - warm: the shader cache of a folder both programs have filled before, each
//     in starts that went on for a while after their first frame (the driver
//     writes its cache on a thread of its own, and a start ended at the first
//     frame leaves part of it unwritten, which no player's earlier game does),
//     on all processors and on one (the driver's cache keys differ with the
//     number of processors, so a cache filled on all is cold on one);
//   - cold: a fresh, empty cache folder for every start, what a new player or a
//     new machine meets (MESA_SHADER_CACHE_DIR);
//   - each of them on all processors and on one processor only (as taskset does).
// Every round starts both programs in every way, in turns whose order changes
// from round to round; each round gives one game / baseline ratio per way and
// figure, and the median and range of those ratios are printed. Between starts
// the run pauses, so a server that resets when its last client leaves (a session
// with the game as its only client) is ready for the next one. Also printed: the
// shader cache entries each program's filling start adds (the baseline's first),
// the shaders of distinct drawing states that a cold start compiles.
//
// Usage: bench_startup [folder holding Images/] [rounds] [game program]
// (default: the build folder, 7 rounds, the game of this build; another build's
// game can be timed against the same baseline). Needs a display (for example Xvfb).
// Dependencies: POSIX processes and pipes, Linux processor affinity.
#include <ftw.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/repetitions.h"

namespace {

const int kDefaultRounds = 7;
const int kSwapWaitMs = 30000;  // a program that shows nothing within 30 s has failed
// Pause after each program ends: a server that resets when its last client
// leaves (a kiosk session) is ready again well within it.
const long kSettleNs = 400L * 1000 * 1000;
// How long a start that fills the warm cache goes on after its first frame.
const char* const kFillLingerMs = "2000";

long long monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Way {
  const char* name;
  bool cold;
  bool oneProcessor;
};
const Way kWays[] = {
    {"warm shader cache, all processors", false, false},
    {"cold shader cache, all processors", true, false},
    {"warm shader cache, one processor ", false, true},
    {"cold shader cache, one processor ", true, true},
};
const int kWayCount = 4;

// The first processor this run may use: the one a one-processor start is pinned to.
int firstProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) return cpu;
  }
  return 0;
}

[[noreturn]] void startProgram(const char* program, const std::string& folder,
                               const std::string& cacheFolder, bool oneProcessor, bool filling,
                               int swapFd) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  if (oneProcessor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(firstProcessor(), &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(125);
  }
  setenv("MESA_SHADER_CACHE_DIR", cacheFolder.c_str(), 1);
  setenv("MESA_GLSL_CACHE_DIR", cacheFolder.c_str(), 1);
  setenv("LD_PRELOAD", FIRST_SWAP_LIBRARY, 1);
  setenv("FIRST_SWAP_FD", std::to_string(swapFd).c_str(), 1);
  if (filling) setenv("FIRST_SWAP_LINGER_MS", kFillLingerMs, 1);
  execl(program, program, static_cast<char*>(nullptr));
  _exit(127);
}

struct Start {
  bool shown = false;
  double wallMs = 0;
  double processorMs = 0;
  double residentMiB = 0;
};

// One start of program (run in folder) up to its first swap; a filling start
// goes on for a while after it (its figures are not used).
Start startOnce(const char* program, const std::string& folder, const std::string& cacheFolder,
                bool oneProcessor, bool filling = false) {
  Start start;
  int fds[2];
  if (pipe(fds) != 0) return start;
  long long launchedNs = monotonicNs();
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    startProgram(program, folder, cacheFolder, oneProcessor, filling, fds[1]);
  }
  close(fds[1]);
  char line[64] = {};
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
  if (length <= 0) return start;
  long long swapNs = 0;
  long residentKiB = 0;
  long long processorUs = 0;
  if (std::sscanf(line, "%lld %ld %lld", &swapNs, &residentKiB, &processorUs) < 3) return start;
  start.shown = true;
  start.wallMs = static_cast<double>(swapNs - launchedNs) / 1e6;
  start.residentMiB = residentKiB / 1024.0;
  start.processorMs = static_cast<double>(processorUs) / 1e3;
  return start;
}

int removeEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

void removeFolder(const std::string& folder) {
  nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Shader cache entries under folder: its files but the cache's own index.
int entriesCounted = 0;
int countEntry(const char* path, const struct stat*, int type, FTW* place) {
  if (type == FTW_F && std::string(path + place->base) != "index") ++entriesCounted;
  return 0;
}

int cacheEntries(const std::string& folder) {
  entriesCounted = 0;
  nftw(folder.c_str(), countEntry, 16, FTW_PHYS);
  return entriesCounted;
}

// A new empty folder, empty text when none can be made (never a folder of others'
// files, since the run removes the cache folders it uses).
std::string newFolder() {
  char name[] = "/tmp/zentrova-bench-cache-XXXXXX";
  const char* made = mkdtemp(name);
  return made != nullptr ? made : "";
}

struct Series {
  std::vector<double> wallMs, processorMs, residentMiB;
  void add(const Start& s) {
    wallMs.push_back(s.wallMs);
    processorMs.push_back(s.processorMs);
    residentMiB.push_back(s.residentMiB);
  }
};

void printFigure(const char* what, const std::vector<double>& game,
                 const std::vector<double>& baseline, const char* unit) {
  std::printf("    %-10s baseline ", what);
  bench::printSpread(bench::spreadOf(baseline), "%.1f");
  std::printf(" %s  game ", unit);
  bench::printSpread(bench::spreadOf(game), "%.1f");
  std::printf(" %s  ratio ", unit);
  bench::printSpread(bench::spreadOf(bench::ratiosOf(game, baseline)));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : BUILD_FOLDER;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRounds;
  const char* gameProgram = argc > 3 ? argv[3] : GAME_PROGRAM;
  const char* programs[2] = {BASELINE_PROGRAM, gameProgram};

  // The warm cache: one folder, filled by a first start of each program that
  // goes on for a while after its first frame.
  // The driver's cache keys depend on the number of processors a program may use,
  // so the folder is filled on all processors and on one. The entries each
  // program adds on all processors are the shaders its first frame compiles on a
  // cold cache.
  const std::string warmFolder = newFolder();
  if (warmFolder.empty()) {
    std::fprintf(stderr, "no folder for the shader cache under /tmp\n");
    return 1;
  }
  int compiled[2] = {0, 0};
  for (bool oneProcessor : {false, true}) {
    for (int which = 0; which < 2; ++which) {
      const int before = cacheEntries(warmFolder);
      if (!startOnce(programs[which], folder, warmFolder, oneProcessor, true).shown) {
        std::fprintf(stderr, "%s showed no frame\n", programs[which]);
        removeFolder(warmFolder);
        return 1;
      }
      if (!oneProcessor) compiled[which] = cacheEntries(warmFolder) - before;
    }
  }
  Series series[kWayCount][2];
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2 * kWayCount; ++turn) {
      const int slot = (turn + 3 * round) % (2 * kWayCount);
      const Way& way = kWays[slot / 2];
      const int which = (slot + round) % 2;  // baseline first in one round, game in the next
      const std::string cacheFolder = way.cold ? newFolder() : warmFolder;
      if (cacheFolder.empty()) {
        std::fprintf(stderr, "no folder for a cold shader cache under /tmp\n");
        removeFolder(warmFolder);
        return 1;
      }
      Start start = startOnce(programs[which], folder, cacheFolder, way.oneProcessor);
      if (way.cold) removeFolder(cacheFolder);
      if (!start.shown) {
        std::fprintf(stderr, "%s showed no frame\n", which ? "the game" : "the baseline");
        removeFolder(warmFolder);
        return 1;
      }
      series[slot / 2][which].add(start);
    }
  }
  removeFolder(warmFolder);

  std::printf("launch to first frame, game against a minimal GLUT window with a textured quad,\n");
  std::printf("median (range) of %d interleaved rounds:\n", rounds);
  std::printf("  shader cache entries written by a first start: baseline %d, game %d\n",
              compiled[0], compiled[1]);
  for (int w = 0; w < kWayCount; ++w) {
    const Series& baseline = series[w][0];
    const Series& game = series[w][1];
    std::printf("  %s\n", kWays[w].name);
    printFigure("wall", game.wallMs, baseline.wallMs, "ms");
    printFigure("processor", game.processorMs, baseline.processorMs, "ms");
    printFigure("resident", game.residentMiB, baseline.residentMiB, "MiB");
  }
  return 0;
}
