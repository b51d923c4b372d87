// The first step of a playing frame: the playing field, the alien formation
// (movement, bounce, step-down, animation, hits by player shots, invasion
// line), the player's ship and the shield bricks. Each object is updated and
// drawn in one pass, in painter's order.
//
// Failures: none; drawing reports nothing.
// Depends on: the game state, the frame clock, the keyboard counters and the
// sprite table.
#pragma once

#include <cstdint>

#include "game/game_state.h"

// Sprite slot of each grid row's first picture; the second is the next slot.
extern const int32_t alienRowSprite[kAlienRows];

// One playing frame's field step; may end the game (invasion line).
void updateField();

// The scene rectangle the playing-field picture covers when updateField draws it.
struct SceneArea {
  float left, bottom, right, top;
};
SceneArea fieldPictureArea();
