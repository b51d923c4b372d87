// The game's Images/ folder as built: every picture in the layout the picture
// loader expects (24-bit BMP, RGBA PNG, RGB JPEG), sizes that fit the fixed
// scales and positions the game draws them at, the level labels inside the
// button, and a repeat run of make_images giving the same bytes.
//
// Reads the folder the build made beside the program; decodes with SDL_image
// (as the loader does) and measures labels with FreeType and the copied font.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/startup_assets.h"
#include "tests/support/test_support.h"
#include "util/path_tools.h"

namespace {

using testsupport::buildPath;
using testsupport::readFile;

// File names, in Images/, of the pictures the game loads at start-up.
std::vector<std::string> pictureNames() {
  std::vector<std::string> names;
  for (const PictureEntry& picture : kGamePictures)
    names.push_back(pathTools.fileNameOf(picture.path));
  return names;
}

std::string imagePath(const std::string& name) { return buildPath("Images/" + name); }

int littleEndian(const std::string& bytes, size_t at, int count) {
  int value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct Size {
  int width = 0;
  int height = 0;
};

// The picture's size as the game's loader will see it.
Size pictureSize(const std::string& name) {
  if (pathTools.extensionOf(name) == "bmp") {
    std::string bytes = readFile(imagePath(name));
    if (bytes.size() < 54) return {};
    return {littleEndian(bytes, 18, 4), littleEndian(bytes, 22, 4)};
  }
  SDL_Surface* surface = IMG_Load(imagePath(name).c_str());
  if (surface == nullptr) return {};
  Size size{surface->w, surface->h};
  SDL_FreeSurface(surface);
  return size;
}

// Ink extent of text printed at scale with the game's text font: every glyph
// moves the pen by its left bearing plus its advance, as the glyph lists do.
float inkEnd(const std::string& text, float scale) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) return -1;
  if (FT_New_Face(library, imagePath("Janda.ttf").c_str(), 0, &face) != 0) return -1;
  FT_Set_Char_Size(face, 60 * 64, 60 * 64, 96, 96);
  float pen = 0, end = 0;
  for (unsigned char code : text) {
    FT_Load_Glyph(face, FT_Get_Char_Index(face, code), 0);
    FT_Glyph glyph;
    FT_Get_Glyph(face->glyph, &glyph);
    FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    pen += bitmap->left;
    if (bitmap->bitmap.width > 0) end = pen + bitmap->bitmap.width;
    pen += face->glyph->advance.x >> 6;
    FT_Done_Glyph(glyph);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return end * scale;
}

TEST(ImagesFolder, BmpPicturesAreUncompressed24BitBottomUp) {
  for (const std::string& name : pictureNames()) {
    if (pathTools.extensionOf(name) != "bmp") continue;
    SCOPED_TRACE(name);
    std::string bytes = readFile(imagePath(name));
    ASSERT_GE(bytes.size(), 54u);
    int width = littleEndian(bytes, 18, 4), height = littleEndian(bytes, 22, 4);
    EXPECT_EQ(littleEndian(bytes, 10, 4), 54);  // pixel data right after the header
    EXPECT_EQ(littleEndian(bytes, 28, 2), 24);
    EXPECT_EQ(littleEndian(bytes, 30, 4), 0);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);  // positive: rows stored bottom-up
    int rowBytes = (3 * width + 3) / 4 * 4;
    EXPECT_EQ(bytes.size(), 54u + static_cast<size_t>(rowBytes) * height);
  }
}

// The loader uploads decoded PNG pixels as RGBA bytes and other pictures as RGB
// rows on 4-byte boundaries, without looking at the surface's format.
TEST(ImagesFolder, PngDecodesToRgbaBytesAndJpegToPaddedRgb) {
  for (const std::string& name : pictureNames()) {
    std::string extension = pathTools.extensionOf(name);
    if (extension == "bmp") continue;
    SCOPED_TRACE(name);
    SDL_Surface* surface = IMG_Load(imagePath(name).c_str());
    ASSERT_NE(surface, nullptr) << IMG_GetError();
    const SDL_PixelFormat* format = surface->format;
    if (extension == "png") {
      EXPECT_EQ(format->BytesPerPixel, 4);
      EXPECT_EQ(surface->pitch, surface->w * 4);
      ASSERT_EQ(SDL_LockSurface(surface), 0);
      // Byte order in memory must be red, green, blue, alpha.
      Uint32 probe = 0;
      std::memcpy(&probe, "\x01\x02\x03\x04", 4);
      Uint8 r, g, b, a;
      SDL_GetRGBA(probe, const_cast<SDL_PixelFormat*>(format), &r, &g, &b, &a);
      SDL_UnlockSurface(surface);
      EXPECT_EQ(r, 1);
      EXPECT_EQ(g, 2);
      EXPECT_EQ(b, 3);
      EXPECT_EQ(a, 4);
    } else {
      EXPECT_EQ(format->BytesPerPixel, 3);
      EXPECT_EQ(surface->pitch, (surface->w * 3 + 3) / 4 * 4);
      EXPECT_EQ(surface->w * 3 % 4, 0) << "rows are padded; keep widths a multiple of 4";
    }
    SDL_FreeSurface(surface);
  }
}

