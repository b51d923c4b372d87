// The second step of a playing frame: the player's fire, the movement and
// drawing of player and alien shots, the end of the game when no alien is left,
// the refilling of every free alien shot slot from a random living alien, and
// alien shots reaching the ship.
//
// Failures: none; drawing reports nothing.
// Depends on: the game state, the frame clock, the keyboard counters, the sprite
// table and the C library's rand (never seeded, so every run sees the same
// sequence).
#pragma once

// One playing frame's shot step; may end the game (no alien left, no life left).
void updateShots();
