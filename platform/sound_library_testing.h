// Seams of the sound library layer for tests: its call count, a clock for the silent output and a
// tap on the mixed frames.
// Failures: nothing here fails or is fatal.
#pragma once

#include <cstdint>

// Number of FMOD_ calls made since the start of the process.
long soundLibraryCallCount();
// When set, the silent output reads its time (nanoseconds) from source() instead
// of the monotonic clock; nullptr restores the clock. Either way it first catches
// up with the old clock, then counts from the new one.
using SoundClockSource = int64_t (*)();
void setSoundClockSource(SoundClockSource source);
// When set, every mixed block of interleaved stereo frames is handed to tap (on the audio thread
// while a device is open); nullptr removes it.
using SoundOutputTap = void (*)(const int16_t* samples, int frames);
void setSoundOutputTap(SoundOutputTap tap);
