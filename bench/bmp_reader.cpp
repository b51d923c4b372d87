// Speed of the toolkit's BMP reader (readBmp: a packed red-green-blue buffer, top
// row first) against SDL_LoadBMP (a surface in the file's own pixel layout) and
// stb_image (stbi_load asked for 3 channels: the same packed rows, top row first,
// so it does the same swap and flip) on the same 1024 x 768 file, in the same
// run, for three layouts: 24 bits under
// the 54-byte header; 8 bits through a 256-colour table (40-byte header); 32-bit
// bit fields under a 124-byte header, as ImageMagick writes a picture
// with alpha. Before timing, both readers' pictures are checked against the
// picture written. The readers are run in turn, so all see the same warm file
// cache; each figure is the median of the repeats with their range, and each
// ratio is taken per repeat between reads made next to each other. Printed per
// layout: microseconds per read, and user-space instructions per read where the
// kernel lets the process count them; then the ratios readBmp / other reader.
//
// SDL_LoadBMP leaves 8-bit pictures as indices with their palette, while readBmp
// puts out 3 bytes a pixel: so a second baseline is SDL_LoadBMP followed by
// SDL_ConvertSurface to packed red, green, blue (what a caller of SDL needs for
// the same texture), and the ratio against it is printed too.
//
// Usage: bench_bmp_reader [repeats]   (default 201)
// Depends on the toolkit's BMP reader, SDL 1.2, stb_image (Debian's libstb) and
// tools/bmp_writer.h.
#include "gfx/bmp_reader.h"

#include <SDL/SDL.h>
#include <linux/perf_event.h>
#include <stb_image.h>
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

#include "bench/repetitions.h"
#include "platform/native_path.h"
#include "tools/bmp_writer.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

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


// The picture of the 24 and 32-bit files: every byte varying.
Bytes truePicture() {
  Bytes rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 31 + i / 4096);
  return rgb;
}

// The 8-bit picture's indices and its table of 256 colours.
unsigned char indexAt(size_t pixel) { return static_cast<unsigned char>(pixel * 7 + pixel / 1000); }
void colourOf(unsigned index, unsigned char rgb[3]) {
  rgb[0] = static_cast<unsigned char>(index * 53 + 7);
  rgb[1] = static_cast<unsigned char>(index * 97 + 1);
  rgb[2] = static_cast<unsigned char>(255 - index);
}

Bytes indexedPicture() {
  Bytes rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (size_t i = 0; i < rgb.size() / 3; ++i) colourOf(indexAt(i), &rgb[3 * i]);
  return rgb;
}

// 8 bits: a 40-byte header, the whole table, rows of indices bottom row first.
Bytes encode8Bit() {
  const size_t stride = (kWidth + 3) / 4 * 4;
  bmpwriter::BmpParts p;
  p.width = kWidth, p.height = kHeight, p.bits = 8, p.coloursUsed = 256, p.pixelsPerMetre = 2835;
  for (unsigned i = 0; i < 256; ++i) {
    unsigned char rgb[3];
    colourOf(i, rgb);
    p.table.insert(p.table.end(), {rgb[2], rgb[1], rgb[0], 0});
  }
  for (int fileRow = 0; fileRow < kHeight; ++fileRow) {
    const size_t y = static_cast<size_t>(kHeight - 1 - fileRow);
    Bytes row(stride, 0);
    for (size_t x = 0; x < kWidth; ++x) row[x] = indexAt(y * kWidth + x);
    p.data.insert(p.data.end(), row.begin(), row.end());
  }
  return bmpwriter::encodeBmpParts(p);
}

