// The desktop platform's handle type, shared by the file and process calls of
// platform/ (win32_files.h, win32_process.h).
//
// Failures: none (types only).
// Depends on: nothing.
#pragma once

#include <cstdint>

// A handle of the desktop platform: opaque, a pointer in size.
using HANDLE = void*;

// The value FindFirstFileA returns when nothing matches or the folder cannot be read.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
