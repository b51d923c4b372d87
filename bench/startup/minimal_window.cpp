// The baseline of the start-up benchmark: the least a GLUT program showing a
// picture does, a double-buffered window with one textured quad drawn from a
// 256 x 256 texture made in memory. Dependencies: OpenGL, GLUT.
#include <GL/freeglut.h>

#include <vector>

namespace {

const int kSide = 256;

void uploadCheckerTexture() {
  std::vector<unsigned char> texels(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      unsigned char value = ((x / 32 + y / 32) % 2) ? 255 : 40;
      unsigned char* texel = &texels[(y * kSide + x) * 4];
      texel[0] = texel[1] = texel[2] = value;
      texel[3] = 255;
    }
  }
  GLuint name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
}

void display() {
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-0.5f, -0.5f);
  glTexCoord2f(1, 0);
  glVertex2f(0.5f, -0.5f);
  glTexCoord2f(1, 1);
  glVertex2f(0.5f, 0.5f);
  glTexCoord2f(0, 1);
  glVertex2f(-0.5f, 0.5f);
  glEnd();
  glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1024, 768);
  glutCreateWindow("minimal");
  uploadCheckerTexture();
  glutDisplayFunc(display);
  glutMainLoop();
}
