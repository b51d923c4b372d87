// The toolkit's fixed capacities, in one place: the sizes of its global tables.
// Every table is a plain array of this many entries, allocated for the whole
// run; callers keep their indexes below these counts (nothing checks them).
// Depends on nothing.
#pragma once

// Sprite table (gfx/sprite.h): slots 0 to 499.
constexpr int kSpriteSlotCount = 500;
// Font table (text/font.h): entries 0 to 9.
constexpr int kFontEntryCount = 10;
// Sound system (sound/sound_system.h): slots 0 to 499, and the channels the
// sound library is started with.
constexpr int kSoundSlotCount = 500;
constexpr int kSoundChannelCount = 500;
// Sprite-sheet table (gfx/sprite_sheet.h): sheets 0 to 99, each with colour
// styles 0 to 9.
constexpr int kSheetCount = 100;
constexpr int kSheetStyleCount = 10;
