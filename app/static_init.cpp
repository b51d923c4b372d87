// The start-up initialisers, run before main in this fixed order. They live in
// one translation unit because C++ orders dynamic initialisation only within a
// unit: input (clock, keyboard, desktop size, mouse), the font table, the sound
// system, then the sprite-sheet table. The font table and the sound system are
// defined here, not beside their code, because both are built dynamically (each
// Font makes its charset string; the sound system's constructor starts the sound
// library): in their own files their place in this order would be the linker's.
#include "app/input.h"
#include "gfx/sprite_sheet.h"
#include "sound/sound_system.h"
#include "text/font.h"

namespace {
const bool inputReady = (initInput(), true);
}  // namespace

Font fontTable[10];

SoundSystem soundSystem;

namespace {
const bool sheetsReady = (initSheetTable(), true);
}  // namespace
