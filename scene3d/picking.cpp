// Picking and unprojection over gluUnProject with the GL state read at each
// call. The ray-triangle test is Moller-Trumbore in double without a distance
// bound: the whole line through the ray counts, behind the origin too.
#include "scene3d/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {
// The three matrices gluUnProject needs, as they are now.
struct GlMatrices {
  GLint viewport[4];
  GLdouble modelView[16];
  GLdouble projection[16];
};

GlMatrices readMatrices() {
  GlMatrices m;
  glGetIntegerv(GL_VIEWPORT, m.viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, m.modelView);
  glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
  return m;
}

// gluUnProject of one window point into out (rounded to floats); its result.
int unproject(const GlMatrices& m, double wx, double wy, double wz, Vec3& out) {
  GLdouble x = 0.0, y = 0.0, z = 0.0;
  GLint result = gluUnProject(wx, wy, wz, m.modelView, m.projection, m.viewport, &x, &y, &z);
  out = Vec3(float(x), float(y), float(z));
  return result;
}

// Window y (up) of pixel row y counted down from the top. Signed, so a row below the
// window gives a negative window y instead of a wrapped unsigned one.
double flippedRow(const GlMatrices& m, unsigned int y) {
  return double(m.viewport[3]) - 1.0 - double(y);
}

// Near-plane and far-plane points of pixel (x, y), y down; the far-plane result.
int unprojectPixel(unsigned int x, unsigned int y, Vec3& nearPoint, Vec3& farPoint) {
  const GlMatrices m = readMatrices();
  const double wy = flippedRow(m, y);
  unproject(m, x, wy, 0.0, nearPoint);
  return unproject(m, x, wy, 1.0, farPoint);
}

// The viewport's corners at window depth wz: lower left, lower right, upper right, upper left,
// counted from the viewport's own origin as screenAxes counts its points.
void unprojectCorners(const GlMatrices& m, double wz, Vec3 out[4]) {
  const double left = m.viewport[0];
  const double bottom = m.viewport[1];
  const double right = left + m.viewport[2];
  const double top = bottom + m.viewport[3];
  const double corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  for (int i = 0; i < 4; ++i) unproject(m, corners[i][0], corners[i][1], wz, out[i]);
}

// Double-precision vector helpers for the triangle test.
struct D3 {
  double x, y, z;
};
D3 toD3(const Vec3& v) { return {v.x, v.y, v.z}; }
D3 minus(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 cross(const D3& a, const D3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr double kParallelLimit = 0.00001;

float squaredDistance(const Vec3& a, const Vec3& b) {
  const Vec3 d = a.subtract(b);
  return d.dot(d);
}
}  // namespace

int PickRay::capture(unsigned int x, unsigned int y) {
  const int result = unprojectPixel(x, y, nearPoint, farPoint);
  mouseX = float(x);
  mouseY = float(y);
  return result;
}

int PickRay::fromMouse(unsigned int x, unsigned int y) {
  Vec3 farPoint;
  const int result = unprojectPixel(x, y, origin, farPoint);
  direction = farPoint.subtract(origin);
  return result;
}

void PickRay::draw() const {
  glDisable(GL_TEXTURE_2D);
  glPointSize(4.0f);
  glColor3f(0.0f, 0.5f, 0.2f);
  glBegin(GL_LINES);
  glVertex3f(nearPoint.x, nearPoint.y, nearPoint.z);
  glVertex3f(farPoint.x, farPoint.y, farPoint.z);
  glEnd();
}

bool PickRay::hitsTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b,
                           const Vec3& c) {
  // 1. Edges, the determinant's helper vector and the determinant.
  const D3 e1 = minus(toD3(b), toD3(a));
  const D3 e2 = minus(toD3(c), toD3(a));
  const D3 p = cross(toD3(direction), e2);
  const double det = dot(e1, p);
  // 2. Ray parallel to the triangle's plane, or nearly so.
  if (det > -kParallelLimit && det < kParallelLimit) return false;
  // 3. First barycentric coordinate.
  const double inv = 1.0 / det;
  const D3 s = minus(toD3(origin), toD3(a));
  const double u = dot(s, p) * inv;
  if (u < 0.0 || u > 1.0) return false;
  // 4. Second barycentric coordinate.
  const D3 q = cross(s, e1);
  const double w = dot(toD3(direction), q) * inv;
  if (w < 0.0) return false;
  // 5. Inside when the two together do not pass the third edge.
  return u + w <= 1.0;
}

