// Shapes in immediate-mode OpenGL: cone, spheres, billboard, boxes, sky box,
// rounded rectangles and slabs, pole marker. Nothing is cached between calls.
// Depends on OpenGL and util/text_tools.h.
#include "scene3d/shapes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "util/text_tools.h"

namespace {

constexpr double kPi = 3.14159265358979;
// The quarter-circle corners use this shorter value of pi.
constexpr double kCornerPi = 3.14159;
constexpr int kMaxCornerSegments = 30;
constexpr int kMaxRoundedRectVertices = 4 * kMaxCornerSegments + 8;

// Binds texture unless it is -1 (keep the current binding).
void applyOptionalTexture(int texture) {
  if (texture != -1) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
}

void texturedVertex(float s, float t, float x, float y, float z) {
  glTexCoord2f(s, t);
  glVertex3f(x, y, z);
}

// One quad with texture (0,0), (1,0), (1,1), (0,1) on its corners a, b, c, d.
void unitTexturedQuad(const float a[3], const float b[3], const float c[3], const float d[3]) {
  texturedVertex(0, 0, a[0], a[1], a[2]);
  texturedVertex(1, 0, b[0], b[1], b[2]);
  texturedVertex(1, 1, c[0], c[1], c[2]);
  texturedVertex(0, 1, d[0], d[1], d[2]);
}

// Quad of half sizes halfWidth x halfHeight with texture (0,0) lower left, counter-clockwise,
// centred on (x, y) at depth z.
void centredRect(float x, float y, float z, float halfWidth, float halfHeight) {
  glBegin(GL_QUADS);
  texturedVertex(0, 0, x - halfWidth, y - halfHeight, z);
  texturedVertex(1, 0, x + halfWidth, y - halfHeight, z);
  texturedVertex(1, 1, x + halfWidth, y + halfHeight, z);
  texturedVertex(0, 1, x - halfWidth, y + halfHeight, z);
  glEnd();
}

// The point of a sphere of radius r at polar angle phi (0 at +y) and azimuth theta.
void sphereVertex(double r, double phi, double theta, double s, double t) {
  glTexCoord2d(s, t);
  glVertex3d(r * std::sin(phi) * std::cos(theta), r * std::cos(phi),
             r * std::sin(phi) * std::sin(theta));
}

// --- rounded rectangle geometry -------------------------------------------

// Corner segment count as used: at most 30 so the static arrays suffice, at least 1 so the
// corner angle step is defined.
int cornerSegments(int segments) { return std::max(1, std::min(segments, kMaxCornerSegments)); }

// Angle of corner step i of n, rounded to a float.
float cornerAngle(int i, int n) { return static_cast<float>(i * kCornerPi * 0.5 / n); }

// Half sizes, corner radius and the corner centres' offsets from the middle.
struct RoundedFrame {
  float hw, hh, r, ax, ay;
};

RoundedFrame roundedFrame(float w, float h, float roundness) {
  RoundedFrame f;
  f.hw = w / 2;
  f.hh = h / 2;
  f.r = std::min(f.hw, f.hh) * roundness;
  f.ax = f.hw - f.r;
  f.ay = f.hh - f.r;
  return f;
}

// Receives the strip's vertices one by one (immediate mode or the static arrays).
using StripSink = void (*)(float s, float t, float x, float y, float z, int index);

float positionArray[kMaxRoundedRectVertices * 3];
float texCoordArray[kMaxRoundedRectVertices * 2];

void emitImmediate(float s, float t, float x, float y, float z, int) {
  texturedVertex(s, t, x, y, z);
}

void storeInArrays(float s, float t, float x, float y, float z, int index) {
  positionArray[3 * index] = x;
  positionArray[3 * index + 1] = y;
  positionArray[3 * index + 2] = z;
  texCoordArray[2 * index] = s;
  texCoordArray[2 * index + 1] = t;
}

// Generates the rounded rectangle's strip, left edge to right edge; returns the vertex count.
int roundedRectStrip(float cx, float cy, float z, float w, float h, float roundness, int n,
                     StripSink sink) {
  const RoundedFrame f = roundedFrame(w, h, roundness);
  int index = 0;
  // Texture coordinates follow the position so the picture spans the rectangle once.
  auto emit = [&](float px, float py) {
    sink((px - cx) / f.hw * 0.5f + 0.5f, (py - cy) / f.hh * 0.5f + 0.5f, px, py, z, index++);
  };
  for (int i = 0; i <= n; ++i) {  // left end
    const float a = cornerAngle(i, n);
    const float c = f.r * std::cos(a), q = f.r * std::sin(a);
    emit(cx - f.ax - c, cy + f.ay + q);
    emit(cx - f.ax - c, cy - f.ay - q);
  }
  emit(cx - f.ax, cy + f.hh);  // straight middle
  emit(cx - f.ax, cy - f.hh);
  emit(cx + f.ax, cy + f.hh);
  emit(cx + f.ax, cy - f.hh);
  for (int i = 0; i <= n; ++i) {  // right end
    const float a = cornerAngle(n - i, n);
    const float c = f.r * std::cos(a), q = f.r * std::sin(a);
    emit(cx + f.ax + c, cy + f.ay + q);
    emit(cx + f.ax + c, cy - f.ay - q);
  }
  return index;
}

// --- rounded slab pieces -----------------------------------------------------

void drawSlabSides(const RoundedFrame& f, float d) {
  const float back = -d / 2, front = d / 2;
  glBegin(GL_QUADS);
  for (float y : {-f.hh, f.hh}) {  // bottom, top
    const float a[3] = {-f.ax, y, back}, b[3] = {f.ax, y, back};
    const float c[3] = {f.ax, y, front}, e[3] = {-f.ax, y, front};
    unitTexturedQuad(a, b, c, e);
  }
  for (float x : {-f.hw, f.hw}) {  // left, right
    const float a[3] = {x, f.ay, back}, b[3] = {x, f.ay, front};
    const float c[3] = {x, -f.ay, front}, e[3] = {x, -f.ay, back};
    unitTexturedQuad(a, b, c, e);
  }
  glEnd();
}

// One rounded edge: signX / signY pick the corner, mirrored says whether its angle runs
// from n down to 0 (the right-hand corners).
void drawSlabEdge(const RoundedFrame& f, float d, int n, float signX, float signY, bool mirrored) {
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= n; ++i) {
    const float a = cornerAngle(mirrored ? n - i : i, n);
    const float px = signX * (f.ax + f.r * std::cos(a));
    const float py = signY * (f.ay + f.r * std::sin(a));
    texturedVertex(0, static_cast<float>(i) / n, px, py, d / 2);
    // The s coordinate is the depth value itself.
    texturedVertex(d, static_cast<float>(i + 1) / n, px, py, -d / 2);
  }
  glEnd();
}

