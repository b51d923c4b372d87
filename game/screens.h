// The top of a game frame: the window background, either a playing frame or
// the title screen with its three level buttons, the head-up display (title
// picture, score, lives, and during play the RESTART button), and Escape.
// Buttons are tinted while the pointer is over them and act on the frame the
// left button goes down. Text is printed with font table entry 2 at scale 0.6.
// Text and pointer follow the scene: at any window size the screens look like
// the 1024 x 768 scene stretched to the window, labels on their buttons, and the
// pointer (window pixels) is carried into the scene before it is tested.
//
// Failures: none; Escape ends the process through exit with status 0.
// Depends on: the game rules, the sprite table, the font table and text drawing,
// the mouse and keyboard state, and the application's scene size.
#pragma once

#include <string>

#include "gfx/sprite.h"

// One game frame, the one main hands to app.run: drawGameScreen, then the end
// of the process on Escape.
void gameFrame();
// The window background, then a playing frame or the title screen, then the
// head-up display: all of a game frame but its Escape test.
void drawGameScreen();
// The window background picture as the whole window shows it. During play
// the opaque playing-field picture is drawn over most of it next, so only the
// part left visible is drawn then: the same pixels, at less cost.
void drawWindowBackground();
// The three level buttons; a click sets the level and starts a new game.
void titleScreen();
// Title picture, score and lives panels, life icons and, while playing, RESTART.
void drawHud();
// True when the mouse, carried from window pixels into the scene under the
// viewport and projection in force, is inside the picture s drawn from corner
// (bx, by) at scale (sx, sy), edges included.
bool mouseOverButton(const Sprite& sprite, float bx, float by, float sx, float sy);
// "SCORE : " followed by the score.
std::string scoreText();
// "VIES  : " followed by the lives left.
std::string livesText();
