// make_images OUTDIR: paints the game's 18 pictures and writes them into OUTDIR
// (created if missing) under the names the game loads: the alien pairs A1..E2
// and the player shot as 24-bit BMP with pure black as the transparent key, the
// cannon, alien shot, title, button and brick as RGBA PNG, and the two
// backgrounds as JPEG.
// make_images --icon SIZE FILE: paints the desktop icon, SIZE x SIZE texels
// (a multiple of 16), into the RGBA PNG FILE.
//
// Every size is chosen for the fixed scale at which the game draws the picture.
// Output is deterministic: fixed seeds, no clock. A file that cannot be written
// ends the program through fatalError, reported on stderr with exit status 1 so
// that a build step fails (tools/tool_failure.h). Dependencies:
// tools/bmp_writer.h, tools/tool_failure.h, stb_image_write, the toolkit's fatalError.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The JPEG encoder shifts negative coefficients left; keep sanitised builds quiet.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("shift"))), apply_to = function)
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

#include "tools/art_canvas.h"
#include "tools/art_letters.h"
#include "tools/art_sprites.h"
#include "tools/bmp_writer.h"
#include "util/fatal_error.h"

using namespace art;

namespace {

// ---- Picture sizes (texels), each picked for the scale the game draws it at ----

// Aliens: 12 x 8 design cells of 4 texels; at 0.7 about 34 x 22 pixels in a 43 grid.
constexpr int kAlienBlock = 4;
// Cannon: 16 x 12 cells of 4 texels; 32 pixels wide in play (0.5), 45 as a life icon
// (0.7) with the icons 50 apart.
constexpr int kCannonBlock = 4;
// Alien shot: a 7 x 14 pixel bolt at 0.1, so each design pixel is 10 texels.
constexpr int kAlienShotBlock = 10;
// Player shot: a 3 x 12 pixel beam at 0.2, so each design pixel is 5 texels.
constexpr int kPlayerShotBlock = 5;
// Brick: 22 texels give 15.4 pixels at 0.7, overlapping slightly on the 15-pixel grid.
constexpr int kBrickSize = 22;
// Playing field: drawn from (-20, -20) at 0.63; 1096 x 0.63 - 20 = 670.5 reaches the
// display panel edge at x = 670, 1068 x 0.63 - 20 = 652.8 stops under the title.
constexpr int kFieldWidth = 1096;
constexpr int kFieldHeight = 1068;
// Window background: the whole 1024 x 768 scene at scale 1.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
// Button: 440 x 85 pixels at 0.5 for the level buttons, wide enough for the longest
// label ("Niveau NORMAL" ends near x = 485 in the game's text font); 352 x 85 at
// 0.4 x 0.5 for the panels, which end just inside the window's right edge.
constexpr int kButtonWidth = 880;
constexpr int kButtonHeight = 170;
// Title: drawn centred at (512, 718) at 0.8: 608 x 104 pixels, from y = 666 up,
// clear of the panels below y = 650.
constexpr int kTitleWidth = 760;
constexpr int kTitleHeight = 130;

const Colour kClear{0, 0, 0, 0};

// ---- Output ----

// Rows are stored unfiltered: the same pixels as with per-row filters, in files a
// little larger that the game's PNG decoder reads back in about half the time
// (no per-byte reconstruction of filtered rows at start-up).
void writePng(const std::string& path, const Canvas& c) {
  std::vector<unsigned char> bytes = toBytes(c, 4);
  stbi_write_force_png_filter = 0;
  if (!stbi_write_png(path.c_str(), c.width, c.height, 4, bytes.data(), c.width * 4)) {
    fatalError("cannot write " + path);
  }
}

void writeJpeg(const std::string& path, const Canvas& c) {
  std::vector<unsigned char> bytes = toBytes(c, 3);
  if (!stbi_write_jpg(path.c_str(), c.width, c.height, 3, bytes.data(), 90)) {
    fatalError("cannot write " + path);
  }
}

void writeKeyedBmp(const std::string& path, const Canvas& c) {
  std::vector<unsigned char> bytes = toKeyedRgb8(c);
  if (!bmpwriter::writeBmp(path, c.width, c.height, bytes.data())) {
    fatalError("cannot write " + path);
  }
}

// ---- Aliens and cannon ----

Palette alienPalette(Colour body, Colour eyes) {
  return Palette{body,
                 mixColour(body, rgb(255, 255, 255), 0.45f),
                 scaled(body, 0.62f),
                 eyes,
                 rgb(240, 250, 255),
                 eyes,
                 eyes,
                 eyes};
}

struct AlienType {
  const char* name;
  const Design* frames[2];
  Palette palette;
};

std::vector<AlienType> alienTypes() {
  return {
      {"A", {&kAlienA1, &kAlienA2}, alienPalette(rgb(236, 72, 200), rgb(255, 240, 120))},
      {"B", {&kAlienB1, &kAlienB2}, alienPalette(rgb(60, 200, 255), rgb(255, 90, 90))},
      {"C", {&kAlienC1, &kAlienC2}, alienPalette(rgb(96, 232, 96), rgb(255, 255, 255))},
      {"D", {&kAlienD1, &kAlienD2}, alienPalette(rgb(255, 190, 50), rgb(120, 40, 255))},
      {"E", {&kAlienE1, &kAlienE2}, alienPalette(rgb(255, 96, 64), rgb(90, 255, 240))},
  };
}

Canvas paintAlien(const Design& design, const Palette& palette) {
  Canvas c = makeCanvas(12 * kAlienBlock, 8 * kAlienBlock, kClear);
  paintDesign(c, design, palette, kAlienBlock, 0, 0);
  return c;
}

Canvas paintCannon() {
  Palette p{rgb(120, 235, 170), rgb(210, 255, 225), rgb(50, 140, 100), rgb(255, 255, 255),
            rgb(255, 255, 255), rgb(80, 210, 255),  rgb(255, 70, 70),  rgb(255, 170, 40)};
  Canvas c = makeCanvas(16 * kCannonBlock, 12 * kCannonBlock, kClear);
  paintDesign(c, kCannon, p, kCannonBlock, 0, 0);
  return c;
}

// ---- Shots ----

// The alien bolt: a zig-zag white-hot core in orange and red with a soft halo,
// brightest at its lower, leading end. Each design pixel is a flat block so that
// the sampling at 0.1 shows every one of them.
Canvas paintAlienShot() {
  const int cellsWide = 7, cellsHigh = 14;
  Canvas c = makeCanvas(cellsWide * kAlienShotBlock, cellsHigh * kAlienShotBlock, kClear);
  const int zigzag[6] = {0, 1, 1, 0, -1, -1};
  for (int y = 0; y < cellsHigh; ++y) {
    float lead = 0.45f + 0.55f * y / (cellsHigh - 1);  // trail fades upwards
    int core = 3 + zigzag[y % 6];
    for (int x = 0; x < cellsWide; ++x) {
      int d = std::abs(x - core);
      Colour cell = kClear;
      if (d == 0) cell = rgb(255, 250, 210, 1.0f);
      if (d == 1) cell = rgb(255, 160, 40, lead);
      if (d == 2) cell = rgb(255, 60, 40, 0.6f * lead);
      if (d == 3) cell = rgb(220, 30, 80, 0.25f * lead);
      if (y == 0 && d > 0) cell.a *= 0.5f;
      fillBlock(c, x, y, kAlienShotBlock, cell);
    }
  }
  return c;
}

// The player's beam: a white core between cyan edges with a pointed head and a
// dimming tail, on the black key.
Canvas paintPlayerShot() {
  const Design beam = {
      ".w.", "cwc", "cwc", "cwc", "cwc", "cwc", "cwc", "-w-", "-w-", ".c.", ".-.", ".-.",
  };
  Palette p{};
  p.white = rgb(240, 255, 255);
  p.canopy = rgb(80, 230, 255);
  p.shadow = rgb(30, 120, 200);
  Canvas c = makeCanvas(3 * kPlayerShotBlock, 12 * kPlayerShotBlock, kClear);
  paintDesign(c, beam, p, kPlayerShotBlock, 0, 0);
  return c;
}

// ---- Brick ----

// A green shield block with a bevel: lit top and left, shaded bottom and right,
// a faint grain; fully opaque so neighbouring bricks join into one shield.
Canvas paintBrick() {
  Canvas c = makeCanvas(kBrickSize, kBrickSize, kClear);
  const Colour face = rgb(54, 196, 92), light = rgb(150, 255, 170), dark = rgb(18, 96, 48);
  const int bevel = 3;
  for (int y = 0; y < kBrickSize; ++y) {
    for (int x = 0; x < kBrickSize; ++x) {
      float grain = 0.9f + 0.2f * valueNoise(x * 0.6f, y * 0.6f, 77u);
      Colour colour = scaled(face, grain);
      int fromRight = kBrickSize - 1 - x, fromBottom = kBrickSize - 1 - y;
      bool litEdge = (x < bevel && x < fromBottom) || (y < bevel && y < fromRight);
      bool shadedEdge = fromRight < bevel || fromBottom < bevel;
      if (litEdge) {
        colour = light;
      } else if (shadedEdge) {
        colour = dark;
      }
      pixelAt(c, x, y) = withAlpha(colour, 1.0f);
    }
  }
  return c;
}

// ---- Backgrounds ----

// Scatters stars over an opaque canvas: many faint points, some soft glows and a
// few bright stars with cross-shaped rays. brightness scales them all; pointSize
// is the side of the faint points in texels.
void scatterStars(Canvas& c, uint64_t seed, int faint, int glowing, int bright, float brightness,
                  int pointSize) {
  Random random{seed};
  const Colour tints[4] = {rgb(255, 255, 255), rgb(170, 200, 255), rgb(255, 230, 180),
                           rgb(200, 180, 255)};
  for (int i = 0; i < faint; ++i) {
    int x = static_cast<int>(nextUnit(random) * c.width);
    int y = static_cast<int>(nextUnit(random) * c.height);
    float level = brightness * (0.25f + 0.75f * nextUnit(random) * nextUnit(random));
    Colour tint = tints[nextRandom(random) % 4];
    for (int dy = 0; dy < pointSize; ++dy) {
      for (int dx = 0; dx < pointSize; ++dx) addLight(c, x + dx, y + dy, tint, level);
    }
  }
  for (int i = 0; i < glowing + bright; ++i) {
    float x = nextUnit(random) * c.width, y = nextUnit(random) * c.height;
    bool withRays = i >= glowing;
    float radius = withRays ? 3.5f : 1.2f + 1.3f * nextUnit(random);
    float level = brightness * (withRays ? 1.0f : 0.5f + 0.5f * nextUnit(random));
    Colour tint = tints[nextRandom(random) % 4];
    int reach = withRays ? 28 : 6;
    for (int dy = -reach; dy <= reach; ++dy) {
      for (int dx = -reach; dx <= reach; ++dx) {
        float px = std::floor(x) + dx + 0.5f - x, py = std::floor(y) + dy + 0.5f - y;
        float r2 = px * px + py * py;
        float glow = std::exp(-r2 / (radius * radius));
        if (withRays) {
          float ray = std::exp(-std::fabs(px) * 1.6f) + std::exp(-std::fabs(py) * 1.6f);
          glow += 0.6f * ray * std::exp(-std::sqrt(r2) / 9.0f);
        }
        addLight(c, static_cast<int>(x) + dx, static_cast<int>(y) + dy, tint, level * glow);
      }
    }
  }
}

// An opaque canvas shaded row by row from top (first row) towards bottom.
Canvas makeVerticalGradient(int width, int height, Colour top, Colour bottom) {
  Canvas c = makeCanvas(width, height, kClear);
  for (int y = 0; y < height; ++y) {
    Colour row = mixColour(top, bottom, static_cast<float>(y) / height);
    for (int x = 0; x < width; ++x) pixelAt(c, x, y) = row;
  }
  return c;
}

// Coloured gas clouds: fractal noise thresholded into soft patches, tinted
// between two colours by a second noise, added on top of the canvas.
void addNebula(Canvas& c, uint32_t seed, float featureSize, float strength, Colour first,
               Colour second) {
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      float u = x / featureSize, v = y / featureSize;
      float density = smoothStep(0.42f, 0.85f, fractalNoise(u, v, 6, seed));
      float hue = smoothStep(0.3f, 0.7f, fractalNoise(u * 0.7f + 13.1f, v * 0.7f, 3, seed + 9u));
      float dust = 0.55f + 0.45f * fractalNoise(u * 2.5f, v * 2.5f, 4, seed + 17u);
      addLight(c, x, y, mixColour(first, second, hue), strength * density * dust);
    }
  }
}

