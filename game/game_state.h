// The shooter's whole state as plain globals, its fixed tuning values, the grid
// and shield geometry, the sprite slots and font entry its pictures and text
// are loaded into (the start-up table, game/startup_assets.cpp, is built from
// them), and newGame.
//
// Positions are scene coordinates: origin at the bottom-left of the 1024 x 768
// scene, y up. Flags are 32-bit integers 1 and 0; a shot slot is free when its x
// is -1. Everything starts at zero (title screen, no game played yet).
//
// Failures: none (state and constants only).
// Depends on: nothing but the C++ library.
#pragma once

#include <cstdint>

// --- sizes of the fixed arrays ------------------------------------------------
constexpr int kAlienColumns = 12;
constexpr int kAlienRows = 7;
constexpr int kBrickColumns = 24;  // four shields of six columns
constexpr int kBrickRows = 5;
constexpr int kBricksPerShield = 6;
constexpr int kShotCapacity = 100;  // entries of every shot array
constexpr int kAlienShotSlots = 6;  // alien shot slots in use: 0 to 5
constexpr float kFreeShot = -1.0f;  // x of a free shot slot

// --- sprite table slots and font table entries filled by start-up ------------
// Each alien type's two pictures sit in consecutive slots, the first at the
// slot named here; the animation adds 0 or 1.
constexpr int kAlienTypeASprite = 0;   // rows 0 and 1
constexpr int kAlienTypeBSprite = 2;   // row 2
constexpr int kAlienTypeCSprite = 4;   // row 3
constexpr int kAlienTypeDSprite = 20;  // rows 4 and 5
constexpr int kAlienTypeESprite = 22;  // row 6
constexpr int kShipSprite = 6;
constexpr int kAlienShotSprite = 7;
constexpr int kPlayerShotSprite = 8;
constexpr int kWindowBackgroundSprite = 10;
constexpr int kTitleSprite = 11;
constexpr int kButtonSprite = 12;
constexpr int kFieldBackgroundSprite = 13;
constexpr int kBrickSprite = 14;
constexpr int kTextFont = 2;  // the font table entry all the game's text is drawn with

// --- game state -----------------------------------------------------------------
extern int32_t alienAlive[kAlienColumns][kAlienRows];  // [column][row], row 0 on top
extern int32_t brickAlive[kBrickColumns][kBrickRows];  // [column][row], row 0 on top
extern float playerShotX[kShotCapacity];
extern float playerShotY[kShotCapacity];
extern float alienShotX[kShotCapacity];
extern float alienShotY[kShotCapacity];
extern float formationX;      // offset from the starting place, within 0 to 125
extern float formationY;      // only decreases (step-downs)
extern float formationSpeed;  // pixels per second, positive to the right
extern float shipX;           // centre of the player's ship
extern float shipY;
extern int32_t playerShotSlots;  // player shot slots in use (set by the level)
extern int32_t score;
extern int32_t lives;
extern bool gameRunning;  // false: title screen

// --- tuning values (defined together in game_state.cpp) ---------------------------
extern const float fieldOriginX;  // formation base; corner of the field picture
extern const float fieldOriginY;
extern const float alienSpacingX;
extern const float alienSpacingY;
extern const float shipMinY;  // also the ship's starting y
extern const float shipMaxY;
extern const float shipMinX;
extern const float shipMaxX;

extern const float kFormationMaxX;         // formationX beyond this (or below 0) bounces
extern const float kFormationStepDown;     // drop at each bounce
extern const float kInvasionLineY;         // a living alien at or below this ends the game
extern const float kAlienHitRadius;        // player shot on alien: distance below this
extern const float kBrickHitRadius;        // player shot on brick: distance below this
extern const float kBrickAlienShotRadius;  // alien shot on brick: sqrt(2dx^2 + dy^2) below this
extern const float kShipHitRadius;         // alien shot on ship: distance at most this
extern const float kShipSpeed;             // horizontal, pixels per second
extern const float kShipVerticalFactor;    // vertical speed = kShipSpeed * this
extern const float kShipStartX;
extern const float kPlayerShotSpeed;    // upwards, pixels per second
extern const float kPlayerShotStartDy;  // above the ship's centre
extern const float kPlayerShotTopY;     // freed once above this
extern const float kAlienShotSpeed;     // downwards, pixels per second
extern const float kAlienShotBottomY;   // freed once at or below this
extern const float kAlienFrameMs;       // the aliens change picture this often
extern const int32_t kStartingLives;

// A level: its title-screen button and the two values it sets.
struct Level {
  const char* label;
  float buttonY;
  float formationSpeed;
  int32_t playerShotSlots;
};
constexpr int kLevelCount = 3;
extern const Level kLevels[kLevelCount];

// x of the aliens of grid column col (0 on the left).
float alienX(int32_t col);
// y of the aliens of grid row row (0 on top).
float alienY(int32_t row);
// Centre x of the bricks of brick column k (0 to 23).
float brickX(int32_t k);
// Centre y of the bricks of brick row l (0 on top).
float brickY(int32_t l);
// Euclidean distance between (x1, y1) and (x2, y2), in single precision.
float distanceBetween(float x1, float y1, float x2, float y2);
// Points for destroying an alien of grid row row: 70 on top down to 10.
int32_t alienPoints(int32_t row);
// playerShotSlots kept within the shot arrays (0 to 100): the slots loops may use.
int32_t playerShotSlotsInUse();
// Starts a game: all aliens and bricks, formation home, score 0, 3 lives, ship
// home, every shot slot free. Leaves formationSpeed and playerShotSlots alone.
void newGame();
