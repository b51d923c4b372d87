// The whole toolkit in one include: #include "zentrova_toolkit.h".
//
// Every public header of the library, layer by layer; a program may as well
// include only the headers it needs, as "gfx/sprite.h". The platform layer's
// own headers are left out but for the key codes, which index keyHeld.
//
// Failures: those of the headers it gathers.
// Depends on: every layer of the toolkit.
#pragma once

// Files, strings, settings and the fatal report.
#include "util/fatal_error.h"
#include "util/file_records.h"
#include "util/file_tools.h"
#include "util/path_tools.h"
#include "util/program_settings.h"
#include "util/settings_file.h"
#include "util/text_reader.h"
#include "util/text_tools.h"
#include "util/toolkit_limits.h"

// Maths.
#include "math/sorter.h"
#include "math/tween.h"
#include "math/vec.h"

// Pictures and sprites.
#include "gfx/bmp_reader.h"
#include "gfx/sprite.h"
#include "gfx/sprite_sheet.h"
#include "gfx/texture_loader.h"
#include "gfx/window_first.h"

// TrueType text.
#include "text/atlas_sheet.h"
#include "text/font.h"
#include "text/glyph_atlas.h"
#include "text/text_drawing.h"
#include "text/text_measures.h"

// Sound.
#include "sound/sound_playback.h"
#include "sound/sound_system.h"

// The window, the frame loop, input and the native window.
#include "app/app.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "app/native_window.h"
#include "platform/virtual_keys.h"

// The three-dimensional toolkit.
#include "scene3d/debug_draw.h"
#include "scene3d/piano.h"
#include "scene3d/picking.h"
#include "scene3d/ray_hits.h"
#include "scene3d/render_state.h"
#include "scene3d/shapes.h"
#include "scene3d/sheet_text.h"
#include "scene3d/transform.h"
#include "scene3d/tunnel.h"
