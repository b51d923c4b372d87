// A sheet loaded straight from a glyph atlas in memory is the sheet that
// atlas_builder's files give loadSpriteSheet: same cells, maxima, size and
// texture pixels, and the three-dimensional text drawn from it the same quads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene3d/sheet_text.h"
#include "tests/support/gl_feedback.h"
#include "tests/support/test_support.h"
#include "tests/text/text_gl_helpers.h"
#include "tests/tools/tool_run.h"
#include "text/atlas_sheet.h"

namespace {

std::vector<unsigned char> texturePixels(GLuint texture, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The window positions of the text's quads, drawn in a pixel projection.
std::vector<float> sheetTextVertices(const SpriteSheet& sheet) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 0, 768, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  std::vector<float> out;
  glfeedback::capture(
      GL_3D, [&] { drawSheetText(sheet, 10, 20, 0, 30, 40, "Zentrova 3D", 0); },
      [&](GLint, int count, const GLfloat* v) { out.insert(out.end(), v, v + 3 * count); });
  return out;
}

TEST(AtlasSheet, SameSheetAsTheBuildersFiles) {
  testsupport::TempDir dir;
  const tooltest::ChildEnd built = tooltest::runTool(
      dir.path(), "atlas_builder", {testsupport::kDejaVuSans, "24", dir.file("dejavu"), "512"});
  ASSERT_EQ(built.exitStatus, 0) << built.errors;

  testsupport::ensureGlContext();
  Font font;
  createFont(font, testsupport::kDejaVuSans, 24);
  SpriteSheet& fromFiles = sheetTable[10];
  SpriteSheet& fromMemory = sheetTable[11];
  loadSpriteSheet(fromFiles, dir.file("dejavu"));
  loadSheetFromFont(fromMemory, font, 512);

  EXPECT_EQ(std::memcmp(fromFiles.cells, fromMemory.cells, sizeof fromFiles.cells), 0);
  EXPECT_EQ(fromMemory.atlasWidth, fromFiles.atlasWidth);
  EXPECT_EQ(fromMemory.atlasHeight, fromFiles.atlasHeight);
  EXPECT_EQ(fromMemory.maxCellWidth, fromFiles.maxCellWidth);
  EXPECT_EQ(fromMemory.maxLineHeight, fromFiles.maxLineHeight);
  EXPECT_EQ(fromMemory.maxAscent, fromFiles.maxAscent);
  EXPECT_EQ(fromMemory.maxDescent, fromFiles.maxDescent);
  EXPECT_GT(fromMemory.cells['A'].xRight, fromMemory.cells['A'].xLeft);
  EXPECT_TRUE(texturePixels(fromMemory.texture, fromMemory.atlasWidth, fromMemory.atlasHeight) ==
              texturePixels(fromFiles.texture, fromFiles.atlasWidth, fromFiles.atlasHeight));
  const std::vector<float> drawn = sheetTextVertices(fromMemory);
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(drawn, sheetTextVertices(fromFiles));

  // Loaded again, the old texture is given back.
  const GLuint first = fromMemory.texture;
  loadSheetFromAtlas(fromMemory, buildGlyphAtlas(font, 256));
  EXPECT_EQ(glIsTexture(first), GL_FALSE);
  EXPECT_EQ(fromMemory.atlasWidth, 256);
  releaseFont(font);
}

}  // namespace
