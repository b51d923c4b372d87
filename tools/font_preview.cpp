// font_preview: shows lines of text printed with a TrueType font in a 1024 x 768
// window, white on black, each line's baseline marked by a grey line. Escape quits.
//
//   font_preview [-x X] [-y Y] [-s SCALE] FONT SIZE TEXT...
//
// The first baseline starts at (X, Y) in window pixels (default 40, 600), each
// further TEXT one line pitch (lineSpacing * SIZE * SCALE) lower. Text bytes are
// Windows-1252. SIZE is a whole number from 1 to 500; anything else gets the
// usage message (status 2). A FreeType failure is printed on stderr and ends the
// program with status 1 (tools/tool_failure.h).
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/font.h"
#include "text/text_drawing.h"
#include "tools/tool_arguments.h"

namespace {

// Points; a 500-point em (667 pixels) already fills most of the window, and
// every size costs one texture per glyph of about the em's square.
const int kLargestSize = 500;

struct Preview {
  float x = 40;
  float y = 600;
  float scale = 1;
  std::string fontPath;
  int size = 0;
  std::vector<std::string> lines;
};

Preview preview;
Font previewFont;

bool parseArguments(int argc, char** argv) {
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    std::string option = argv[i];
    float value = static_cast<float>(std::atof(argv[i + 1]));
    if (option == "-x") {
      preview.x = value;
    } else if (option == "-y") {
      preview.y = value;
    } else if (option == "-s") {
      preview.scale = value;
    } else {
      return false;
    }
  }
  if (argc - i < 3) return false;
  preview.fontPath = argv[i];
  if (!toolarguments::parseNumber(argv[i + 1], 1, kLargestSize, preview.size)) return false;
  for (i += 2; i < argc; ++i) preview.lines.push_back(argv[i]);
  return true;
}

void drawBaseline(float x, float y, float width) {
  glDisable(GL_TEXTURE_2D);
  glColor3f(0.35f, 0.35f, 0.35f);
  glBegin(GL_LINES);
  glVertex2f(x, y - 0.5f);
  glVertex2f(x + width, y - 0.5f);
  glEnd();
}

void display() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, 1024, 0, 768);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float pitch = previewFont.lineSpacing * static_cast<float>(previewFont.size) * preview.scale;
  float y = preview.y;
  for (const std::string& line : preview.lines) {
    drawBaseline(preview.x, y, measureText(previewFont, line, preview.scale));
    glColor3f(1, 1, 1);
    printText(previewFont, preview.x, y, line, preview.scale);
    y -= pitch;
  }
  glutSwapBuffers();
}

void onKey(unsigned char key, int, int) {
  if (key == 27) {
    releaseFont(previewFont);
    std::exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!parseArguments(argc, argv)) {
    std::fprintf(stderr, "usage: font_preview [-x X] [-y Y] [-s SCALE] FONT SIZE TEXT...\n");
    return 2;
  }
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(1024, 768);
  glutCreateWindow("font_preview");
  loadFontOrFail(previewFont, preview.fontPath, preview.size);
  glutDisplayFunc(display);
  glutKeyboardFunc(onKey);
  glutMainLoop();
}
