#include "sound/sound_system.h"

#include <climits>
#include <cstdint>

#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/text_tools.h"
#include "util/toolkit_limits.h"

// The system is started with every channel the sound library has: the two counts are one.
static_assert(kSoundChannelCount == FMOD_MAX_CHANNELS, "the sound library's channel count");

FMOD_SOUND* SoundSystem::sounds[SoundSystem::kSlotCount];
FMOD_CHANNEL* SoundSystem::channels[SoundSystem::kSlotCount];
FMOD_RESULT SoundSystem::lastResult = FMOD_OK;

namespace {

// The literal is split because the a after \xE7 is a hexadecimal digit and would be read as part
// of the escape.
const char kLibraryFailure[] =
    "Error FMOD mal cod\xE9 - CodeBlocks \xE7"
    "a pue.";
const int kSlotTableBytes = SoundSystem::kSlotCount * static_cast<int>(sizeof(int));  // 2000

unsigned char* bytesOf(int* table) { return reinterpret_cast<unsigned char*>(table); }

// a + b without overflow: the sum is held to the int range.
int saturatingSum(int a, int b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace

SoundSystem::SoundSystem() {
  FMOD_System_Create(&system);  // its result is neither stored nor checked
  lastResult = FMOD_System_Init(system, kSoundChannelCount, FMOD_INIT_NORMAL, nullptr);
  checkResult(lastResult);
  volume = 1.0f;
  fillBytes(bytesOf(startMs), kSlotTableBytes, 0);
  fillBytes(bytesOf(endMs), kSlotTableBytes, 0);
  fillBytes(bytesOf(fadeMs), kSlotTableBytes, 0);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    sounds[slot] = nullptr;
    channels[slot] = nullptr;
  }
}

void SoundSystem::checkResult(FMOD_RESULT result) {
  if (result == FMOD_OK) return;
  fatalError(kLibraryFailure);
}

// Creates the sound but no channel, so on a slot without one play merely records the times.
void SoundSystem::loadSound(int slot, const std::string& fileName) {
  if (!fileTools.fileExists(fileName)) fatalError(fileName);
  lastResult =
      FMOD_System_CreateSound(system, fileName.c_str(), FMOD_DEFAULT, nullptr, &sounds[slot]);
  checkResult(lastResult);
}

void SoundSystem::openStream(int slot, const std::string& fileName) {
  if (!fileTools.fileExists(fileName)) fatalError(fileName);
  releaseSlot(slot);
  lastResult =
      FMOD_System_CreateSound(system, fileName.c_str(), FMOD_CREATESTREAM, nullptr, &sounds[slot]);
  checkResult(lastResult);
  lastResult = FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sounds[slot], 0, &channels[slot]);
  checkResult(lastResult);
  // Playing the stream was needed to obtain a channel; it is paused here so that it waits for
  // play.
  if (channels[slot] != nullptr) {
    lastResult = FMOD_Channel_SetPaused(channels[slot], 1);
    checkResult(lastResult);
    lastResult = FMOD_Channel_SetVolume(channels[slot], volume);
    checkResult(lastResult);
  }
}

// A slot opened again gives back what it held first: the old stream's channel
// would otherwise stay parked for good, and the channels would run out.
void SoundSystem::releaseSlot(int slot) {
  if (sounds[slot] == nullptr) return;
  lastResult = FMOD_Sound_Release(sounds[slot]);
  checkResult(lastResult);
  sounds[slot] = nullptr;
  // Releasing a sound also ends its channel, so the handle must be forgotten or update would go on
  // querying it.
  channels[slot] = nullptr;
}

bool SoundSystem::channelPlaying(int slot) {
  if (channels[slot] == nullptr) return false;
  FMOD_BOOL playing = 0;
  lastResult = FMOD_Channel_IsPlaying(channels[slot], &playing);
  checkResult(lastResult);
  return playing != 0;
}

// Has no null check of its own: callers ask channelPlaying first.
int SoundSystem::channelPosition(int slot) {
  unsigned int at = 0;
  lastResult = FMOD_Channel_GetPosition(channels[slot], &at, FMOD_TIMEUNIT_MS);
  checkResult(lastResult);
  return static_cast<int>(at);
}

int SoundSystem::position(int slot) { return channelPlaying(slot) ? channelPosition(slot) : 0; }

void SoundSystem::play(int slot, int startMs, int endMs) {
  if (channels[slot] != nullptr) {
    // FMOD counts a paused channel as playing, so a parked stream is moved to startMs before it
    // resumes.
    if (channelPlaying(slot)) {
      lastResult = FMOD_Channel_SetPosition(channels[slot], static_cast<unsigned int>(startMs),
                                            FMOD_TIMEUNIT_MS);
      checkResult(lastResult);
    }
    lastResult = FMOD_Channel_SetPaused(channels[slot], 0);
    checkResult(lastResult);
  }
  this->startMs[slot] = startMs;
  // An end of 0 means no timed stop: update then leaves the slot alone.
  this->endMs[slot] = endMs;
}

void SoundSystem::fadeOut(int slot, int lengthMs) {
  if (!channelPlaying(slot)) return;
  // Replaces the end given to play. At position 5000 a length of 2000 sets the end to 7000.
  endMs[slot] = saturatingSum(channelPosition(slot), lengthMs);
  fadeMs[slot] = lengthMs;
}

void SoundSystem::update() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (channels[slot] == nullptr) continue;  // all an empty slot costs
    if (!channelPlaying(slot)) continue;
    int pos = channelPosition(slot);  // just seen playing: no second check
    if (endMs[slot] == 0) continue;
    fadeAndStop(slot, pos);
  }
  lastResult = FMOD_System_Update(system);  // stored, not checked
}

// The end of a playing slot's update: the linear fade before the end, then the stop at it.
void SoundSystem::fadeAndStop(int slot, int pos) {
  // Differences in 64 bits: the same comparison as in 32 bits, without overflow.
  int64_t remaining = static_cast<int64_t>(endMs[slot]) - pos;
  if (fadeMs[slot] != 0 && remaining <= fadeMs[slot]) {
    // With end 7000 and fade 2000, position 6000 leaves 1000 and gives a volume of 0.5.
    float ratio = static_cast<float>(static_cast<double>(remaining) / fadeMs[slot]);
    lastResult = FMOD_Channel_SetVolume(channels[slot], ratio);
    checkResult(lastResult);
  }
  if (pos >= endMs[slot]) {
    // Pausing instead of stopping keeps the channel for a later play. The volume is restored only
    // after the pause, so the faded sound does not jump back to full loudness.
    lastResult = FMOD_Channel_SetPaused(channels[slot], 1);
    checkResult(lastResult);
    fadeMs[slot] = 0;
    endMs[slot] = 0;
    startMs[slot] = 0;
    lastResult = FMOD_Channel_SetVolume(channels[slot], volume);
    checkResult(lastResult);
  }
}
