// Memory the RGBA texture makers take for a large BMP, each in a child process
// that opens its own GL context (this program never opens one itself, so the
// children share no X connection with it): at most what the unavoidable part
// takes, one RGBA buffer of the picture handed to glTexImage2D, plus a little.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/texture_loader.h"
#include "tests/gfx/memory_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using memoryfixtures::kMiB;
using memoryfixtures::MeasuredEnd;
using memoryfixtures::runMeasured;

const int kSide = 4096;

// A child's end: 42 when the texture was made without a GL error.
void endWithGlState() {
  glFinish();
  _exit(glGetError() == GL_NO_ERROR ? 42 : 1);
}

// The least any maker must take: one RGBA picture, uploaded into a texture.
MeasuredEnd measureOneRgbaUpload(const std::string& folder) {
  return runMeasured(folder, [] {
    testsupport::ensureGlContext();
    const size_t bytes = static_cast<size_t>(kSide) * kSide * 4;
    unsigned char* rgba = static_cast<unsigned char*>(std::malloc(bytes));
    std::memset(rgba, 0x7F, bytes);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    uploadPackedRows(GL_RGBA8, GL_RGBA, kSide, kSide, rgba);
    std::free(rgba);
    endWithGlState();
  });
}

TEST(TextureMemory, RgbaMakersHoldThePictureOnceBesideTheUpload) {
  testsupport::TempDir dir;
  const std::string path = dir.file("large.bmp");
  ASSERT_TRUE(memoryfixtures::writePatternBmp(path, kSide, kSide));
  const MeasuredEnd least = measureOneRgbaUpload(dir.path());
  ASSERT_EQ(least.end.exitStatus, 42);
  struct Maker {
    const char* name;
    void (*make)(const std::string&, GLuint&);
  };
  for (Maker maker :
       {Maker{"black key", bmpTextureBlackKey}, Maker{"brightness", bmpTextureBrightnessAlpha}}) {
    SCOPED_TRACE(maker.name);
    MeasuredEnd made = runMeasured(dir.path(), [&] {
      testsupport::ensureGlContext();
      GLuint texture = 0;
      maker.make(path, texture);
      if (texture == 0) _exit(2);
      endWithGlState();
    });
    EXPECT_EQ(made.end.exitStatus, 42);
    // A separate RGB buffer beside the RGBA one would add 48 MiB.
    EXPECT_LT(made.peakBytes - least.peakBytes, 8 * kMiB)
        << "least " << least.peakBytes / kMiB << " MiB, made " << made.peakBytes / kMiB << " MiB";
  }
}

}  // namespace
