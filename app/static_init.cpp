// The start-up initialisers, run before main in this fixed order. They live in
// one translation unit because C++ orders dynamic initialisation only within a
// unit: input (clock, keyboard, desktop size, mouse), the font table, then the
// sound system. The font table and the sound system are defined here, not beside
// their code, because both are built dynamically (each Font makes its charset
// string; the sound system's constructor starts the sound library): in their own
// files their place in this order would be the linker's. The sprite-sheet table
// needs no initialiser here: it is constant-initialised to zero
// (gfx/sprite_sheet.cpp), so it is ready before any of these run.
#include "app/input.h"
#include "sound/sound_system.h"
#include "text/font.h"
#include "util/toolkit_limits.h"

namespace {
const bool inputReady = (initInput(), true);
}  // namespace

Font fontTable[kFontEntryCount];

SoundSystem soundSystem;
