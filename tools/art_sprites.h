// Pixel-art designs for the game's small pictures: five alien types with two
// animation frames each, the player's cannon, and the painter that scales a
// design up crisply (one design cell = a square block of texels).
//
// Design cells: '.' empty, '#' body (shaded automatically: lit along top edges,
// darker along bottom edges), '+' highlight,
// '-' shadow, 'o' eyes or lights, 'w' white, 'c' canopy, 'r' accent lights,
// 'f' engine flame. Header-only; depends on art_canvas.h.
#pragma once

#include <string>
#include <vector>

#include "tools/art_canvas.h"

namespace art {

using Design = std::vector<std::string>;

// Colours for one design; body is the main colour, the others its details.
struct Palette {
  Colour body;
  Colour highlight;
  Colour shadow;
  Colour eyes;
  Colour white;
  Colour canopy;
  Colour accent;
  Colour flame;
};

// Alien designs, 12 cells wide and 8 high, frame 1 then frame 2 for each type.
// A: the top rows' hooded tentacled alien, tentacles curling.
inline const Design kAlienA1 = {
    "....####....",  //
    "..########..",  //
    ".##oo##oo##.",  //
    ".##.o##o.##.",  //
    ".##########.",  //
    "..#.#..#.#..",  //
    ".#..#..#..#.",  //
    "..#..##..#..",  //
};
inline const Design kAlienA2 = {
    "....####....",  //
    "..########..",  //
    ".##oo##oo##.",  //
    ".##.o##o.##.",  //
    ".##########.",  //
    "..#.#..#.#..",  //
    "...#.#..#.#.",  //
    ".#.#....#.#.",  //
};
// B: the clawed walker, claws raised then lowered.
inline const Design kAlienB1 = {
    "#..........#",  //
    "#.#......#.#",  //
    "#.########.#",  //
    "###o####o###",  //
    "..########..",  //
    "...##..##...",  //
    "..##....##..",  //
    ".##......##.",  //
};
inline const Design kAlienB2 = {
    "............",  //
    "..#......#..",  //
    "..########..",  //
    ".##o####o##.",  //
    "############",  //
    "#..##..##..#",  //
    "#.##....##.#",  //
    "...##..##...",  //
};
// C: the round three-eyed alien, legs wriggling.
inline const Design kAlienC1 = {
    "...######...",  //
    ".##########.",  //
    "##o##oo##o##",  //
    "############",  //
    ".##########.",  //
    "..#..##..#..",  //
    ".#..#..#..#.",  //
    "#..#....#..#",  //
};
inline const Design kAlienC2 = {
    "...######...",  //
    ".##########.",  //
    "##o##oo##o##",  //
    "############",  //
    ".##########.",  //
    "..#..##..#..",  //
    "..#.#..#.#..",  //
    ".#.#....#.#.",  //
};
// D: the horned beetle, antennae and legs swinging.
inline const Design kAlienD1 = {
    ".#........#.",  //
    "..#......#..",  //
    "...######...",  //
    "..##o##o##..",  //
    "#.########.#",  //
    "#.########.#",  //
    "..#.#..#.#..",  //
    ".#..#..#..#.",  //
};
inline const Design kAlienD2 = {
    "#..........#",  //
    ".#........#.",  //
    "...######...",  //
    "..##o##o##..",  //
    "..########..",  //
    "#.########.#",  //
    "..#.#..#.#..",  //
    "..#..##..#..",  //
};
// E: the disc-shaped scout, running lights chasing and feet stepping.
inline const Design kAlienE1 = {
    "....####....",  //
    "...#wwww#...",  //
    "..########..",  //
    ".#o##o##o##.",  //
    "############",  //
    "..###..###..",  //
    "...#....#...",  //
    "..##....##..",  //
};
inline const Design kAlienE2 = {
    "....####....",  //
    "...#wwww#...",  //
    "..########..",  //
    ".##o##o##o#.",  //
    "############",  //
    "..###..###..",  //
    "..#......#..",  //
    ".##......##.",  //
};

// The player's cannon, 16 cells wide and 12 high.
inline const Design kCannon = {
    ".......ww.......",  //
    ".......ww.......",  //
    "......#cc#......",  //
    "......#cc#......",  //
    ".....##cc##.....",  //
    "....###cc###....",  //
    "..r.########.r..",  //
    ".##.########.##.",  //
    ".##############.",  //
    "################",  //
    "##--########--##",  //
    ".#ff........ff#.",  //
};

inline bool designFilled(const Design& d, int x, int y) {
  if (y < 0 || y >= static_cast<int>(d.size())) return false;
  if (x < 0 || x >= static_cast<int>(d[y].size())) return false;
  return d[y][x] != '.';
}

// The colour of one design cell, with the body's automatic light and shade and a
// gentle top-to-bottom darkening across the whole design.
inline Colour cellColour(const Design& d, int x, int y, const Palette& p) {
  char cell = d[y][x];
  Colour c = p.body;
  switch (cell) {
    case '+': c = p.highlight; break;
    case '-': c = p.shadow; break;
    case 'o': c = p.eyes; break;
    case 'w': c = p.white; break;
    case 'c': c = p.canopy; break;
    case 'r': c = p.accent; break;
    case 'f': c = p.flame; break;
    default:
      // Thin parts (legs, antennae: open above and below) keep the body colour.
      if (!designFilled(d, x, y - 1) && designFilled(d, x, y + 1)) {
        c = p.highlight;
      } else if (designFilled(d, x, y - 1) && !designFilled(d, x, y + 1)) {
        c = p.shadow;
      }
      break;
  }
  if (cell == '#' || cell == '+' || cell == '-') {
    float depth = d.size() > 1 ? static_cast<float>(y) / (d.size() - 1) : 0.0f;
    c = scaled(c, 1.08f - 0.22f * depth);
  }
  return c;
}

// Paints a design with each cell a block x block square, its top-left cell at
// cell position (left, top) of the canvas. Texels under empty cells stay untouched.
inline void paintDesign(Canvas& canvas, const Design& d, const Palette& p, int block, int left,
                        int top) {
  for (int y = 0; y < static_cast<int>(d.size()); ++y) {
    for (int x = 0; x < static_cast<int>(d[y].size()); ++x) {
      if (d[y][x] == '.') continue;
      fillBlock(canvas, left + x, top + y, block, cellColour(d, x, y, p));
    }
  }
}

}  // namespace art
