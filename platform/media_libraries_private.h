// The media libraries, loaded when first used: SDL 1.2, SDL_image 1.2, libsndfile,
// libvorbisfile, libsoxr and libpulse, each opened once with dlopen(RTLD_NOW | RTLD_LOCAL)
// by its soname, with every function the toolkit calls resolved into a table of typed
// pointers (the libraries' own headers give the types).
//
// Why: linked directly, these libraries and the dozens they bring sit in the dynamic
// loader's global scope, which every symbol lookup of the GL driver (opened inside
// glutInit) walks first; opened locally they cost that lookup nothing, and the sound
// decoders and the resampler, which the game never uses, are not loaded at all.
//
// Each accessor loads its library on its first call (thread-safe) and returns the same
// table after. Failure policy, decided in one place (media_libraries.cpp): a library or
// function that cannot be found ends the program through fatalError with
// "Cannot load the library SONAME: " and the dynamic loader's reason; the *IfPresent
// accessors return null instead, for the sound output, which then plays silently.
//
// Depends on: libdl, util/fatal_error; the libraries' headers for their types.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <sndfile.h>
#include <soxr.h>
#include <vorbis/vorbisfile.h>

// The functions of each library the toolkit calls, as X(name) items.
#define ZENTROVA_SDL_FUNCTIONS(X)                                                                 \
  X(SDL_Init) X(SDL_Quit) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError)               \
  X(SDL_SetError) X(SDL_RWFromFile) X(SDL_RWFromConstMem) X(SDL_LockSurface) X(SDL_UnlockSurface) \
  X(SDL_FreeSurface) X(SDL_ConvertSurface) X(SDL_GetRGBA) X(SDL_OpenAudio) X(SDL_CloseAudio)      \
  X(SDL_PauseAudio) X(SDL_LockAudio) X(SDL_UnlockAudio)
#define ZENTROVA_SDL_IMAGE_FUNCTIONS(X) X(IMG_Init) X(IMG_Load) X(IMG_LoadTyped_RW)
#define ZENTROVA_SNDFILE_FUNCTIONS(X) \
  X(sf_open_virtual) X(sf_command) X(sf_seek) X(sf_readf_float) X(sf_close)
#define ZENTROVA_VORBISFILE_FUNCTIONS(X)                                                    \
  X(ov_open_callbacks) X(ov_info) X(ov_pcm_seek) X(ov_streams) X(ov_pcm_total) X(ov_read_float) \
  X(ov_clear)
#define ZENTROVA_SOXR_FUNCTIONS(X)                                                          \
  X(soxr_io_spec) X(soxr_quality_spec) X(soxr_runtime_spec) X(soxr_create) X(soxr_clear)    \
  X(soxr_set_input_fn) X(soxr_output) X(soxr_delete)
#define ZENTROVA_PULSE_FUNCTIONS(X)                                                       \
  X(pa_mainloop_new) X(pa_mainloop_get_api) X(pa_mainloop_prepare) X(pa_mainloop_poll)    \
  X(pa_mainloop_dispatch) X(pa_mainloop_free) X(pa_context_new) X(pa_context_connect)     \
  X(pa_context_get_state) X(pa_context_disconnect) X(pa_context_unref)

// One table per library; each member is named and typed as the library's function.
#define ZENTROVA_TABLE_MEMBER(name) decltype(&::name) name = nullptr;
struct SdlFunctions {
  ZENTROVA_SDL_FUNCTIONS(ZENTROVA_TABLE_MEMBER)
};
struct SdlImageFunctions {
  ZENTROVA_SDL_IMAGE_FUNCTIONS(ZENTROVA_TABLE_MEMBER)
};
struct SndfileFunctions {
  ZENTROVA_SNDFILE_FUNCTIONS(ZENTROVA_TABLE_MEMBER)
};
struct VorbisfileFunctions {
  ZENTROVA_VORBISFILE_FUNCTIONS(ZENTROVA_TABLE_MEMBER)
};
struct SoxrFunctions {
  ZENTROVA_SOXR_FUNCTIONS(ZENTROVA_TABLE_MEMBER)
};
struct PulseFunctions {
  ZENTROVA_PULSE_FUNCTIONS(ZENTROVA_TABLE_MEMBER)
};
#undef ZENTROVA_TABLE_MEMBER

// The sonames opened (Debian 12's).
extern const char* const kSdlLibraryName;         // "libSDL-1.2.so.0"
extern const char* const kSdlImageLibraryName;    // "libSDL_image-1.2.so.0"
extern const char* const kSndfileLibraryName;     // "libsndfile.so.1"
extern const char* const kVorbisfileLibraryName;  // "libvorbisfile.so.3"
extern const char* const kSoxrLibraryName;        // "libsoxr.so.0"
extern const char* const kPulseLibraryName;       // "libpulse.so.0"

// The library's table, loaded on first use; fatalError when it cannot be loaded.
const SdlFunctions& sdlLibrary();
const SdlImageFunctions& sdlImageLibrary();
const SndfileFunctions& sndfileLibrary();
const VorbisfileFunctions& vorbisfileLibrary();
const SoxrFunctions& soxrLibrary();

// The library's table, loaded on first use; null when it cannot be loaded.
const SdlFunctions* sdlLibraryIfPresent();
const PulseFunctions* pulseLibraryIfPresent();