// --- sky box faces -------------------------------------------------------------

struct SkyCorner {
  float s, t;
  float x, y, z;  // signs of the corner, scaled by the box's size
};

struct SkyFace {
  int textureIndex;
  SkyCorner corners[4];
};

const SkyFace kSkyFaces[6] = {
    {2, {{1, 0, -1, -1, -1}, {0, 0, 1, -1, -1}, {0, 1, 1, 1, -1}, {1, 1, -1, 1, -1}}},  // z = -s
    {5, {{1, 0, -1, 1, -1}, {0, 0, 1, 1, -1}, {0, 1, 1, 1, 1}, {1, 1, -1, 1, 1}}},      // y = +s
    {3, {{1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}, {0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}}},  // x = -s
    {4, {{0, 1, 1, 1, 1}, {1, 1, 1, 1, -1}, {1, 0, 1, -1, -1}, {0, 0, 1, -1, 1}}},      // x = +s
    {1, {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}}},  // y = -s
    {0, {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}}},      // z = +s
};

void drawSkyFace(const Skybox& sky, const SkyFace& face, float s) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(sky.faceTextures[face.textureIndex]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glShadeModel(GL_FLAT);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glRotatef(sky.faceTurns[face.textureIndex] * 90.0f, 0, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glBegin(GL_QUADS);
  for (const SkyCorner& c : face.corners) texturedVertex(c.s, c.t, c.x * s, c.y * s, c.z * s);
  glEnd();
}

// --- pole marker -----------------------------------------------------------------

// Remainder that stays within 0 ... m - 1 for negative counters too (m > 0).
int wrapped(int value, int m) {
  const int k = value % m;
  return k < 0 ? k + m : k;
}

// Flag frame shown at counter: looping (1) or back and forth (2).
int poleFrame(int animation, int counter, int frameCount) {
  if (animation == 1) return wrapped(counter, frameCount);
  const int m = 2 * frameCount - 2;
  if (m <= 0) return 0;  // a single frame has nowhere to go
  const int k = wrapped(counter, m);
  return k >= frameCount ? m - k : k;
}

}  // namespace

