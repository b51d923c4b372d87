// The toolkit's fixed limits, in one place: the sizes of its global tables, the
// longest word and number run the text reader keeps, and the glyph atlas side.
// Every table is a plain array of this many entries, allocated for the whole
// run; callers keep their indexes below these counts (nothing checks them).
// The platform layer's own record tables are sized in platform/x11_private.h
// (window classes, windows, pixel formats, OpenGL contexts) and the sound
// library's channels by FMOD_MAX_CHANNELS (platform/sound_library.h), which
// sound/sound_system.cpp ties to kSoundChannelCount.
//
// Failures: none (constants only).
// Depends on: nothing but the C++ library.
#pragma once

#include <cstddef>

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
// Text reader (util/text_reader.h): the bytes kept of a word or a line, and of
// a number run before it is converted.
constexpr size_t kMaxTextLength = 1000;
constexpr size_t kMaxNumberLength = 99;
// Glyph atlas (text/glyph_atlas.h): the side of the reserved atlas picture.
constexpr int kGlyphAtlasSide = 1024;
