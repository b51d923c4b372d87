// For tests that run a GLUT window on a private X server beside a second client of
// their own (it sends events, moves the focus, resizes): GLUT's event handling run
// until a condition holds, within a bound so a lost event fails the test, and the
// suite's end. Include after gtest (Xlib's None and Bool macros).
#pragma once

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/private_x_server.h"

namespace glutx {

// A display function that draws nothing.
inline void noFrame() {}

// Runs GLUT's event handling until done() holds, after other's requests each time; false after 5 s.
inline bool pumpUntil(Display* other, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    XSync(other, False);
    glutMainLoopEvent();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

inline bool viewable(Display* other, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(other, window, &attributes) && attributes.map_state == IsViewable;
}

// The suite's end: the second client's connection and GLUT's (both open once other is), then the
// server, after every connection to it is closed.
inline void endSession(Display*& other, testsupport::PrivateXServer*& server) {
  if (other != nullptr) {
    XCloseDisplay(other);
    glutExit();
  }
  other = nullptr;
  delete server;
  server = nullptr;
}

}  // namespace glutx
