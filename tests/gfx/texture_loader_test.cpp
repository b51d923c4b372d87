// Texture loading without a GL context: case folding, the fatal ends that
// come before any texture is made (missing file, undecodable picture, bad BMP),
// the same whether or not the picture was decoded ahead, and the end of a good
// picture loaded before any window exists.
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
      {"empty.BMP", picturefixtures::bmpHeader(0, 4), Report::fixed, "FOUTAGE DE GUEULE !!!!!"},
      {"short.bmp", std::string(20, 'B'), Report::fixed, "Oups ! BMP != 54... I did it again!"},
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