bool PickRay::hitsQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) const {
  return hitsTriangle(origin, direction, a, b, c) || hitsTriangle(origin, direction, a, c, d);
}

int PickRay::pickGrid(unsigned int x, unsigned int y, const Vec3* vertices, const int* indices,
                      int columns, int rows) {
  fromMouse(x, y);
  int best = -1;
  float bestDistance = 0.0f;  // 0 stands for "no hit yet"
  const int stripLength = 2 * columns;
  for (int strip = 1; strip <= rows - 1; ++strip) {
    const int base = (strip - 1) * stripLength;
    for (int j = 0; j <= stripLength - 3; ++j) {
      const Vec3& first = vertices[indices[base + j]];
      const Vec3& second = vertices[indices[base + j + 1]];
      const Vec3& third = vertices[indices[base + j + 2]];
      if (!hitsTriangle(origin, direction, first, second, third)) continue;
      const float d = squaredDistance(origin, first);
      if (bestDistance == 0.0f || bestDistance > d) {
        best = base + j;
        bestDistance = d;
      }
    }
  }
  return best;
}

int unprojectPoint(float wx, float wy, float wz, Vec3& out) {
  return unproject(readMatrices(), wx, wy, wz, out);
}

void unprojectCentre(Vec3& out) {
  const GlMatrices m = readMatrices();
  // Sizes halved as integers, from the viewport's own origin.
  unproject(m, m.viewport[0] + m.viewport[2] / 2, m.viewport[1] + m.viewport[3] / 2, 0.1f, out);
}

void frustumCorners(Vec3 out[8]) {
  const GlMatrices m = readMatrices();
  unprojectCorners(m, 0.0, out);
  unprojectCorners(m, 1.0, out + 4);
}

void farCornersAndEye(const Transform& transform, Vec3 out[5]) {
  unprojectCorners(readMatrices(), 1.0, out);
  out[4] = Vec3(-transform.x.value(), -transform.y.value(), -transform.z.value());
}

void projectOntoPlane(const Vec3& point, const Vec3& planeOrigin, const PlaneAxes& axes,
                      float out[3]) {
  const Vec3 s = point.subtract(planeOrigin);
  const Vec3 vTerm = axes.v.scale(s.dot(axes.v));
  const Vec3 uTerm = axes.u.scale(s.dot(axes.u));
  const Vec3 inPlane = uTerm.add(vTerm);
  const Vec3 result = planeOrigin.add(inPlane);
  out[0] = result.x;
  out[1] = result.y;
  out[2] = result.z;
}

void pickOnPlane(float wx, float wy, const PlaneAxes& axes, const Vec3& planeOrigin, float out[3]) {
  Vec3 farPoint;
  unprojectPoint(wx, wy, 1.0f, farPoint);
  projectOntoPlane(farPoint, planeOrigin, axes, out);
}

void screenAxes(ScreenAxes& out) {
  const GlMatrices m = readMatrices();
  const GLint* vp = m.viewport;
  const int cx = vp[0] + vp[2] / 2;
  const int cy = vp[1] + vp[3] / 2;
  const int top = vp[1] + vp[3];
  const int rightEdge = vp[0] + vp[2];
  Vec3 a, b, c, d;
  unproject(m, cx, cy, 1.0, a);         // 1. centre, far plane
  unproject(m, cx, top, 1.0, b);        // 2. middle of the top edge, far plane
  unproject(m, rightEdge, cy, 1.0, c);  // 3. middle of the right edge, far plane
  unproject(m, cx, cy, 0.0, d);         // 4. centre, near plane
  out.right = c.subtract(a);
  out.up = b.subtract(a);
  out.back = d.subtract(a);
  out.right.normalize();
  out.up.normalize();
  out.back.normalize();
}
