// Shapes: textured and untextured solids in immediate-mode fixed-function
// OpenGL (the array form of the rounded rectangle aside): cone, spheres,
// camera-facing quad, boxes, sky box, rounded rectangles and slabs, and an
// animated flag on a pole. Each call draws one shape at once; nothing is cached
// and no display lists are used.
//
// Texture arguments are OpenGL texture names. An "optional" texture of -1 keeps
// the current binding; any other value is bound to GL_TEXTURE_2D first.
// Texturing itself is never switched on or off here unless a shape says so.
// Every matrix push is matched by a pop within the same call.
//
// Limits: rounded rectangles use at most 30 corner segments (128 vertices);
// a pole marker holds at most 50 flag frames. Debug drawing and render state
// live in scene3d/debug_draw.h and scene3d/render_state.h.
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL and util/text_tools.h (frame file names).
#pragma once

#include <cstdint>
#include <string>

// Six textures for the faces of a sky box and the quarter turns of each face's picture.
struct Skybox {
  int32_t faceTextures[6];
  int8_t faceTurns[6];  // quarter turns (90 degrees each) of face i's texture
};

// Most flag frames a pole marker holds.
constexpr int kPoleMarkerMaxFrames = 50;

// A square base picture with a pole on it and an animated flag at its top.
struct PoleMarker {
  int32_t baseTexture;
  int32_t poleTexture;
  int32_t frames[kPoleMarkerMaxFrames];  // texture names of the flag's animation frames
  int32_t frameCount;

  // Sets frameCount to count; loads nothing (the caller fills frames, e.g. from the files
  // named by poleFrameFileName).
  void setFrames(const std::string& baseName, int count);
};

// The picture file of flag frame number (1 ... count): baseName, the number, ".bmp".
std::string poleFrameFileName(const std::string& baseName, int number);

// Open cone along +z: a triangle fan from the apex (0, 0, height) over 11 rim vertices.
void drawCone(float height, float radius);

// Sphere of stacks x slices quads around the origin, poles on the y axis; none if either <= 0.
void drawSphere(float radius, int stacks, int slices);

// Binds texture, draws the sphere at (x, y, z) with its texture scrolled by (du, dv).
void drawSphereAt(float x, float y, float z, float radius, int stacks, int slices, int texture,
                  float du, float dv);

// Quad of width x height centred on (x, y, z), turned by angleDegrees about z.
void drawBillboard(float x, float y, float width, float height, float z, float angleDegrees,
                   int texture = -1);

// Box from corner (x, y, z) to (x + w, y + h, z + d), six textured quads.
void drawBox(float x, float y, float z, float w, float h, float d, int texture = -1);

// Box of size w x h x d centred on (cx, cy, cz).
void drawBoxCentred(float cx, float cy, float cz, float w, float h, float d, int texture = -1);

// Inside-out cube of half side size turned by heading (radians); no depth test or writes while
// drawing, both enabled afterwards. Leaves the texture matrix holding the last face's turn.
void drawSkybox(const Skybox& sky, float size, float heading);

// Rectangle w x h centred on (cx, cy) at depth z with quarter-circle corners, one quad strip of
// 4 * segments + 8 vertices (segments at most 30); nothing when w or h is exactly 0.
void drawRoundedRect(float cx, float cy, float z, float w, float h, float roundness, int segments,
                     int texture = -1);

// drawRoundedRect's vertices through static vertex and texture-coordinate arrays.
void drawRoundedRectArrays(float cx, float cy, float z, float w, float h, float roundness,
                           int segments, int texture = -1);

// Box w x h x d with its four edges along z rounded, turned by turnX, turnZ, turnY (degrees).
void drawRoundedSlab(float x, float y, float z, float w, float h, float d, float roundness,
                     int segments, float turnX, float turnY, float turnZ, int frontTexture,
                     int otherTexture);

// Base, pole and flag at depth z; animation 0 no flag, 1 looping frames, 2 back and forth.
// Only the first 50 frames are ever shown; a frameCount below 1 shows no flag.
void drawPoleMarker(const PoleMarker& marker, float x, float y, float z, float size,
                    float poleLength, int animation, int counter);
