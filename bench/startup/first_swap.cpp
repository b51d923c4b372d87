// Preloaded into a program whose start-up is timed: its first glXSwapBuffers
// shows the first frame, then the monotonic time in nanoseconds is written to
// the file descriptor named by FIRST_SWAP_FD and the process ends at once.
// Dependencies: GLX, the dynamic loader.
#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (realSwap != nullptr) realSwap(display, drawable);
  glFinish();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* fdName = std::getenv("FIRST_SWAP_FD");
  if (fdName != nullptr) {
    char line[32];
    long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    int length = std::snprintf(line, sizeof line, "%lld\n", ns);
    ssize_t written = write(std::atoi(fdName), line, static_cast<size_t>(length));
    (void)written;
  }
  _exit(0);
}
