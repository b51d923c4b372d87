// Sound system: 500 numbered slots (kSoundSlotCount, util/toolkit_limits.h),
// each holding a sound loaded whole or a stream parked, paused, on its own
// channel; a stream plays a chosen range and can fade out, and the per-frame
// update carries out the fades and stops.
//
// One global instance, soundSystem, constructed during static initialisation
// (app/static_init.cpp), so the sound library starts before the window exists.
// Slot numbers are not checked: callers pass 0..499. Nothing is released, except
// what a slot held when a stream is opened into it again.
//
// Example:
//
//     soundSystem.loadSound(0, "bell.oga");    // slot 0, decoded whole, for playLoadedSound
//     soundSystem.openStream(1, "music.ogg");  // slot 1, parked paused on its channel
//     soundSystem.play(1, 0, 30000);           // plays it from 0 ms, stopped at 30 s
//
// Failures: every checked library result that is not 0 ends the process through
// fatalError with one fixed message; a missing file ends it with the file name.
// Depends on: the sound library layer (platform/sound_library.h), fatalError,
// fillBytes and fileTools.
#pragma once

#include <string>

#include "platform/sound_library.h"
#include "util/toolkit_limits.h"

class SoundSystem {
 public:
  static const int kSlotCount = kSoundSlotCount;

  FMOD_SYSTEM* system = nullptr;  // created and initialised by the constructor
  float volume;                   // a channel's volume when opened and when stopped at its end
  int startMs[kSlotCount];        // start last passed to play, for callers; cleared at the end
  int endMs[kSlotCount];          // end position in ms; 0 means no end
  int fadeMs[kSlotCount];         // fade-out length before the end in ms; 0 means no fade

  // Shared by every instance.
  static FMOD_SOUND* sounds[kSlotCount];      // null when the slot is empty
  static FMOD_CHANNEL* channels[kSlotCount];  // null when the slot's stream has no channel
  static FMOD_RESULT lastResult;              // result of the most recent library call

  // Creates and initialises the library (kSoundChannelCount channels), volume 1, every slot
  // cleared.
  SoundSystem();

  // Returns on 0; any other code ends the process with the sound library message.
  void checkResult(FMOD_RESULT result);
  // Creates the slot's sound in the default mode without starting it (missing file: fatal).
  void loadSound(int slot, const std::string& fileName);
  // Opens the file as a stream on a free channel and leaves it paused at volume (missing: fatal).
  // Whatever the slot held before is released first, with every channel playing it.
  void openStream(int slot, const std::string& fileName);
  // Seeks the slot's playing channel to startMs, resumes it, and records startMs and endMs.
  void play(int slot, int startMs, int endMs);
  // Ends the slot's playing stream lengthMs from its current position with a linear fade.
  void fadeOut(int slot, int lengthMs);
  // Per-frame work: fades and stops at end positions for every slot, then the library's update.
  void update();
  // Position of the slot's channel in ms; 0 without a playing channel.
  int position(int slot);

 private:
  void releaseSlot(int slot);
  bool channelPlaying(int slot);
  // GetPosition of the slot's channel in ms, for a slot whose channel was just seen playing.
  int channelPosition(int slot);
  void fadeAndStop(int slot, int pos);
};

extern SoundSystem soundSystem;
