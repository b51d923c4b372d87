// Texture loading without a GL context: case folding, and the fatal ends that
// come before any texture is made (missing file, undecodable picture, bad BMP).
#include "gfx/texture_loader.h"

#include <gtest/gtest.h>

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
      {"empty.BMP", picturefixtures::bmpHeader(0, 4), false, "FOUTAGE DE GUEULE !!!!!"},
      {"short.bmp", std::string(20, 'B'), false, "Oups ! BMP != 54... I did it again!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    if (!c.bytes.empty()) writeFile(path, c.bytes);
    ChildEnd end = runInChild(dir.path(), [&] {
      Sprite slot = {};
      loadTexture(slot, path, true);
    });
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, c.pathIsMessage ? path : c.message);
  }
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
