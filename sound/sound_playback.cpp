#include "sound/sound_playback.h"

#include "util/fatal_error.h"
#include "util/text_tools.h"

StreamLoops streamLoops;

namespace {

// The slot, when it is in range; otherwise a fatal end.
void requireSlotInRange(int slot) {
  if (slot < 0 || slot >= SoundSystem::kSlotCount) {
    fatalError("Sound slot " + textTools.formatInt(slot) + " is out of range (0 to " +
               textTools.formatInt(SoundSystem::kSlotCount - 1) + ")");
  }
}

// The slot, when it is in range and holds a sound; otherwise a fatal end.
void requireSoundIn(int slot) {
  requireSlotInRange(slot);
  if (SoundSystem::sounds[slot] == nullptr) {
    fatalError("Sound slot " + textTools.formatInt(slot) + " holds no sound (load one first)");
  }
}

bool channelPlaying(FMOD_CHANNEL* channel) {
  if (channel == nullptr) return false;
  FMOD_BOOL playing = 0;
  soundSystem.checkResult(FMOD_Channel_IsPlaying(channel, &playing));
  return playing != 0;
}

// Starts the slot's sound on a free channel at volume, into channel; started paused
// so the volume is set before the first frame is heard.
void startAtVolume(int slot, float volume, FMOD_CHANNEL*& channel) {
  soundSystem.checkResult(FMOD_System_PlaySound(soundSystem.system, FMOD_CHANNEL_FREE,
                                                SoundSystem::sounds[slot], 1, &channel));
  soundSystem.checkResult(FMOD_Channel_SetVolume(channel, volume));
  soundSystem.checkResult(FMOD_Channel_SetPaused(channel, 0));
}

}  // namespace

FMOD_CHANNEL* playLoadedSound(int slot, float volume) {
  requireSoundIn(slot);
  FMOD_CHANNEL* channel = nullptr;
  startAtVolume(slot, volume, channel);
  return channel;
}

void setChannelVolume(FMOD_CHANNEL* channel, float volume) {
  if (channel == nullptr) return;
  soundSystem.checkResult(FMOD_Channel_SetVolume(channel, volume));
}

void setStreamVolume(int slot, float volume) {
  requireSoundIn(slot);
  streamLoops.volume[slot] = volume;
  setChannelVolume(SoundSystem::channels[slot], volume);
}

float streamVolume(int slot) {
  requireSoundIn(slot);
  float volume = 0.0f;
  if (SoundSystem::channels[slot] == nullptr) return volume;
  soundSystem.checkResult(FMOD_Channel_GetVolume(SoundSystem::channels[slot], &volume));
  return volume;
}

void StreamLoops::start(int slot, const std::string& fileName) {
  requireSlotInRange(slot);  // before the sound system, which does not check slots
  soundSystem.openStream(slot, fileName);
  soundSystem.play(slot, 0, 0);
  looping[slot] = true;
  volume[slot] = soundSystem.volume;
}

void StreamLoops::stop(int slot) {
  requireSoundIn(slot);
  looping[slot] = false;
  FMOD_CHANNEL* channel = SoundSystem::channels[slot];
  if (channelPlaying(channel)) soundSystem.checkResult(FMOD_Channel_SetPaused(channel, 1));
}

void StreamLoops::update() {
  for (int slot = 0; slot < SoundSystem::kSlotCount; ++slot) {
    if (!looping[slot] || SoundSystem::sounds[slot] == nullptr) continue;
    if (channelPlaying(SoundSystem::channels[slot])) continue;
    // Played to its end: the channel is gone, so the stream starts on a new one,
    // with the volume it was given.
    startAtVolume(slot, volume[slot], SoundSystem::channels[slot]);
  }
}