Canvas paintWindowBackground() {
  Canvas c = makeVerticalGradient(kWindowWidth, kWindowHeight, rgb(4, 6, 20), rgb(12, 8, 30));
  addNebula(c, 1234u, 320.0f, 0.42f, rgb(120, 40, 160), rgb(30, 110, 170));
  scatterStars(c, 42u, 900, 70, 9, 1.0f, 1);
  return c;
}

// The playing field: darker than the window, with dim stars a couple of texels
// wide (so they survive the 0.63 scale), a faint floor glow under the cannon's
// band and a glowing frame on every side (only the top and right show).
Canvas paintFieldBackground() {
  Canvas c = makeVerticalGradient(kFieldWidth, kFieldHeight, rgb(2, 3, 10), rgb(5, 8, 22));
  addNebula(c, 987u, 420.0f, 0.14f, rgb(60, 30, 120), rgb(20, 70, 130));
  scatterStars(c, 7u, 700, 40, 0, 0.45f, 2);

  // Floor: a thin line at scene y = 22, just under the lowest cannon position.
  const float floorRow = kFieldHeight - (22.0f + 20.0f) / 0.63f;
  const Colour floorColour = rgb(60, 170, 255);
  for (int y = 0; y < c.height; ++y) {
    float d = std::fabs(y + 0.5f - floorRow);
    float line = d < 2.0f ? 0.55f : 0.0f;
    float glow = y < floorRow ? 0.22f * std::exp(-(floorRow - y) / 18.0f) : 0.0f;
    for (int x = 0; x < c.width; ++x) addLight(c, x, y, floorColour, line + glow);
  }

  const Colour frameColour = rgb(70, 160, 255);
  const float frameWidth = 5.0f;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      float edge =
          std::min(std::min(x + 0.5f, c.width - x - 0.5f), std::min(y + 0.5f, c.height - y - 0.5f));
      float light = edge < frameWidth ? 0.9f : 0.35f * std::exp(-(edge - frameWidth) / 14.0f);
      addLight(c, x, y, frameColour, light);
    }
  }
  return c;
}

