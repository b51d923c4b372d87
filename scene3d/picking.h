// Picking and unprojection: window positions turned into world points and
// rays through the inverse of the current OpenGL viewport, model-view and
// projection matrices (gluUnProject), ray tests against triangles, quads and
// triangle-strip grids, view-frustum corners, the plane point under a window
// position and the world directions of the screen axes.
//
// Every unprojection reads the GL state at the moment of the call, so a GL
// context must be current. Window depth 0 is the near plane, 1 the far plane.
// gluUnProject's doubles are stored as floats. No state is kept here.
//
// Failures: none; a ray that hits nothing gives false, never an error.
// Depends on: OpenGL/GLU, math/vec.h and scene3d/transform.h.
#pragma once

#include "math/vec.h"
#include "scene3d/transform.h"

// Two unit, perpendicular vectors spanning a plane.
struct PlaneAxes {
  Vec3 u;
  Vec3 v;
};

struct PickRay {
  Vec3 origin;          // near-plane point of the pixel (fromMouse)
  Vec3 direction;       // far-plane point minus near-plane point, not normalised (fromMouse)
  Vec3 nearPoint;       // near-plane point of the pixel (capture)
  Vec3 farPoint;        // far-plane point of the pixel (capture)
  float mouseX = 0.0f;  // window position given to capture
  float mouseY = 0.0f;

  // Near and far points of pixel (x, y), y counted down from the top; the far-plane
  // gluUnProject result.
  int capture(unsigned int x, unsigned int y);
  // origin and direction of the ray through pixel (x, y), y down; the far-plane result.
  int fromMouse(unsigned int x, unsigned int y);
  // The captured segment as a green line; leaves texturing disabled.
  void draw() const;
  // True when the line origin + t * direction (any t, also behind) crosses triangle abc.
  static bool hitsTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b,
                           const Vec3& c);
  // The record's own ray against triangles (a, b, c) and (a, c, d).
  bool hitsQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) const;
  // Index position of the hit strip triangle whose first vertex is nearest the ray through
  // pixel (x, y), or -1; the grid is rows - 1 strips of 2 * columns indices each.
  int pickGrid(unsigned int x, unsigned int y, const Vec3* vertices, const int* indices,
               int columns, int rows);
};

// World point of window point (wx, wy, wz), y up, into out; the gluUnProject result.
int unprojectPoint(float wx, float wy, float wz, Vec3& out);
// World point of the viewport centre (its origin plus the halved width and height) at depth 0.1.
void unprojectCentre(Vec3& out);
// Near corners then far corners of the viewport, each from the lower left counter-clockwise
// on screen.
void frustumCorners(Vec3 out[8]);
// The four far-plane corners, then (-x, -y, -z) of the transform's position.
void farCornersAndEye(const Transform& transform, Vec3 out[5]);
// Orthogonal projection of point onto the plane through planeOrigin spanned by axes.
void projectOntoPlane(const Vec3& point, const Vec3& planeOrigin, const PlaneAxes& axes,
                      float out[3]);
// The far-plane point under window position (wx, wy), y up, projected onto the plane.
void pickOnPlane(float wx, float wy, const PlaneAxes& axes, const Vec3& planeOrigin, float out[3]);
// Unit world directions of the screen's right, up and out-of-screen axes.
void screenAxes(ScreenAxes& out);
