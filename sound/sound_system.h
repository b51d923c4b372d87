// Sound system: 500 numbered slots of sounds and streams over the sound library.
#pragma once

class SoundSystem {
 public:
  SoundSystem();
  // Per-frame work: fades, stops at end positions, the library's own update.
  void update();
};

extern SoundSystem soundSystem;
