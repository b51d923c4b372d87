// Ray tests against boxes and spheres, with the distance of the hit: for
// picking objects under the mouse (PickRay::fromMouse in scene3d/picking.h
// gives the ray) or for line-of-sight checks.
//
// A ray starts at origin and runs along direction (any length but zero); only
// what lies at or in front of the origin counts, so objects behind the eye are
// never hit. The distance is in world units along the ray: origin +
// distance * normalised direction is the hit point. A ray that starts inside
// the shape hits where it leaves it. No state, no GL.
//
// Failures: none; a zero direction, a negative radius or an inside-out box hit nothing.
// Depends on: math/vec.h.
#pragma once

#include "math/vec.h"

// True when the ray meets the sphere; distance gets the nearest crossing of its
// surface at or in front of the origin (untouched when there is none).
bool rayHitsSphere(const Vec3& origin, const Vec3& direction, const Vec3& centre, float radius,
                   float& distance);
// True when the ray meets the axis-aligned box spanned by corners lowest and
// highest (each component of lowest at most that of highest); distance as above.
bool rayHitsBox(const Vec3& origin, const Vec3& direction, const Vec3& lowest, const Vec3& highest,
                float& distance);