// ---- Button ----

// A rounded panel: a bright silver frame around smoky grey glass with a glossy
// upper half, so that a colour tint shows clearly on the frame and white text
// stays readable on the glass.
Canvas paintButton() {
  Canvas c = makeCanvas(kButtonWidth, kButtonHeight, kClear);
  const float cx = kButtonWidth * 0.5f, cy = kButtonHeight * 0.5f;
  const float halfW = kButtonWidth * 0.5f - 3, halfH = kButtonHeight * 0.5f - 3;
  const float radius = 34.0f, frame = 10.0f;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float outer = roundedBoxDistance(px, py, cx, cy, halfW, halfH, radius);
      float inner =
          roundedBoxDistance(px, py, cx, cy, halfW - frame, halfH - frame, radius - frame);
      float vertical = py / kButtonHeight;
      // Soft shadow just outside the frame.
      if (outer > 0) {
        blendPixel(c, x, y, rgb(0, 0, 0, 0.5f * std::exp(-outer / 2.0f)));
        continue;
      }
      Colour glass = mixColour(rgb(110, 116, 128, 0.80f), rgb(60, 64, 76, 0.86f), vertical);
      if (vertical < 0.5f) glass = mixColour(glass, rgb(230, 236, 245, glass.a), 0.18f);
      Colour metal = mixColour(rgb(255, 255, 255), rgb(150, 156, 168), vertical);
      float toGlass = coverageFromDistance(inner);  // 1 inside the glass
      Colour colour = mixColour(metal, glass, toGlass);
      // Dark seam between frame and glass.
      float seam = std::exp(-std::fabs(inner) / 1.2f);
      colour = mixColour(colour, rgb(40, 44, 54, colour.a), 0.6f * seam);
      blendPixel(c, x, y, colour, coverageFromDistance(outer));
    }
  }
  return c;
}