void PoleMarker::setFrames(const std::string& /*baseName*/, int count) { frameCount = count; }

std::string poleFrameFileName(const std::string& baseName, int number) {
  return baseName + textTools.formatInt(number) + ".bmp";
}

void drawCone(float height, float radius) {
  glBegin(GL_TRIANGLE_FAN);
  glVertex3f(0, 0, height);
  for (int k = 0; k <= 10; ++k) {
    const float a = static_cast<float>(k * 0.62831853);
    glVertex3f(radius * std::cos(a), radius * std::sin(a), 0);
  }
  glEnd();
}

void drawSphere(float radius, int stacks, int slices) {
  if (stacks <= 0 || slices <= 0) return;
  glBegin(GL_QUADS);
  for (int i = 1; i <= stacks; ++i) {
    const double phi0 = (i - 1.0) / stacks * kPi, phi1 = static_cast<double>(i) / stacks * kPi;
    const double t0 = 1 - (i - 1.0) / stacks, t1 = 1 - static_cast<double>(i) / stacks;
    for (int j = 1; j <= slices; ++j) {
      const double theta0 = (j - 1.0) / slices * 2 * kPi;
      const double theta1 = static_cast<double>(j) / slices * 2 * kPi;
      const double s0 = 1 - (j - 1.0) / slices, s1 = 1 - static_cast<double>(j) / slices;
      sphereVertex(radius, phi0, theta0, s0, t0);
      sphereVertex(radius, phi0, theta1, s1, t0);
      sphereVertex(radius, phi1, theta1, s1, t1);
      sphereVertex(radius, phi1, theta0, s0, t1);
    }
  }
  glEnd();
}

void drawSphereAt(float x, float y, float z, float radius, int stacks, int slices, int texture,
                  float du, float dv) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(x, y, z);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glTranslatef(du, dv, 0);  // scrolls the texture over the sphere
  drawSphere(radius, stacks, slices);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void drawBillboard(float x, float y, float width, float height, float z, float angleDegrees,
                   int texture) {
  applyOptionalTexture(texture);
  glPushMatrix();
  glTranslated(x, y, z);
  glRotated(angleDegrees, 0, 0, 1);
  centredRect(0, 0, 0, width / 2, height / 2);
  glPopMatrix();
}

void drawBox(float x, float y, float z, float w, float h, float d, int texture) {
  applyOptionalTexture(texture);
  glPushMatrix();
  glTranslatef(x, y, z);
  const float faces[6][4][3] = {
      {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}},  // z = 0
      {{0, 0, 0}, {w, 0, 0}, {w, 0, d}, {0, 0, d}},  // y = 0
      {{0, 0, 0}, {0, 0, d}, {0, h, d}, {0, h, 0}},  // x = 0
      {{w, h, d}, {w, h, 0}, {w, 0, 0}, {w, 0, d}},  // x = w
      {{w, h, d}, {0, h, d}, {0, h, 0}, {w, h, 0}},  // y = h
      {{w, h, d}, {w, 0, d}, {0, 0, d}, {0, h, d}},  // z = d
  };
  glBegin(GL_QUADS);
  for (const auto& face : faces) unitTexturedQuad(face[0], face[1], face[2], face[3]);
  glEnd();
  glPopMatrix();
}

