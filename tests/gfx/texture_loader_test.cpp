// Texture loading without a GL context: case folding, and the fatal ends that
// come before any texture is made (missing file, undecodable picture, bad BMP),
// the same whether or not the picture was decoded ahead.
#include "gfx/texture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(LoadTextureFatal, EndsWithTheMessageOfItsCause) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;  // not written when empty
    bool pathIsMessage;
    std::string message;
  };
  const Case cases[] = {
      {"missing.png", "", true, ""},
      {"missing.bmp", "", true, ""},
      {"text.png", "this is not a picture", true, ""},
      {"cut.jpg", std::string("\xFF\xD8\xFF", 3), true, ""},
      // A BMP under another extension: SDL_image's BMP loader is never used.
      {"bitmap.png", picturefixtures::bmpFile(2, 2, picturefixtures::Bytes(12, 0x80)), true, ""},
      // A BMP of 7 bits per pixel (SDL_image makes one-byte pixels without a palette).
      {"seven-bits.png",
       testsupport::readFile(
           testsupport::sourcePath("fuzz/corpus/picture_rows/crash-bmp-7-bits-no-palette"))
           .substr(1),
       true, ""},
      // A PNG with a chunk claiming more bytes than the file holds (libpng read on
      // past the end for minutes).
      {"cut-chunk.png",
       testsupport::readFile(
           testsupport::sourcePath("fuzz/corpus/picture_rows/timeout-png-chunk-past-end"))
           .substr(1),
       true, ""},
      // A 24-bit PCX whose lines are narrower than its picture (SDL_image read past them).
      {"narrow-lines.pcx",
       testsupport::readFile(testsupport::sourcePath(
                                 "fuzz/corpus/picture_rows/crash-pcx-lines-narrower-than-picture"))
           .substr(1),
       true, ""},
      // A run-length TGA of 0 by 0 pixels, which SDL_image decodes to an empty surface.
      {"empty.tga",
       testsupport::readFile(testsupport::sourcePath("fuzz/corpus/picture_rows/crash-tga-0x0"))
           .substr(1),
       true, ""},
      {"empty.BMP", picturefixtures::bmpHeader(0, 4), false, "FOUTAGE DE GUEULE !!!!!"},
      {"short.bmp", std::string(20, 'B'), false, "Oups ! BMP != 54... I did it again!"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (!c.bytes.empty()) writeFile(path, c.bytes);
    for (bool decodedAhead : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (decodedAhead ? " decoded ahead" : ""));
      ChildEnd end = runInChild(dir.path(), [&] {
        if (decodedAhead) prefetchPictures({path});
        Sprite slot = {};
        loadTexture(slot, path, true);
      });
      EXPECT_EQ(end.exitStatus, 0);
      EXPECT_EQ(end.report, c.pathIsMessage ? path : c.message);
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
        prefetchPictures({path});
        Sprite slot = {};
        loadTexture(slot, path, true);
      },
      20);
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, path);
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