// ---- Title ----

// "03-Zentrova" in bold stroke letters: a gold-to-red chrome fill split at a
// bright horizon, a dark outline, a dark-red extrusion below right and a warm
// glow all round.
Canvas paintTitle() {
  Canvas c = makeCanvas(kTitleWidth, kTitleHeight, kClear);
  float textWidth = 0;
  std::vector<Polyline> lines = layOutTitle("03-Zentrova", textWidth);
  const float unit = 0.68f;  // texels per letter unit
  const float pen = 0.5f * kPenWidth * unit, outline = 3.0f;
  const float capTop = 100.0f + 0.5f * kPenWidth, baseBottom = -0.5f * kPenWidth;
  const float originX = 0.5f * (kTitleWidth - textWidth * unit);
  const float originY = 0.5f * (kTitleHeight + (capTop + baseBottom) * unit);  // baseline row
  const float extrudeX = 3.0f, extrudeY = 4.0f;

  auto distanceToText = [&](float px, float py) {
    float ux = (px - originX) / unit, uy = (originY - py) / unit;
    float best = 1e9f;
    for (const Polyline& line : lines) {
      for (size_t i = 0; i + 1 < line.size(); ++i) {
        best = std::min(
            best, distanceToSegment(ux, uy, line[i].x, line[i].y, line[i + 1].x, line[i + 1].y));
      }
    }
    return best * unit;
  };

  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = distanceToText(px, py) - pen;  // signed, texels
      float shadow = distanceToText(px - extrudeX, py - extrudeY) - pen;
      float nearest = std::min(d, shadow);
      // Glow around letters and extrusion.
      if (nearest > 0) blendPixel(c, x, y, rgb(255, 70, 150, 0.7f * std::exp(-nearest / 7.0f)));
      // Extrusion with its own outline.
      blendPixel(c, x, y, rgb(60, 6, 30), coverageFromDistance(shadow));
      blendPixel(c, x, y, rgb(150, 24, 40), coverageFromDistance(shadow + outline));
      // Letter: outline, then the chrome fill.
      float height = (originY - py) / unit;  // letter units above the baseline
      float t = clamp01((capTop - height) / (capTop - baseBottom));
      Colour fill;
      if (t < 0.5f) {
        fill = mixColour(rgb(255, 255, 235), rgb(255, 205, 70), t / 0.5f);
      } else {
        fill = mixColour(rgb(255, 130, 30), rgb(215, 40, 60), (t - 0.5f) / 0.5f);
      }
      blendPixel(c, x, y, rgb(40, 4, 24), coverageFromDistance(d));
      blendPixel(c, x, y, fill, coverageFromDistance(d + outline));
    }
  }
  return c;
}

