// The game's start-up table: which picture file goes into which slot of the
// sprite table (and whether pure black is transparent in it), and which font
// file goes into which entry of the font table. The slots and the entry the
// game draws text with are the game's own constants (game/game_state.h); paths
// are relative to the working directory.
//
// Failures: a missing or broken file ends the program through the fatal report.
// Depends on: app/app.h, gfx/texture_loader.h, text/font.h and game/game_state.h.
#pragma once

#include <cstdint>

struct PictureEntry {
  const char* path;
  int32_t slot;
  bool blackIsTransparent;
};

const int kGamePictureCount = 18;
const int kGameFontCount = 4;
const int kGameFontSize = 60;

// The 18 pictures in loading order.
extern const PictureEntry kGamePictures[kGamePictureCount];
// Font files of font-table entries 0 to 3.
extern const char* const kGameFonts[kGameFontCount];

// Loads the 18 pictures, in order, each into its slot with app.loadSprite; the
// large ones are decoded ahead by a PicturePreloader that lives for the call.
void loadGamePictures();
// Creates the four fonts, entries 0 to 3 in order, at kGameFontSize.
void loadGameFonts();
