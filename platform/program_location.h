// Where the running program's file is, as the system reports it (the link
// /proc/self/exe, resolved).
//
// Failures: none; "" when the system does not say.
// Depends on: POSIX.
#pragma once

#include <string>

// The absolute path of the running program's file, or "".
std::string programFilePath();