// ---- Desktop icon ----

// The desktop icon on a grid of 16 x 16 design cells, so every size shows the
// same crisp pixel art: the top rows' alien above the player's beam, on a
// rounded night-sky badge with a thin glowing rim and a few stars.
Canvas paintIcon(int size) {
  const int block = size / 16;
  Canvas c = makeCanvas(size, size, kClear);
  Canvas sky = makeVerticalGradient(size, size, rgb(10, 14, 48), rgb(46, 16, 70));
  scatterStars(sky, 5u, size / 4, size / 32, 0, 0.8f, std::max(1, block / 4));
  const float centre = size * 0.5f, half = size * 0.5f - 0.5f;
  const float radius = size * 0.2f, rim = std::max(1.0f, size / 48.0f);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float d = roundedBoxDistance(x + 0.5f, y + 0.5f, centre, centre, half, half, radius);
      Colour colour = pixelAt(sky, x, y);
      if (d > -rim) colour = mixColour(colour, rgb(110, 190, 255), 0.85f);
      blendPixel(c, x, y, colour, coverageFromDistance(d));
    }
  }
  paintDesign(c, kAlienA1, alienTypes()[0].palette, block, 2, 2);
  // The beam: two cells wide, white at its head, cyan and fading down its tail.
  for (int y = 11; y < 14; ++y) {
    float tail = 1.0f - 0.3f * (y - 11);
    Colour beam = y == 11 ? rgb(240, 255, 255) : rgb(80, 230, 255, tail);
    fillBlock(c, 7, y, block, beam);
    fillBlock(c, 8, y, block, beam);
  }
  return c;
}

// ---- Program ----

void writeAll(const std::string& dir) {
  for (const AlienType& type : alienTypes()) {
    for (int frame = 0; frame < 2; ++frame) {
      std::string name = dir + "/" + type.name + std::to_string(frame + 1) + ".bmp";
      writeKeyedBmp(name, paintAlien(*type.frames[frame], type.palette));
    }
  }
  writePng(dir + "/V.png", paintCannon());
  writePng(dir + "/missile1.png", paintAlienShot());
  writeKeyedBmp(dir + "/missile2.bmp", paintPlayerShot());
  writeJpeg(dir + "/background1.jpg", paintWindowBackground());
  writePng(dir + "/titre.png", paintTitle());
  writePng(dir + "/bouton.png", paintButton());
  writeJpeg(dir + "/background2.jpg", paintFieldBackground());
  writePng(dir + "/brique.png", paintBrick());
}

void writeIcon(const std::string& sizeText, const std::string& path) {
  int size = std::atoi(sizeText.c_str());
  if (size < 16 || size > 1024 || size % 16 != 0) {
    fatalError("icon size must be a multiple of 16 from 16 to 1024: " + sizeText);
  }
  writePng(path, paintIcon(size));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    writeIcon(argv[2], argv[3]);
    return 0;
  }
  if (argc != 2) fatalError("usage: make_images OUTDIR | make_images --icon SIZE FILE");
  std::string dir = argv[1];
  std::error_code ignored;  // an existing folder is fine; a missing one fails at the first write
  std::filesystem::create_directory(dir, ignored);
  writeAll(dir);
  return 0;
}
