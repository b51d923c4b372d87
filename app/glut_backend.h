// The application's GLUT backend (app/glut_backend.cpp): every GLUT call of the
// toolkit and every callback GLUT calls, registered in one place by
// App::createWindow. The callbacks only record: the mouse callbacks the latest
// report into the mouse record (app/input.h), the window's key events go
// straight into the platform's keyboard snapshot (platform/keyboard.h), the
// reshape callback the window's size. The display callback runs one frame.
// Programs use app/app.h; tests and benchmarks include this header to drive the
// callbacks by hand.
//
// Failures: none reported; without a display GLUT ends the process as the window opens.
// Depends on: GLUT and GLU, app/app.h, app/input.h, app/frame_clock.h,
// platform/desktop_window.h, platform/keyboard.h and sound/sound_system.h.
#pragma once

#include "app/app.h"

// The frame function displayFrame runs from now on; null runs none (the
// default). App::run sets it; for programs that run frames without run.
void setFrameFunction(FrameFunction frame);

// GLUT display callback: clock, input (F11 or Alt+Return pressed switches the
// window between windowed and full screen), sound, clear, one frame of the registered
// frame function, swap, and a request for the next redisplay.
void displayFrame();
// GLUT reshape callback: records the window's size, viewport to the window,
// projection to the logical scene (so the scene stretches with the window), and
// the pointer's position read again from the server (the window moved under it).
void onReshape(int w, int h);
// GLUT mouse button callback: records the button flag and the flipped position.
void onMouseButton(int button, int state, int x, int y);
// GLUT motion and passive-motion callback: records the flipped position.
void onMouseMotion(int x, int y);

// Feeds the current window's key, focus and keymap events into the platform's
// keyboard snapshot (platform/keyboard.h): keys by their physical key, every key
// released when the focus leaves, the snapshot made to agree with the keyboard
// when the focus or the pointer comes back. GLUT's own key callbacks are not used.
void installKeyboardCallbacks();