// 32 bits: a 124-byte header with the bit fields of blue, green, red and alpha
// bytes and an sRGB colour space, rows bottom row first, alpha 255.
Bytes encode32Bit(const Bytes& rgb) {
  bmpwriter::BmpParts p;
  p.headerSize = 124, p.width = kWidth, p.height = kHeight, p.bits = 32, p.compression = 3;
  p.pixelsPerMetre = 2835, p.sRgb = true;
  const uint32_t masks[4] = {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u};
  std::copy(masks, masks + 4, p.masks);
  for (int fileRow = 0; fileRow < kHeight; ++fileRow) {
    const unsigned char* pixel = &rgb[3 * static_cast<size_t>(kHeight - 1 - fileRow) * kWidth];
    for (size_t x = 0; x < kWidth; ++x, pixel += 3)
      p.data.insert(p.data.end(), {pixel[2], pixel[1], pixel[0], 255});
  }
  return bmpwriter::encodeBmpParts(p);
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = openPath(path, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// The pixels of an SDL surface as red, green, blue, top row first.
Bytes sdlPicture(SDL_Surface* surface) {
  Bytes rgb;
  const int bytes = surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    const unsigned char* row =
        static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      Uint32 value = 0;
      for (int i = bytes - 1; i >= 0; --i) value = value << 8 | row[x * bytes + i];
      Uint8 r, g, b;
      SDL_GetRGB(value, surface->format, &r, &g, &b);
      rgb.insert(rgb.end(), {r, g, b});
    }
  }
  return rgb;
}

