// Sound conveniences on top of the sound system (sound/sound_system.h): play a
// sound loaded whole by its slot, set the volume of a slot's stream, and keep
// streams looping, without the sound library's own calls.
//
// A sound loaded with soundSystem.loadSound is played with playLoadedSound, as
// often as wanted, each time on a channel of its own (they overlap). A stream
// opened with soundSystem.openStream has one channel, soundSystem.channels[slot]:
// setStreamVolume changes its volume (a fade and the stop at an end position set
// it again, to soundSystem.volume). A looping stream starts again from its start
// when it has played to its end; streamLoops.update(), once per frame after
// soundSystem.update(), does that (the restart is heard within a frame).
//
// Failures: a slot outside 0..499 or one that holds no sound ends the program
// through fatalError with a message naming the slot; a missing file with its
// name (as soundSystem's loaders do); library failures with the sound system's
// fixed message.
// Depends on: sound/sound_system.h and fatalError.
#pragma once

#include <string>

#include "sound/sound_system.h"

// Starts the sound held in slot (soundSystem.loadSound, or a stream not playing)
// on a free channel at volume (0 to 1); returns that channel.
FMOD_CHANNEL* playLoadedSound(int slot, float volume = 1.0f);
// Sets the volume (0 to 1) of a channel returned by playLoadedSound; a channel
// that has ended is left alone.
void setChannelVolume(FMOD_CHANNEL* channel, float volume);
// Sets the volume (0 to 1) of the slot's stream channel (soundSystem.openStream);
// a looping stream keeps it when it starts again.
void setStreamVolume(int slot, float volume);
// The slot's current volume: its stream channel's, or 0 when it has none.
float streamVolume(int slot);

// Streams that start again when they reach their end; one global instance.
class StreamLoops {
 public:
  bool looping[SoundSystem::kSlotCount] = {};  // slots kept looping by update
  float volume[SoundSystem::kSlotCount] = {};  // a looping slot's volume, kept over restarts

  // Opens fileName as the slot's stream (soundSystem.openStream), plays it from
  // its start and keeps it looping until stop.
  void start(int slot, const std::string& fileName);
  // Stops looping the slot and pauses its stream where it is.
  void stop(int slot);
  // Per-frame work: every looping slot whose stream has played to its end starts
  // again from 0.
  void update();
};

extern StreamLoops streamLoops;
