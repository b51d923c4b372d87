// Preloaded into a program whose start-up is timed: its first glXSwapBuffers
// shows the first frame, then the monotonic time in nanoseconds, the program's
// resident memory at that moment (KiB, from /proc/self/status) and the processor
// time it has used so far (microseconds, all its threads, user and system) are
// written as one line to the file descriptor named by FIRST_SWAP_FD, and the
// process ends: at once, or after FIRST_SWAP_LINGER_MS milliseconds when that is
// set, so that work the driver finishes on threads of its own after the first
// frame (writing its shader cache) is done as in a program that goes on running.
// Dependencies: GLX, the dynamic loader, Linux /proc.
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long residentKiB() {
  int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return -1;
  char text[4096];
  ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) return -1;
  text[length] = '\0';
  const char* line = std::strstr(text, "VmRSS:");
  return line != nullptr ? std::atol(line + 6) : -1;
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (realSwap != nullptr) realSwap(display, drawable);
  glFinish();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* fdName = std::getenv("FIRST_SWAP_FD");
  if (fdName != nullptr) {
    char line[64];
    long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long processorUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                                  usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    int length =
        std::snprintf(line, sizeof line, "%lld %ld %lld\n", ns, residentKiB(), processorUs);
    ssize_t written = write(std::atoi(fdName), line, static_cast<size_t>(length));
    (void)written;
  }
  const char* linger = std::getenv("FIRST_SWAP_LINGER_MS");
  if (linger != nullptr) {
    const long ms = std::atol(linger);
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
  _exit(0);
}
