// Render state: snapshots of the few OpenGL states the toolkit changes, the
// shared save block of the gizmo and overlay-text drawing, a default state for
// textured 3D drawing, the 2D overlay projection, a 256 x 256 streaming
// texture, and packed / floating colour conversions.
//
// savedRenderState is one global block: operations that use it (the axes
// gizmos in scene3d/debug_draw.h, 2D sheet text) must not be nested. Lines,
// points, arrows and axes are in scene3d/debug_draw.h (which includes this
// header).
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL, GLU and math/vec.h.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "math/vec.h"

// Texture, blend, shade model, texture environment mode and current colour.
struct GlState {
  bool texture2D;
  bool blend;
  int32_t shadeModel;
  int32_t envMode;
  float colour[4];

  // Captures the current state.
  GlState();
  // Reads the five items from OpenGL, in field order.
  void capture();
  // Puts the captured state back.
  void restore() const;
};

// The state block around gizmo and overlay drawing.
struct SavedRenderState {
  bool depthTest;
  bool texture2D;
  bool blend;
  int32_t boundTexture;
  int32_t envMode;
  float envColour[4];
  int32_t shadeModel;
  float colour[4];
  int32_t viewport[4];

  // Captures the three enable flags, bound texture, env mode and colour, shade model, colour,
  // viewport.
  void save();
  // Puts back everything saved except the bound texture (which is not rebound).
  void restore() const;
};

// The one shared block; its users must not be nested.
extern SavedRenderState savedRenderState;

// No blend; depth test and texturing on, GL_REPLACE, flat shading, no texture generation or
// lighting, linear filtering on the bound texture; leaves the model-view matrix selected.
void setDefault3DState();

// Viewport (0, 0, width, height) and a pixel projection: origin top left with y down when yDown,
// bottom left with y up otherwise. Leaves the model-view matrix selected.
void setOverlay2D(int width, int height, bool yDown);

// Size of a StreamTexture image: 256 x 256 RGB pixels.
constexpr int kStreamTextureSide = 256;
constexpr int kStreamTextureImageBytes = kStreamTextureSide * kStreamTextureSide * 3;
constexpr int kStreamTexturePixelAreaBytes = 983040;

// A 256 x 256 RGB texture refreshed from pixels whenever frame moves on. About 1 MB: keep it
// global or on the heap, not on the stack.
struct StreamTexture {
  uint8_t pixels[kStreamTexturePixelAreaBytes] = {};  // first 196608 bytes: the image, red first
  int32_t spare[2] = {0, 0};                          // untouched by every operation here
  int32_t frame = -1;                                 // -1: nothing to show yet
  int32_t uploadedFrame = -1;
  bool created = false;
  GLuint texture = 0;

  // Creates the texture on first use, re-uploads when frame changed, and binds it;
  // does nothing at all while frame is -1.
  void update();
};

// Low three bytes of packed (red lowest) as floats in [0, 1].
void unpackColour(int packed, Vec3& out);
// Colour components to bytes, red lowest: each held to [0, 1] first (not a number as 0), then
// times 255 truncated towards zero.
void packColour(const Vec3& colour, int& out);
// Exchanges bytes 0 and 2 of count pixels stride bytes apart; returns the position after the last.
uint8_t* swapRedBlue(uint8_t* pixels, int count, int stride);
