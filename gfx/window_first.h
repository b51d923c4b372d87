// The check every loader that makes textures runs first: without a window
// (so without a current OpenGL context) textures would silently be 0 and
// pictures white squares, so the program ends with a message that says so.
//
// Failures: ends the process through fatalError.
// Depends on: the platform's context probe and fatalError.
#pragma once

#include <string>

// The message for path loaded before any window exists.
std::string windowFirstMessage(const std::string& path);
// Ends the program with windowFirstMessage(path) when no GL context is current.
void requireWindowFor(const std::string& path);