// Both readers give the picture written; false (and a line on stderr) otherwise.
bool readersAgree(const std::string& name, const std::string& path, const Bytes& rgb) {
  SDL_Surface* surface = SDL_LoadBMP(path.c_str());
  const bool sdlOk = surface != nullptr && sdlPicture(surface) == rgb;
  if (surface != nullptr) SDL_FreeSurface(surface);
  unsigned char* pixels = nullptr;
  int32_t width = 0, height = 0;
  readBmp(path, pixels, width, height, 3);
  const bool readerOk =
      width == kWidth && height == kHeight && Bytes(pixels, pixels + rgb.size()) == rgb;
  std::free(pixels);
  int stbWidth = 0, stbHeight = 0, channels = 0;
  unsigned char* stbPixels = stbi_load(path.c_str(), &stbWidth, &stbHeight, &channels, 3);
  const bool stbOk = stbPixels != nullptr && stbWidth == kWidth && stbHeight == kHeight &&
                     Bytes(stbPixels, stbPixels + rgb.size()) == rgb;
  stbi_image_free(stbPixels);
  if (!sdlOk)
    std::fprintf(stderr, "bench_bmp_reader: SDL_LoadBMP misreads the %s file\n", name.c_str());
  if (!readerOk)
    std::fprintf(stderr, "bench_bmp_reader: readBmp misreads the %s file\n", name.c_str());
  if (!stbOk)
    std::fprintf(stderr, "bench_bmp_reader: stbi_load misreads the %s file\n", name.c_str());
  return sdlOk && readerOk && stbOk;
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

// Pixels of 3 bytes in red, green, blue memory order.
SDL_PixelFormat packedRgb() {
  SDL_PixelFormat format{};
  format.BitsPerPixel = 24;
  format.BytesPerPixel = 3;
  const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  format.Rshift = little ? 0 : 16;
  format.Gshift = 8;
  format.Bshift = little ? 16 : 0;
  format.Rmask = 0xFFu << format.Rshift;
  format.Gmask = 0xFFu << format.Gshift;
  format.Bmask = 0xFFu << format.Bshift;
  format.Aloss = 8;
  format.alpha = SDL_ALPHA_OPAQUE;
  return format;
}

// One reader's figure and the ratio of readBmp's to it, per repeat.
void printAgainst(const char* name, const char* other, const std::vector<double>& otherSamples,
                  const std::vector<double>& readerSamples, const char* unit) {
  std::printf("%-24s %-16s ", name, other);
  bench::printSpread(bench::spreadOf(otherSamples), "%.1f");
  std::printf(" %s   readBmp / it ", unit);
  bench::printSpread(bench::spreadOf(bench::ratiosOf(readerSamples, otherSamples)));
  std::printf("\n");
}

// Times the readers on the file at path, in turn, and prints the figures.
void compare(const char* name, const std::string& path, int repeats, InstructionCounter& counter) {
  Samples reader, sdl, sdlRgb, stb;
  SDL_PixelFormat rgb = packedRgb();
  volatile unsigned sink = 0;
  for (int r = 0; r < repeats; ++r) {
    measure(sdl, counter, [&] {
      SDL_Surface* surface = SDL_LoadBMP(path.c_str());
      if (surface == nullptr) std::abort();
      sink = sink + static_cast<const unsigned char*>(surface->pixels)[kWidth];
      SDL_FreeSurface(surface);
    });
    measure(sdlRgb, counter, [&] {
      SDL_Surface* surface = SDL_LoadBMP(path.c_str());
      if (surface == nullptr) std::abort();
      SDL_Surface* converted = SDL_ConvertSurface(surface, &rgb, SDL_SWSURFACE);
      if (converted == nullptr) std::abort();
      sink = sink + static_cast<const unsigned char*>(converted->pixels)[kWidth];
      SDL_FreeSurface(converted);
      SDL_FreeSurface(surface);
    });
    measure(stb, counter, [&] {
      int width = 0, height = 0, channels = 0;
      unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
      if (pixels == nullptr) std::abort();
      sink = sink + pixels[kWidth];
      stbi_image_free(pixels);
    });
    measure(reader, counter, [&] {
      unsigned char* pixels = nullptr;
      int32_t width = 0, height = 0;
      readBmp(path, pixels, width, height, 3);
      sink = sink + pixels[kWidth];
      std::free(pixels);
    });
  }
  std::printf("%-24s %-16s ", name, "readBmp");
  bench::printSpread(bench::spreadOf(reader.microseconds), "%.1f");
  std::printf(" us\n");
  printAgainst("", "SDL_LoadBMP", sdl.microseconds, reader.microseconds, "us");
  printAgainst("", " + to RGB", sdlRgb.microseconds, reader.microseconds, "us");
  printAgainst("", "stbi_load", stb.microseconds, reader.microseconds, "us");
  if (counter.available()) {
    printAgainst("", "SDL_LoadBMP", sdl.instructions, reader.instructions, "ins");
    printAgainst("", "stbi_load", stb.instructions, reader.instructions, "ins");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
  char folder[] = "/tmp/bench-bmp-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::fprintf(stderr, "bench_bmp_reader: cannot make a folder\n");
    return 1;
  }
  const Bytes rgb = truePicture(), indexed = indexedPicture();
  struct Layout {
    const char* name;
    std::string path;
    Bytes file;
    const Bytes& picture;
  };
  const std::string base = folder;
  Layout layouts[] = {
      {"24 bits, 54-byte header", base + "/24.bmp",
       bmpwriter::encodeBmp(kWidth, kHeight, rgb.data()), rgb},
      {"8 bits, 256 colours", base + "/8.bmp", encode8Bit(), indexed},
      {"32-bit fields, 124", base + "/32.bmp", encode32Bit(rgb), rgb},
  };
  bool ok = true;
  for (Layout& layout : layouts) {
    ok = ok && writeBytes(layout.path, layout.file) &&
         readersAgree(layout.name, layout.path, layout.picture);
  }
  InstructionCounter counter;
  if (ok) {
    std::printf("%d x %d BMP, median (range) of %d reads each\n", kWidth, kHeight, repeats);
    for (const Layout& layout : layouts) compare(layout.name, layout.path, repeats, counter);
    if (!counter.available())
      std::printf("instruction counts: not available here (perf events refused)\n");
  }
  for (const Layout& layout : layouts) std::remove(layout.path.c_str());
  std::remove(folder);
  return ok ? 0 : 1;
}
