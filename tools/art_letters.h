// Stroke letters for the title picture: each character of "03-Zentrova" is a
// few centre lines (straight segments and circular arcs) drawn with one bold
// round-ended pen. The painter measures the distance from a texel to the
// nearest centre line, which gives the fill, the outline and the glow.
//
// Units: baseline at y = 0, y up, capitals and digits 100 high, small letters
// 64 high (centre lines; the pen adds half its width all round). Only the
// characters of the title are designed. Header-only; standard library only.
#pragma once

#include <cmath>
#include <string>
#include <vector>

namespace art {

struct Point {
  float x, y;
};
using Polyline = std::vector<Point>;

// One designed character: its centre lines and the width they span.
struct Glyph {
  std::vector<Polyline> strokes;
  float width;
};

// Pen width of the title letters, in letter units.
constexpr float kPenWidth = 24.0f;
// Clear space between the inked edges of neighbouring characters, in letter units.
constexpr float kLetterGap = 16.0f;

// Points along a circular arc from angle `from` to angle `to` (degrees,
// anticlockwise from +x; `to` below `from` runs clockwise).
inline Polyline arc(float cx, float cy, float radius, float from, float to) {
  const int steps = 40;
  const float degrees = 3.14159265f / 180.0f;
  Polyline points;
  for (int i = 0; i <= steps; ++i) {
    float angle = (from + (to - from) * i / steps) * degrees;
    points.push_back(Point{cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  return points;
}

inline Polyline join(Polyline a, const Polyline& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The design of one title character; characters outside the title give an
// empty glyph of width 0.
inline Glyph titleGlyph(char c) {
  switch (c) {
    case '0':  // a tall stadium
      return Glyph{
          {join(join(arc(30, 70, 30, 0, 180), arc(30, 30, 30, 180, 360)), Polyline{{60, 70}})}, 60};
    case '3':  // flat top, diagonal, round lower bowl
      return Glyph{{Polyline{{2, 100}, {56, 100}, {26, 62}}, arc(28, 31, 31, 92, -150)}, 59};
    case '-': return Glyph{{Polyline{{0, 46}, {34, 46}}}, 34};
    case 'Z': return Glyph{{Polyline{{0, 100}, {60, 100}, {0, 0}, {60, 0}}}, 60};
    case 'e': return Glyph{{Polyline{{2, 32}, {64, 32}}, arc(32, 32, 32, 0, 315)}, 64};
    case 'n':
      return Glyph{{Polyline{{0, 0}, {0, 64}}, join(arc(28, 36, 28, 180, 0), Polyline{{56, 0}})},
                   56};
    case 't':
      return Glyph{{join(Polyline{{12, 94}, {12, 20}}, arc(32, 20, 20, 180, 290)),
                    Polyline{{0, 64}, {38, 64}}},
                   40};
    case 'r': return Glyph{{Polyline{{0, 0}, {0, 64}}, arc(32, 32, 32, 180, 80)}, 40};
    case 'o': return Glyph{{arc(32, 32, 32, 0, 360)}, 64};
    case 'v': return Glyph{{Polyline{{0, 64}, {30, 0}, {60, 64}}}, 60};
    case 'a': return Glyph{{arc(32, 32, 32, 0, 360), Polyline{{64, 64}, {64, 0}}}, 64};
    default: return Glyph{{}, 0};
  }
}

// The centre lines of a whole text set on one baseline, starting at x = 0.
// Returns them and sets width to the span of the centre lines.
inline std::vector<Polyline> layOutTitle(const std::string& text, float& width) {
  std::vector<Polyline> lines;
  float penX = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    Glyph glyph = titleGlyph(text[i]);
    for (Polyline stroke : glyph.strokes) {
      for (Point& p : stroke) p.x += penX;
      lines.push_back(stroke);
    }
    width = penX + glyph.width;
    penX += glyph.width + kPenWidth + kLetterGap;
  }
  return lines;
}

}  // namespace art
