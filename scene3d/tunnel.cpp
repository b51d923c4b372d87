// Tunnel effect: a 13 x 32 mesh rebuilt on every call and drawn as depth
// slices of 12 quads each.
//
// Limits: uses one level of the model-view stack.
// Depends on OpenGL, GLU, scene3d/render_state.h.
#include "scene3d/tunnel.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "scene3d/render_state.h"

namespace {

bool hasStart(float start) { return start != kTunnelNoStart; }

using TunnelMesh = Vec3[kTunnelRings][kTunnelDepthSteps];

void buildMesh(TunnelMesh& mesh, float t) {
  for (int r = 0; r < kTunnelRings; ++r) {
    for (int i = 0; i < kTunnelDepthSteps; ++i) mesh[r][i] = tunnelPoint(r, i, t);
  }
}

void setTunnelCamera() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 1, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -4.2f);
}

// Slices left at now: all 31 without a start, else fewer as the duration runs out.
// A start still ahead of now draws the whole tunnel rather than reading past the mesh,
// and an undefined fraction (now = start with duration 0) draws nothing.
int slicesToDraw(float now, float start, float duration) {
  if (!hasStart(start)) return kTunnelSlices;
  float left = (1 - (now - start) / duration) * kTunnelSlices;
  if (!(left > 0)) return 0;
  if (left >= kTunnelSlices) return kTunnelSlices;
  return static_cast<int>(left);
}

// Full brightness for the first 15 slices, then darker towards the far end.
void setFadeColour(int slice, const GlState& captured) {
  float m = slice <= 14 ? 1.0f : 1.0f - static_cast<float>(slice - 14) / 18;
  glColor3f(m * captured.colour[0], m * captured.colour[1], m * captured.colour[2]);
}

void emitPoint(const TunnelMesh& mesh, int ring, int depthStep, float s, float t) {
  const Vec3& p = mesh[ring][depthStep];
  glTexCoord2f(s, t);
  glVertex3f(p.x, p.y, p.z);
}

// The 12 quads between depth steps k and k + 1.
void drawSlice(const TunnelMesh& mesh, int k, float tNear, float tFar) {
  glBegin(GL_QUADS);
  for (int j = 0; j < kTunnelRings - 1; ++j) {
    float sLeft = static_cast<float>(j - 3) / 12;
    float sRight = static_cast<float>(j - 2) / 12;
    emitPoint(mesh, j, k, sLeft, tNear);
    emitPoint(mesh, j + 1, k, sRight, tNear);
    emitPoint(mesh, j + 1, k + 1, sRight, tFar);
    emitPoint(mesh, j, k + 1, sLeft, tFar);
  }
  glEnd();
}

}  // namespace

Vec3 tunnelPoint(int ring, int depthStep, float t) {
  double a = ring * 0.5235988;
  double ca = std::cos(a);  // exactly 1 and 0 for ring 0
  double sa = std::sin(a);
  double u = 2.0 * depthStep + t;
  double radius = 3.0 - depthStep / 12.0;
  double x = 2 * std::sin(u / 29) + radius * ca + std::cos(u / 13) - 2 * std::sin(t / 29.0) -
             std::cos(t / 13.0);
  double y = 2 * std::cos(u / 33) + radius * sa + std::sin(u / 17) - 2 * std::cos(t / 33.0) +
             std::sin(-t / 17.0);
  return Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(-depthStep));
}

bool drawTunnel(int texture, bool useClock, float phase, bool clearFirst, float now, float start,
                float duration, bool fade) {
  if (hasStart(start) && now - start > duration) return true;
  // The model-view is saved whatever mode is current, so that the stack popped at
  // the end is the one pushed here.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  GlState captured;
  if (clearFirst) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  setTunnelCamera();

  float t = useClock ? now / 14 : phase;
  TunnelMesh mesh;
  buildMesh(mesh, t);

  if (texture != -1) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  if (fade) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  int slices = slicesToDraw(now, start, duration);
  for (int k = 0; k < slices; ++k) {
    float tNear = t * 0.02f + static_cast<float>(k) * 0.03125f;
    float tFar = t * 0.02f + static_cast<float>(k + 1) * 0.03125f;
    if (fade) setFadeColour(k, captured);
    drawSlice(mesh, k, tNear, tFar);
  }

  glPopMatrix();
  captured.restore();
  return false;
}

bool drawTunnelAt(int texture, bool useClock, float phase, bool clearFirst, float now,
                  float progress, bool fade) {
  if (progress == 1) {
    return drawTunnel(texture, useClock, phase, clearFirst, now, kTunnelNoStart, 0, fade);
  }
  // Every negative progress is over alike; held at -1 so that minus infinity cannot turn
  // the start into the no-start marker.
  if (progress < -1) progress = -1;
  return drawTunnel(texture, useClock, phase, clearFirst, now, now - (1 - progress) * 1000, 1000,
                    fade);
}
