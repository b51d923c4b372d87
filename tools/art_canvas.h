// Painting helpers for the picture generator: a floating-point RGBA canvas with
// straight alpha, source-over blending, a seeded random source, smooth value
// noise, and distance helpers for anti-aliased shapes.
//
// Limits: everything is deterministic (no clock, no global random state), so the
// same program produces the same bytes on every run. Header-only; standard
// library only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

// One pixel: red, green, blue and alpha in 0..1, alpha not premultiplied.
struct Colour {
  float r, g, b, a;
};

inline Colour rgb(int r, int g, int b, float a = 1.0f) {
  return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline Colour mixColour(Colour a, Colour b, float t) {
  return Colour{mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}
// Brightness change of a colour, alpha kept.
inline Colour scaled(Colour c, float f) {
  return Colour{clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a};
}
inline Colour withAlpha(Colour c, float a) { return Colour{c.r, c.g, c.b, a}; }
inline float smoothStep(float edge0, float edge1, float v) {
  float t = clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

// A picture being painted, top row first.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;
};

inline Canvas makeCanvas(int width, int height, Colour fill) {
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height, fill);
  return canvas;
}

inline bool inside(const Canvas& c, int x, int y) {
  return x >= 0 && y >= 0 && x < c.width && y < c.height;
}
inline Colour& pixelAt(Canvas& c, int x, int y) {
  return c.pixels[static_cast<size_t>(y) * c.width + x];
}

// Source-over with straight alpha: paints colour with opacity colour.a * coverage.
inline void blendPixel(Canvas& c, int x, int y, Colour colour, float coverage = 1.0f) {
  if (!inside(c, x, y)) return;
  float a = clamp01(colour.a * coverage);
  if (a <= 0.0f) return;
  Colour& dst = pixelAt(c, x, y);
  float outA = a + dst.a * (1.0f - a);
  auto channel = [&](float src, float d) { return (src * a + d * dst.a * (1.0f - a)) / outA; };
  dst = Colour{channel(colour.r, dst.r), channel(colour.g, dst.g), channel(colour.b, dst.b), outA};
}

// Paints the block x block square of texels whose top-left texel is
// (cellX * block, cellY * block): one design pixel scaled up crisply.
inline void fillBlock(Canvas& c, int cellX, int cellY, int block, Colour colour) {
  for (int y = 0; y < block; ++y) {
    for (int x = 0; x < block; ++x) blendPixel(c, cellX * block + x, cellY * block + y, colour);
  }
}

// Adds light: brightens the colour channels, keeps alpha (for opaque pictures).
inline void addLight(Canvas& c, int x, int y, Colour light, float amount) {
  if (!inside(c, x, y)) return;
  Colour& dst = pixelAt(c, x, y);
  dst.r = clamp01(dst.r + light.r * amount);
  dst.g = clamp01(dst.g + light.g * amount);
  dst.b = clamp01(dst.b + light.b * amount);
}

inline unsigned char toByte(float v) {
  return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f));
}

// Packed bytes, top row first: channels 4 gives red-green-blue-alpha, 3 gives
// red-green-blue for opaque pictures (alpha is ignored).
inline std::vector<unsigned char> toBytes(const Canvas& c, int channels) {
  std::vector<unsigned char> out;
  out.reserve(c.pixels.size() * channels);
  for (const Colour& p : c.pixels) {
    out.push_back(toByte(p.r));
    out.push_back(toByte(p.g));
    out.push_back(toByte(p.b));
    if (channels == 4) out.push_back(toByte(p.a));
  }
  return out;
}

// Three bytes per pixel for black-keyed pictures: a pixel less than half opaque
// becomes exactly (0, 0, 0), the transparent key; every other pixel is kept off
// pure black so that it stays visible.
inline std::vector<unsigned char> toKeyedRgb8(const Canvas& c) {
  std::vector<unsigned char> out;
  out.reserve(c.pixels.size() * 3);
  for (const Colour& p : c.pixels) {
    unsigned char r = 0, g = 0, b = 0;
    if (p.a >= 0.5f) {
      r = toByte(p.r);
      g = toByte(p.g);
      b = toByte(p.b);
      if (r == 0 && g == 0 && b == 0) r = g = b = 1;
    }
    out.push_back(r);
    out.push_back(g);
    out.push_back(b);
  }
  return out;
}

// A small seeded generator (splitmix64): the same seed gives the same sequence.
struct Random {
  uint64_t state;
};

inline uint32_t nextRandom(Random& random) {
  uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
// Uniform in [0, 1).
inline float nextUnit(Random& random) { return (nextRandom(random) >> 8) * (1.0f / 16777216.0f); }

inline uint32_t hashPoint(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x27D4EB2Du ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Smooth lattice noise in 0..1, one lattice cell per unit.
inline float valueNoise(float x, float y, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x));
  int y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto corner = [&](int cx, int cy) { return (hashPoint(cx, cy, seed) >> 8) / 16777216.0f; };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = mix(corner(x0, y0), corner(x0 + 1, y0), sx);
  float bottom = mix(corner(x0, y0 + 1), corner(x0 + 1, y0 + 1), sx);
  return mix(top, bottom, sy);
}

// Sum of octaves of value noise, each twice as fine and half as strong; 0..1.
inline float fractalNoise(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, weight = 1, total = 0, frequency = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * valueNoise(x * frequency, y * frequency, seed + 101u * i);
    total += weight;
    weight *= 0.5f;
    frequency *= 2.0f;
  }
  return sum / total;
}

// Distance from point p to the segment a-b.
inline float distanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float lengthSquared = dx * dx + dy * dy;
  float t = lengthSquared > 0 ? clamp01(((px - ax) * dx + (py - ay) * dy) / lengthSquared) : 0;
  float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Signed distance to a rounded rectangle centred on (cx, cy): negative inside.
inline float roundedBoxDistance(float px, float py, float cx, float cy, float halfWidth,
                                float halfHeight, float radius) {
  float qx = std::fabs(px - cx) - (halfWidth - radius);
  float qy = std::fabs(py - cy) - (halfHeight - radius);
  float outside =
      std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Coverage of a pixel by a shape from its signed distance (about one pixel of ramp).
inline float coverageFromDistance(float signedDistance) { return clamp01(0.5f - signedDistance); }

}  // namespace art
