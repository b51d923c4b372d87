// Tunnel effect: a textured tube that snakes away from the viewer, its texture
// scrolling along it with time, optionally fading with depth and shrinking to
// nothing over a given time (a transition effect).
//
// The tunnel sets its own projection (45 degree perspective, left in place on
// return) and model-view (which is put back); texturing must be enabled by the
// caller. Needs a current GL context.
//
// Failures: none; drawing reports nothing (OpenGL errors stay with the context).
// Depends on: OpenGL, GLU and scene3d/render_state.h (GlState).
#pragma once

#include <limits>

#include "math/vec.h"

// Mesh size: 13 rings (ring 12 closes the circle) by 32 depth steps.
constexpr int kTunnelRings = 13;
constexpr int kTunnelDepthSteps = 32;
// Depth slices of a whole tunnel.
constexpr int kTunnelSlices = kTunnelDepthSteps - 1;

// Start time that marks "no start": the whole tunnel, never over. Minus infinity, so it is
// never a real start time (0, a transition begun at the clock's first frame, is one) and
// still compares equal to itself.
constexpr float kTunnelNoStart = -std::numeric_limits<float>::infinity();

// Mesh point of ring r (0 ... 12) at depth step i (0 ... 31) for phase t. The mouth
// (i = 0) is a circle of radius 3 on the z axis; further in, the tube narrows to 0.42
// and sways with t.
Vec3 tunnelPoint(int ring, int depthStep, float t);

// Draws the tunnel at phase now / 14 (useClock) or phase; clears colour and depth
// first when clearFirst; with a start time (anything but kTunnelNoStart), shrinks
// from 31 slices to none as now goes from start to start + duration; fade darkens
// the far half. Returns true, touching nothing, once now - start exceeds duration.
bool drawTunnel(int texture, bool useClock, float phase, bool clearFirst, float now, float start,
                float duration, bool fade);

// drawTunnel with progress · 31 slices: progress exactly 1 draws the whole tunnel
// (kTunnelNoStart), a negative progress reports the effect as over.
bool drawTunnelAt(int texture, bool useClock, float phase, bool clearFirst, float now,
                  float progress, bool fade);
