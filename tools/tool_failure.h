// How the tools end when they cannot go on: instead of the game's silent
// ERROR.txt and status 0, every fatal end of a tool (the toolkit's fatalError
// as well as the tool's own failures) prints "<program>: <message>" on standard
// error and ends the process with status 1, so a shell or a build step sees it.
//
// tools/tool_failure.cpp is linked into every tool; it installs the fatalError
// hook before any other static initialiser runs, so a failure of the sound
// system started before main is reported the same way.
#pragma once

#include <string>

// Prints "<program>: " and the message bytes, then a line end, on stderr and
// exits with status 1. <program> is the file name the tool was started by.
[[noreturn]] void failTool(const std::string& message);
