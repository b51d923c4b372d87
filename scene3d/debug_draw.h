// Debug drawing: coloured lines, points and rectangle outlines, arrows, and an
// axes gizmo (three coloured arrows with cone tips) at the origin, at an object
// or seen through a camera transform.
//
// Lines and points switch texturing and depth testing off while they draw and
// on again afterwards, whatever they were before. The object and camera gizmos
// use the shared savedRenderState block (scene3d/render_state.h, included
// here), so they must not be nested with other users of it.
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL, scene3d/shapes.h (cone tips), scene3d/transform.h and math/vec.h.
#pragma once

#include "scene3d/render_state.h"

struct Transform;

// A rectangle in the plane, both x bounds first.
struct RectF {
  float x0;
  float x1;
  float y0;
  float y1;
};

// Line of the given width and colour from (x1, y1, z1) to (x2, y2, z2).
void drawLine(float x1, float y1, float z1, float x2, float y2, float z2, float r, float g, float b,
              float width);
// Point of the given size and colour at (x, y, z).
void drawPoint(float x, float y, float z, float size, float r, float g, float b);
// Point of the given size and colour at (x, y) in the plane.
void drawPoint2D(float x, float y, float size, float r, float g, float b);
// Outline of rect in the current line width; size sets the point size only.
void drawRectOutline(const RectF& rect, float size, float r, float g, float b);
// drawRectOutline of the rectangle with corners (x0, y0) and (x1, y1).
void drawRectOutlineXY(float x0, float y0, float x1, float y1, float size, float r, float g,
                       float b);
// Rows 0, 1, 2 of the 3 x 3 matrix m (row by row) as red, green, blue lines from (x, y, z).
void drawMatrixAxes(float x, float y, float z, const float m[9]);
// Line of width 1.2 and colour (r, g, b) from (x, y, z) along (dx, dy, dz) for length.
void drawArrow(float length, float x, float y, float z, float dx, float dy, float dz, float r,
               float g, float b);
// Red x, green y and blue z arrows of the given length at the origin, each with a cone tip.
void drawAxes(float length);
// Gizmo of size 0.4 at the transform's position, oriented by the rows of m (line width 5 is set
// first, but each arrow then sets its own 1.2).
void drawObjectAxes(Transform& transform, const float m[9]);
// Gizmo of size 0.4 placed by applying the transform. A camera transform applies itself to the
// projection matrix; the gizmo puts that matrix back too, so every matrix ends as it was.
void drawCameraAxes(Transform& transform);
// The 4 x 4 matrix for glMultMatrixd that maps the x, y and z axes onto the rows of m.
void rotationToMatrix(const float m[9], double out[16]);
