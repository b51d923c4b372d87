// Sound library layer: a system object, sounds and channels behind opaque
// handles, with the call shapes the sound system expects of its sound library.
//
// It plays for real: the channels are mixed in signed 16-bit stereo at 44100 Hz
// in SDL's audio callback, each with its volume applied. Channels at 44100 Hz
// are added in as they are; the channels of any other rate are mixed together at
// that rate and go through one band-limited resampler (libsoxr) per rate, so
// sounds held whole and streams give the same frames. A channel started or
// seeked while others of its rate play is heard after the resampler's lag of a
// few milliseconds; its position waits for it. WAV and Ogg Vorbis files are decoded
// by platform/sound_decoder: whole into memory in the default mode, chunk by
// chunk while playing in stream mode (a stream plays on one channel at a time).
// Shared channel state is guarded with SDL_LockAudio while the device is open.
//
// Output: SDL_InitSubSystem(SDL_INIT_AUDIO) and SDL_OpenAudio, so it works
// before main's SDL_Init(0); SDL_Quit at exit closes the device. The output is
// silent when SDL_AUDIODRIVER=dummy (SDL's own dummy driver paces itself with
// sleeps and drifts), when the machine shows no sound device or server (no
// SDL_AUDIODRIVER, no ALSA playback node, no /dev/dsp, no PulseAudio or
// PipeWire socket; SDL is then not asked at all), or when SDL cannot open the
// device. The silent output works by the clock: each library call first mixes
// and discards every frame due since the previous call by the monotonic clock,
// so positions, ends and fades move in real time exactly as with a device.
//
// Limits: one system object per process; at most 500 channels; positions in
// milliseconds only. Every result is 0 (FMOD_OK) or one of the codes below. A
// channel that has ended (its sound ran out, or the system was initialised
// again) keeps a harmless handle: it reports not playing and position 0, and
// the setters do nothing and return FMOD_OK.
// Globals are constant-initialised, so the layer may be used during static
// initialisation.
//
// Failures: each FMOD_ call returns FMOD_OK or the code of what went wrong;
// nothing here is fatal but a decoding library or libsoxr missing when first needed (the
// fatal report naming it). Without SDL the output is the silent one; without libpulse no
// sound server is asked first.
// Depends on: SDL 1.2 audio, libpulse, libsoxr (each opened on first use,
// platform/media_libraries), platform/sound_decoder.
#pragma once

#include <cstdint>

struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;

enum FMOD_RESULT {
  FMOD_OK = 0,
  FMOD_ERR_INVALID_PARAM = 1,   // null pointer, unknown flag, unit or channel index
  FMOD_ERR_INVALID_HANDLE = 2,  // a channel handle this layer never handed out
  FMOD_ERR_UNINITIALIZED = 3,   // the system was not initialised
  FMOD_ERR_FILE_NOTFOUND = 4,   // the file cannot be opened
  FMOD_ERR_FORMAT = 5,          // the file is not a WAV or Ogg Vorbis file it can decode
  FMOD_ERR_CHANNEL_ALLOC = 6,   // every channel is in use
};

typedef int FMOD_BOOL;  // 32-bit boolean: 0 false, anything else true
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_INITFLAGS;
typedef unsigned int FMOD_TIMEUNIT;

const FMOD_MODE FMOD_DEFAULT = 0x0;        // decode the whole file into memory
const FMOD_MODE FMOD_CREATESTREAM = 0x80;  // decode while playing
const FMOD_INITFLAGS FMOD_INIT_NORMAL = 0x0;
const FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 1;  // the only time unit
const int FMOD_CHANNEL_FREE = -1;          // play on the first free channel
const int FMOD_MAX_CHANNELS = 500;

// Writes the one system object of the process to *system.
FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system);
// Opens the output (device or silent) with maxChannels (1..500) channels; extraDriverData must be
// null. Called again, it closes the output, ends every channel and opens the output anew.
FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS flags,
                             void* extraDriverData);
// Opens a WAV or Ogg Vorbis file as a sound (FMOD_DEFAULT) or stream (FMOD_CREATESTREAM);
// extraInfo must be null. *sound is null on failure.
FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* fileName, FMOD_MODE mode,
                                    void* extraInfo, FMOD_SOUND** sound);
// Starts sound from its start on channel index channelId (or FMOD_CHANNEL_FREE) at volume 1.
FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, int channelId, FMOD_SOUND* sound,
                                  FMOD_BOOL paused, FMOD_CHANNEL** channel);
// The library's per-frame work (the silent output catches up).
FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system);
// Ends every channel that plays the sound and frees it; the handle is invalid afterwards.
FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound);
// Length of the sound in milliseconds.
FMOD_RESULT FMOD_Sound_GetLength(FMOD_SOUND* sound, unsigned int* length, FMOD_TIMEUNIT unit);
// Pauses or resumes the channel; a paused channel still counts as playing.
FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused);
// Writes whether the channel is paused.
FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused);
// Sets the channel's volume, clamped to 0..1 (not a number gives 0).
FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume);
// Writes the channel's volume.
FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* channel, float* volume);
// Seeks the channel to position, clamped to the sound's length (where it ends when next played).
FMOD_RESULT FMOD_Channel_SetPosition(FMOD_CHANNEL* channel, unsigned int position,
                                     FMOD_TIMEUNIT unit);
// Writes the channel's position: frames played * 1000 / the channel's own rate.
FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned int* position,
                                     FMOD_TIMEUNIT unit);
// Writes whether the channel still holds its sound (true while paused, false once ended).
FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying);

// Facts about the output (the seams for tests are in platform/sound_library_testing.h).

// True while the output is the silent clock-driven consumer rather than a device.
bool soundOutputIsSilent();
// Output frames mixed since the output was opened (44100 per second).
uint64_t soundOutputFramesMixed();