// Each picture's size against the scale and place the game draws it at.
TEST(ImagesFolder, SizesFitTheGameLayout) {
  const char* const aliens[] = {"A1.bmp", "A2.bmp", "B1.bmp", "B2.bmp", "C1.bmp",
                                "C2.bmp", "D1.bmp", "D2.bmp", "E1.bmp", "E2.bmp"};
  for (const char* name : aliens) {
    SCOPED_TRACE(name);
    Size alien = pictureSize(name);
    EXPECT_GT(alien.width, 0);
    EXPECT_LT(0.7f * alien.width, 43 - 4) << "aliens keep a gap in the 43-pixel grid";
    EXPECT_LT(0.7f * alien.height, 43 - 4);
  }
  Size brick = pictureSize("brique.png");
  EXPECT_GE(0.7f * brick.width, 15.0f + 0.2f) << "bricks must overlap on the 15-pixel grid";
  EXPECT_GE(0.7f * brick.height, 15.0f + 0.2f);
  EXPECT_LT(0.7f * brick.width, 17.0f);

  Size ship = pictureSize("V.png");
  EXPECT_LT(0.7f * ship.width, 50.0f) << "life icons stand 50 pixels apart";

  Size field = pictureSize("background2.jpg");
  EXPECT_NEAR(-20 + 0.63f * field.width, 670.0f, 2.0f) << "the field ends at the panels";
  EXPECT_GT(-20 + 0.63f * field.height, 600.0f);
  EXPECT_LE(-20 + 0.63f * field.height, 768.0f);

  Size window = pictureSize("background1.jpg");
  EXPECT_EQ(window.width, 1024);
  EXPECT_EQ(window.height, 768);

  Size title = pictureSize("titre.png");
  EXPECT_GE(718 - 0.4f * title.height, 650.0f) << "the title stays clear of the panels";
  EXPECT_LE(0.8f * title.width, 1024.0f);
}

// Labels are printed at (140, buttonY + 30) on buttons drawn from (100, buttonY)
// at scale 0.5, and at (690, y + 30) on panels drawn at 0.4 x 0.5.
TEST(ImagesFolder, LevelLabelsFitInsideTheButton) {
  Size button = pictureSize("bouton.png");
  for (const char* label : {"Niveau FACILE", "Niveau NORMAL", "Niveau EXPERT"}) {
    SCOPED_TRACE(label);
    float end = 140 + inkEnd(label, 0.6f);
    EXPECT_GT(end, 140.0f);
    EXPECT_LE(end + 20, 100 + 0.5f * button.width) << "label runs past the button";
  }
  EXPECT_GE(0.5f * button.height, 30 + 0.6f * 60) << "capitals must stay inside the button";
  float panelEnd = 670 + 0.4f * button.width;
  EXPECT_LE(panelEnd, 1024.0f) << "panels stay inside the window";
  EXPECT_GE(panelEnd, 690 + inkEnd("VIES  : 3", 0.6f) + 20);
  // 3360 is the score of a whole formation: the largest a game can reach.
  EXPECT_GE(panelEnd, 690 + inkEnd("SCORE : 3360", 0.6f) + 10);
}

TEST(ImagesFolder, AnimationFramesDifferAndTypesAreDistinct) {
  const char* const types[] = {"A", "B", "C", "D", "E"};
  for (const char* type : types) {
    SCOPED_TRACE(type);
    EXPECT_NE(readFile(imagePath(std::string(type) + "1.bmp")),
              readFile(imagePath(std::string(type) + "2.bmp")));
    for (const char* other : types) {
      if (other == type) continue;
      EXPECT_NE(readFile(imagePath(std::string(type) + "1.bmp")),
                readFile(imagePath(std::string(other) + "1.bmp")));
    }
  }
}

TEST(ImagesFolder, MakeImagesIsDeterministic) {
  testsupport::TempDir dir;
  std::string command = "'" + buildPath("make_images") + "' '" + dir.path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const std::string& name : pictureNames()) {
    SCOPED_TRACE(name);
    std::string fresh = readFile(dir.file(name));
    EXPECT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == readFile(imagePath(name)));
  }
}

TEST(ImagesFolder, MakeImagesFailsVisiblyWhenItCannotWrite) {
  std::string command = "'" + buildPath("make_images") + "' /proc/no-such-folder 2>/dev/null";
  int status = std::system(command.c_str());
  EXPECT_NE(status, 0);
}

}  // namespace
