// Debug drawing: coloured lines, points, rectangle outlines, arrows and the
// axes gizmos. Depends on OpenGL, scene3d/shapes.h, scene3d/transform.h and
// math/vec.h.
#include "scene3d/debug_draw.h"

#include <GL/gl.h>

#include "math/vec.h"
#include "scene3d/shapes.h"
#include "scene3d/transform.h"

namespace {

// The frame shared by lines and points: no texturing or depth test, the size, the colour.
void beginDebugFrame(float size, float r, float g, float b) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glPointSize(size);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(r, g, b);
}

// Texturing and depth testing back on, whatever they were before.
void endDebugFrame() {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
}

// One gizmo arm: the arrow, then a cone tip turned from +z onto the axis.
void drawAxisArm(float length, float dx, float dy, float dz, float turnX, float turnY) {
  glPushMatrix();
  drawArrow(length, 0, 0, 0, dx, dy, dz, dx, dy, dz);  // the axis doubles as its colour
  glPopMatrix();
  glPushMatrix();
  glTranslatef(dx * length, dy * length, dz * length);
  if (turnX != 0 || turnY != 0) glRotated(90, turnX, turnY, 0);
  drawCone(0.35f * length, 0.1f * length);
  glPopMatrix();
}

// Steps shared by both gizmos before the placement: save, no texturing or depth test, and a
// fresh model-view matrix pushed.
void beginGizmo() {
  savedRenderState.save();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  // The model-view matrix is selected before the push so the pop in endGizmo undoes it even
  // when another matrix was current.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void endGizmo() {
  drawAxes(0.4f);
  glPopMatrix();
  savedRenderState.restore();  // the bound texture is not rebound
}

}  // namespace

void drawLine(float x1, float y1, float z1, float x2, float y2, float z2, float r, float g, float b,
              float width) {
  beginDebugFrame(width, r, g, b);
  glLineWidth(width);
  glBegin(GL_LINES);
  glVertex3f(x1, y1, z1);
  glVertex3f(x2, y2, z2);
  glEnd();
  endDebugFrame();
}

void drawPoint(float x, float y, float z, float size, float r, float g, float b) {
  beginDebugFrame(size, r, g, b);
  glBegin(GL_POINTS);
  glVertex3f(x, y, z);
  glEnd();
  endDebugFrame();
}

// The plane is z = 0, as glVertex2f would give it.
void drawPoint2D(float x, float y, float size, float r, float g, float b) {
  drawPoint(x, y, 0, size, r, g, b);
}

void drawRectOutline(const RectF& rect, float size, float r, float g, float b) {
  beginDebugFrame(size, r, g, b);  // the outline keeps the current line width
  glBegin(GL_LINE_LOOP);
  glVertex2f(rect.x0, rect.y0);
  glVertex2f(rect.x1, rect.y0);
  glVertex2f(rect.x1, rect.y1);
  glVertex2f(rect.x0, rect.y1);
  glEnd();
  endDebugFrame();
}

void drawRectOutlineXY(float x0, float y0, float x1, float y1, float size, float r, float g,
                       float b) {
  const RectF rect = {x0, x1, y0, y1};
  drawRectOutline(rect, size, r, g, b);
}

void drawMatrixAxes(float x, float y, float z, const float m[9]) {
  drawLine(x, y, z, x + m[0], y + m[1], z + m[2], 1, 0, 0, 1);
  drawLine(x, y, z, x + m[3], y + m[4], z + m[5], 0, 1, 0, 1);
  drawLine(x, y, z, x + m[6], y + m[7], z + m[8], 0, 0, 1, 1);
}

void drawArrow(float length, float x, float y, float z, float dx, float dy, float dz, float r,
               float g, float b) {
  glLineWidth(1.2f);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(r, g, b);
  Vec3 d(dx, dy, dz);
  d.normalize();
  d = d.scale(length);
  glBegin(GL_LINES);
  glVertex3f(x, y, z);
  glVertex3f(x + d.x, y + d.y, z + d.z);
  glEnd();
}

void drawAxes(float length) {
  drawAxisArm(length, 1, 0, 0, 0, 1);   // x: cone turned about +y
  drawAxisArm(length, 0, 1, 0, -1, 0);  // y: cone turned about -x
  drawAxisArm(length, 0, 0, 1, 0, 0);   // z: the cone already points along +z
}

void drawObjectAxes(Transform& transform, const float m[9]) {
  beginGizmo();
  glLineWidth(5);
  glTranslatef(transform.x.value(), transform.y.value(), transform.z.value());
  double rotation[16];
  rotationToMatrix(m, rotation);
  glMultMatrixd(rotation);
  endGizmo();
}

void drawCameraAxes(Transform& transform) {
  // Kept by value rather than on the projection stack, which may hold only two entries.
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  beginGizmo();
  transform.apply();
  endGizmo();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection);
  glMatrixMode(GL_MODELVIEW);
}

void rotationToMatrix(const float m[9], double out[16]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[4 * r + c] = m[3 * r + c];
  }
  out[3] = out[7] = out[11] = 0;
  out[12] = out[13] = out[14] = 0;
  out[15] = 1;
}
