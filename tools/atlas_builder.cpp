// atlas_builder FONT.ttf SIZE OUT_NAME [WIDTH [GLYPH_PREFIX]]: turns a TrueType
// font into a sprite sheet, OUT_NAME.txt (description, CR LF lines) and
// OUT_NAME.bmp (24-bit grey atlas), ready for loadSpriteSheet. WIDTH is the
// atlas width in pixels (default and maximum 1024). With GLYPH_PREFIX every
// glyph of codes 21 to 254 is also written as a picture of its own,
// GLYPH_PREFIX<code>.bmp (glyphs with an empty bitmap are skipped).
//
// The font is created through the toolkit (createFont), which needs a GL
// context, so the program opens a small hidden GLUT window: DISPLAY must be set.
// Charset bytes with a glyph that a cell line cannot carry (0, tab, line feed,
// carriage return, space) are left out, and a line on stdout lists them.
// Failures (bad arguments, FreeType errors, files that cannot be written) are
// reported on stderr with exit status 1 (tools/tool_failure.h), or 2 for a
// usage error. Dependencies: the toolkit (text/font, text/glyph_atlas,
// util/fatal_error), freeglut, tools/bmp_writer.h, tools/tool_failure.h.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "text/font.h"
#include "text/glyph_atlas.h"
#include "tools/bmp_writer.h"
#include "tools/tool_arguments.h"
#include "tools/tool_failure.h"
#include "util/fatal_error.h"

namespace {

const int kLargestSize = 500;  // points; larger glyphs outgrow the 1024-row picture

struct Arguments {
  std::string fontPath;
  int size = 0;
  std::string outName;
  int width = kGlyphAtlasSide;
  std::string glyphPrefix;  // empty: no glyph pictures
};

bool parseArguments(int argc, char** argv, Arguments& args) {
  if (argc < 4 || argc > 6) return false;
  args.fontPath = argv[1];
  if (!toolarguments::parseNumber(argv[2], 1, kLargestSize, args.size)) return false;
  args.outName = argv[3];
  if (argc > 4 &&
      !toolarguments::parseNumber(argv[4], kGlyphAtlasGap + 2, kGlyphAtlasSide, args.width))
    return false;
  if (argc > 5) args.glyphPrefix = argv[5];
  return true;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  FILE* file = openPath(path, "wb");
  if (file == nullptr) fatalError("cannot write " + path);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) fatalError("cannot write " + path);
}

void writeAtlas(const GlyphAtlas& atlas, const std::string& outName) {
  writeBytes(outName + ".txt", atlas.description);
  if (!bmpwriter::writeBmp(outName + ".bmp", atlas.width, atlas.height, atlas.pixels.data()))
    fatalError("cannot write " + outName + ".bmp");
}

// Glyph pictures come bottom row first, the order the file stores.
void writeGlyphPicture(const GlyphPicture& picture) {
  if (picture.width == 0 || picture.height == 0) return;
  if (!bmpwriter::writeBmp(picture.fileName, picture.width, picture.height, picture.pixels.data(),
                           bmpwriter::Rows::bottomFirst))
    fatalError("cannot write " + picture.fileName);
}

void openHiddenContext(int& argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA);
  glutInitWindowSize(16, 16);
  glutCreateWindow("atlas_builder");
  glutHideWindow();
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, args)) {
    std::fprintf(stderr, "usage: atlas_builder FONT.ttf SIZE OUT_NAME [WIDTH [GLYPH_PREFIX]]\n");
    return 2;
  }
  openHiddenContext(argc, argv);
  try {
    Font font;
    createFont(font, args.fontPath, args.size);
    const GlyphAtlas atlas = buildGlyphAtlas(font, args.width);
    writeAtlas(atlas, args.outName);
    const std::string note = atlasLeftOutNote(atlas);
    if (!note.empty()) std::printf("atlas_builder: %s\n", note.c_str());
    if (!args.glyphPrefix.empty()) {
      for (const GlyphPicture& picture : renderGlyphPictures(font, args.glyphPrefix))
        writeGlyphPicture(picture);
    }
    releaseFont(font);
  } catch (const std::runtime_error& error) {
    failTool(error.what());
  }
  return 0;
}
