// Texture loading without a GL context: case folding, the fatal ends that
// come before any texture is made (missing file, undecodable picture, bad BMP),
// the same whether or not the picture was decoded ahead, the preloader's
// threads, and the end of a good picture loaded before any window exists.
#include "gfx/texture_loader.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(LoadTextureFatal, EndsWithTheMessageOfItsCause) {
  TempDir dir;
  // What the report holds: the path alone, the path and the decoder's reason,
  // or a fixed message.
  enum class Report { path, undecodable, fixed };
  struct Case {
    const char* name;
    std::string bytes;  // not written when empty
    Report report;
    std::string message;
  };
  const Case cases[] = {
      {"missing.png", "", Report::path, ""},
      {"missing.bmp", "", Report::path, ""},
      {"text.png", "this is not a picture", Report::undecodable, ""},
      {"cut.jpg", std::string("\xFF\xD8\xFF", 3), Report::undecodable, ""},
      // A BMP under another extension: SDL_image's BMP loader is never used.
      {"bitmap.png", picturefixtures::bmpFile(2, 2, picturefixtures::Bytes(12, 0x80)),
       Report::undecodable, ""},
      // A BMP of 7 bits per pixel (SDL_image makes one-byte pixels without a palette).
      {"seven-bits.png",
       testsupport::readFile(
           testsupport::sourcePath("fuzz/corpus/picture_rows/crash-bmp-7-bits-no-palette"))
           .substr(1),
       Report::undecodable, ""},
      // A PNG with a chunk claiming more bytes than the file holds (libpng read on
      // past the end for minutes).
      {"cut-chunk.png",
       testsupport::readFile(
           testsupport::sourcePath("fuzz/corpus/picture_rows/timeout-png-chunk-past-end"))
           .substr(1),
       Report::undecodable, ""},
      // A 24-bit PCX whose lines are narrower than its picture (SDL_image read past them).
      {"narrow-lines.pcx",
       testsupport::readFile(testsupport::sourcePath(
                                 "fuzz/corpus/picture_rows/crash-pcx-lines-narrower-than-picture"))
           .substr(1),
       Report::undecodable, ""},
      // A run-length TGA of 0 by 0 pixels, which SDL_image decodes to an empty surface.
      {"empty.tga",
       testsupport::readFile(testsupport::sourcePath("fuzz/corpus/picture_rows/crash-tga-0x0"))
           .substr(1),
       Report::undecodable, ""},
      {"empty.BMP", picturefixtures::bmpHeader(0, 4), Report::fixed, "FOUTAGE DE GUEULE !!!!!"},
      {"short.bmp", std::string(20, 'B'), Report::fixed, "Oups ! BMP != 54... I did it again!"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (!c.bytes.empty()) writeFile(path, c.bytes);
    for (bool decodedAhead : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (decodedAhead ? " decoded ahead" : ""));
      ChildEnd end = runInChild(dir.path(), [&] {
        const PicturePreloader preloader(decodedAhead ? std::vector<std::string>{path}
                                                      : std::vector<std::string>{});
        Sprite slot = {};
        loadTexture(slot, path, true);
      });
      EXPECT_EQ(end.exitStatus, 0);
      if (c.report == Report::undecodable) {
        // SDL_image's own words follow the path.
        const std::string start = "Cannot decode the picture " + path + ": ";
        EXPECT_EQ(end.report.substr(0, start.size()), start);
        EXPECT_GT(end.report.size(), start.size()) << "no reason given";
      } else {
        EXPECT_EQ(end.report, c.report == Report::path ? path : c.message);
      }
    }
  }
}

// A named pipe is no picture: it is neither read ahead nor opened (no thread
// waits on it for a writer), and loading it ends as a missing file does.
TEST(LoadTextureFatal, NamedPipeIsNeverOpened) {
  TempDir dir;
  const std::string path = dir.file("pipe.png");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  ChildEnd end = runInChild(
      dir.path(),
      [&] {
        const PicturePreloader preloader({path});
        Sprite slot = {};
        loadTexture(slot, path, true);
      },
      20);
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, path);
}

// The threads of the calling process, from /proc/self/task.
int threadCount() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// A 1500 x 1500 RGBA PNG at path, byte i being i * step % modulus: large enough
// that its decoding outlasts what a test does right after starting a preloader.
bool writeSlowPng(const std::string& path, size_t step, size_t modulus) {
  const int side = 1500;
  picturefixtures::Bytes pixels(static_cast<size_t>(side) * side * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<unsigned char>(i * step % modulus);
  }
  return picturefixtures::writePng(path, side, side, 4, pixels);
}

// Pictures are decoded ahead on threads only where another processor can run
// them: a process held to one processor starts none (loadTexture decodes there).
// The threads end with the preloader, even when none of its pictures was taken.
TEST(PicturePreloader, StartsThreadsOnlyWithMoreThanOneProcessorAndEndsThem) {
  TempDir dir;
  const std::string png = dir.file("ahead.png");
  ASSERT_TRUE(writeSlowPng(png, 7, 251));
  cpu_set_t usable;
  CPU_ZERO(&usable);
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  struct Case {
    bool oneProcessor;
    int exitStatus;  // 10 * the child's threads while the preloader lives (at most 2)
                     // + its threads once the preloader has ended
  };
  std::vector<Case> cases = {{true, 11}};
  if (CPU_COUNT(&usable) > 1) cases.push_back({false, 21});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oneProcessor ? "one processor" : "all processors");
    ChildEnd end = runInChild(
        dir.path(),
        [&] {
          if (c.oneProcessor) {
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
              if (CPU_ISSET(cpu, &usable)) {
                CPU_SET(cpu, &one);
                break;
              }
            }
            if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(90);
          }
          int during = 0;
          {
            const PicturePreloader preloader({png});
            during = threadCount() >= 2 ? 2 : threadCount();
          }
          const int after = threadCount();
          _exit(10 * during + (after >= 9 ? 9 : after));
        },
        60);
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, c.exitStatus);
  }
}

// A fatal end while a preloader is still decoding waits for its threads and
// ends as usual: the report written, status 0.
TEST(PicturePreloader, FatalEndWhileDecodingEndsAsUsual) {
  TempDir dir;
  const std::string png = dir.file("ahead.png");
  ASSERT_TRUE(writeSlowPng(png, 5, 253));
  const std::string missing = dir.file("missing.png");
  ChildEnd end = runInChild(
      dir.path(),
      [&] {
        const PicturePreloader preloader({png, missing});
        Sprite slot = {};
        loadTexture(slot, missing, true);
      },
      60);
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, missing);
}

TEST(BmpMakersFatal, MissingFileEndsWithItsPath) {
  TempDir dir;
  const std::string path = dir.file("none.bmp");
  for (auto maker : {bmpTextureRgb, bmpTextureBlackKey, bmpTextureBrightnessAlpha}) {
    ChildEnd end = runInChild(dir.path(), [&] {
      GLuint texture = 0;
      maker(path, texture);
    });
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, path);
  }
}

}  // namespace
