#include "sound/sound_system.h"

// Placeholder until the sound system lands.
SoundSystem::SoundSystem() {}
void SoundSystem::update() {}