void drawBoxCentred(float cx, float cy, float cz, float w, float h, float d, int texture) {
  drawBox(cx - w / 2, cy - h / 2, cz - d / 2, w, h, d, texture);
}

void drawSkybox(const Skybox& sky, float size, float heading) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glScalef(-1, -1, -1);
  glRotatef(heading * 360 / 6.28f, 0, 1, 0);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  for (const SkyFace& face : kSkyFaces) drawSkyFace(sky, face, size);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glPopMatrix();
}

void drawRoundedRect(float cx, float cy, float z, float w, float h, float roundness, int segments,
                     int texture) {
  if (w == 0 || h == 0) return;
  applyOptionalTexture(texture);
  glBegin(GL_QUAD_STRIP);
  roundedRectStrip(cx, cy, z, w, h, roundness, cornerSegments(segments), emitImmediate);
  glEnd();
}

void drawRoundedRectArrays(float cx, float cy, float z, float w, float h, float roundness,
                           int segments, int texture) {
  if (w == 0 || h == 0) return;
  applyOptionalTexture(texture);
  const int count =
      roundedRectStrip(cx, cy, z, w, h, roundness, cornerSegments(segments), storeInArrays);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positionArray);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray);
  glDrawArrays(GL_QUAD_STRIP, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void drawRoundedSlab(float x, float y, float z, float w, float h, float d, float roundness,
                     int segments, float turnX, float turnY, float turnZ, int frontTexture,
                     int otherTexture) {
  glPushMatrix();
  glTranslatef(x, y, z - std::fabs(d / 2));
  // Each turn is about an axis through the origin, in the order x, z, y.
  glRotatef(turnX, -1, 0, 0);
  glRotatef(turnZ, 0, 0, -1);
  glRotatef(turnY, 0, -1, 0);

  drawRoundedRectArrays(0, 0, -d / 2, w, h, roundness, segments, otherTexture);  // back
  drawRoundedRectArrays(0, 0, d / 2, w, h, roundness, segments, frontTexture);   // front

  applyOptionalTexture(otherTexture);
  const RoundedFrame f = roundedFrame(w, h, roundness);
  drawSlabSides(f, d);
  const int n = cornerSegments(segments);
  drawSlabEdge(f, d, n, -1, 1, false);   // top left
  drawSlabEdge(f, d, n, 1, 1, true);     // top right
  drawSlabEdge(f, d, n, 1, -1, true);    // bottom right
  drawSlabEdge(f, d, n, -1, -1, false);  // bottom left
  glPopMatrix();
}

void drawPoleMarker(const PoleMarker& marker, float x, float y, float z, float size,
                    float poleLength, int animation, int counter) {
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glDisable(GL_DEPTH_TEST);

  applyOptionalTexture(marker.baseTexture);
  centredRect(x, y, z, size / 2, size / 2);

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(marker.poleTexture));
  const float half = size * 32 / 128 * 0.5f;
  const float px = x + 0.3f * half;
  const float bottom = y + size / 2;
  const float top = bottom + size * 1024 / 128 * poleLength * 2.9f;
  glBegin(GL_QUADS);  // the pole's texture repeats poleLength times along it
  texturedVertex(0, 0, px - half, bottom, z);
  texturedVertex(1, 0, px + half, bottom, z);
  texturedVertex(1, poleLength, px + half, top, z);
  texturedVertex(0, poleLength, px - half, top, z);
  glEnd();

  const int frameCount = std::min(marker.frameCount, kPoleMarkerMaxFrames);
  if ((animation == 1 || animation == 2) && frameCount > 0) {
    applyOptionalTexture(marker.frames[poleFrame(animation, counter, frameCount)]);
    const float f = size * 64 / 128 * 2.8f;
    centredRect(px, top, z, f / 2, f / 2);
  }

  glDisable(GL_ALPHA_TEST);
  glEnable(GL_DEPTH_TEST);
}
