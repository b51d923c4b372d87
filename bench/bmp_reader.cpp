// Speed of the toolkit's BMP reader (readBmp: a packed red-green-blue buffer, top
// row first) against SDL_LoadBMP (a surface in the file's own blue-green-red
// order) on the same 1024 x 768 24-bit file, in the same run. The two are run in
// turn, so both see the same warm file cache; each figure is the median of the
// repeats. Printed: microseconds per read, and user-space instructions per read
// where the kernel lets the process count them; then the ratios reader / SDL.
//
// Usage: bench_bmp_reader [repeats]   (default 201)
// Depends on the toolkit's BMP reader, SDL 1.2 and tools/bmp_writer.h.
#include "gfx/bmp_reader.h"

#include <SDL/SDL.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bmp_writer.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;

using Clock = std::chrono::steady_clock;

// Counts the user-space instructions of this thread; unavailable when the kernel refuses.
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool available() const { return fd_ >= 0; }
  void start() {
    if (fd_ < 0) return;
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  double stop() {
    if (fd_ < 0) return 0;
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != sizeof count) return 0;
    return static_cast<double>(count);
  }

 private:
  int fd_ = -1;
};

struct Samples {
  std::vector<double> microseconds;
  std::vector<double> instructions;
};

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A picture with every byte varying, written where the benchmark can read it.
std::string writePicture() {
  char folder[] = "/tmp/bench-bmp-XXXXXX";
  if (mkdtemp(folder) == nullptr) return "";
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 31 + i / 4096);
  const std::string path = std::string(folder) + "/picture.bmp";
  return bmpwriter::writeBmp(path, kWidth, kHeight, rgb.data()) ? path : "";
}

template <typename ReadOnce>
void measure(Samples& samples, InstructionCounter& counter, ReadOnce readOnce) {
  counter.start();
  const Clock::time_point begin = Clock::now();
  readOnce();
  const Clock::time_point end = Clock::now();
  samples.instructions.push_back(counter.stop());
  samples.microseconds.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
  const std::string path = writePicture();
  if (path.empty()) {
    std::fprintf(stderr, "bench_bmp_reader: cannot write the picture\n");
    return 1;
  }
  InstructionCounter counter;
  Samples reader, sdl;
  volatile unsigned sink = 0;
  for (int r = 0; r < repeats; ++r) {
    measure(sdl, counter, [&] {
      SDL_Surface* surface = SDL_LoadBMP(path.c_str());
      if (surface == nullptr) std::abort();
      sink = sink + static_cast<const unsigned char*>(surface->pixels)[kWidth];
      SDL_FreeSurface(surface);
    });
    measure(reader, counter, [&] {
      unsigned char* pixels = nullptr;
      int32_t width = 0, height = 0;
      readBmp(path, pixels, width, height, 3);
      sink = sink + pixels[kWidth];
      std::free(pixels);
    });
  }
  std::remove(path.c_str());
  std::remove(path.substr(0, path.rfind('/')).c_str());

  const double sdlTime = medianOf(sdl.microseconds), readerTime = medianOf(reader.microseconds);
  std::printf("%d x %d BMP, median of %d reads each\n", kWidth, kHeight, repeats);
  std::printf("SDL_LoadBMP %10.1f us   readBmp %10.1f us   time ratio %.2f\n", sdlTime, readerTime,
              readerTime / sdlTime);
  if (counter.available()) {
    const double sdlCount = medianOf(sdl.instructions);
    const double readerCount = medianOf(reader.instructions);
    std::printf("SDL_LoadBMP %10.0f ins  readBmp %10.0f ins  instruction ratio %.2f\n", sdlCount,
                readerCount, readerCount / sdlCount);
  } else {
    std::printf("instruction counts: not available here (perf events refused)\n");
  }
  return 0;
}
