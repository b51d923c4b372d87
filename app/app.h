// The application: one GLUT window with a fixed 2D projection of the logical
// scene, and the per-frame loop that drives everything (displayFrame).
#pragma once

#include <cstdint>
#include <string>

struct App {
  int32_t width;   // logical scene width, fixed at window creation
  int32_t height;  // logical scene height

  // Opens the double-buffered GLUT window and its GL context, registers the
  // callbacks, enables texturing and disables depth testing.
  void createWindow(int32_t width, int32_t height, const std::string& title);
  // Loads a picture file into slot `slot` of the sprite table.
  void loadSprite(const std::string& path, int32_t slot, bool blackIsTransparent);
  // Enters the GLUT main loop; never returns.
  [[noreturn]] void run();
};

extern App app;

// The window's size as last known (set by createWindow and on every reshape).
extern float windowWidth;
extern float windowHeight;
// The desktop resolution, captured before main.
extern int32_t screenWidth;
extern int32_t screenHeight;

// GLUT display callback: clock, input, sound, clear, one game frame, swap.
void displayFrame();
// GLUT reshape callback: records the window's size, viewport to the window,
// projection to the logical scene (so the scene stretches with the window).
void onReshape(int w, int h);

// One frame of the program that runs in the window; the game provides it.
// The toolkit's default draws nothing.
void gameFrame();
