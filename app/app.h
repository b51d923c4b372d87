// The application: one GLUT window with a fixed 2D projection of the logical
// scene, and the loop that runs the program's frame function once per frame
// (displayFrame, in the GLUT backend app/glut_backend.h).
//
// Example:
//
//     app.createWindow(1024, 768, "My game");      // the window and its GL context
//     app.loadSprite("Images/ship.png", 0, true);  // a picture into sprite slot 0
//     app.run(frame);                              // frame() every frame; never returns
//
// Failures: end the process: GLUT's own exit without a display, fatalError for a picture.
// Depends on: GLUT (through app/glut_backend.h), gfx/sprite.h and gfx/texture_loader.h.
#pragma once

#include <cstdint>
#include <string>

// One frame of the program that runs in the window (the game's is gameFrame).
using FrameFunction = void (*)();

struct App {
  int32_t width;   // logical scene width, fixed at window creation
  int32_t height;  // logical scene height

  // Opens the double-buffered GLUT window (fitted to the desktop's work area,
  // named and given its icon for the desktop) and its GL context, registers the
  // callbacks, enables texturing and disables depth testing.
  void createWindow(int32_t width, int32_t height, const std::string& title);
  // Loads a picture file into slot `slot` of the sprite table.
  void loadSprite(const std::string& path, int32_t slot, bool blackIsTransparent);
  // Registers frame as the function every frame runs, between the clear and the
  // swap, then enters the GLUT main loop; never returns.
  [[noreturn]] void run(FrameFunction frame);
};

extern App app;

// The window's size as last known (set by createWindow and on every reshape).
extern float windowWidth;
extern float windowHeight;
// The desktop resolution, captured before main.
extern int32_t screenWidth;
extern int32_t screenHeight;
