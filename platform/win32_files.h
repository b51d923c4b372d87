// Folder calls in the shape the file operations expect of the desktop platform:
// create and remove a folder, ask for the current folder, and wildcard searches
// with FindFirstFileA / FindNextFileA / FindClose. Implemented over POSIX.
//
// Paths: both '/' and '\\' separate folders ('\\' is turned into '/'), so a name
// that holds a backslash on this system cannot be reached through these calls.
// Searches: the last path component is the pattern, matched case-insensitively
// (ASCII) with the desktop platform's wildcard rules: '*' any run of characters,
// '?' one character (or none before a '.' or at the end), "*.*" everything, a
// '.' before a wildcard or at the end also matching the end of a name ("*."
// lists names without a dot). Wildcards in folder parts are not supported, nor
// are short 8.3 alternate names. A search takes its entries at FindFirstFileA,
// sorted by upper-cased name, and keeps them until FindClose.
//
// Failures: a call that fails returns FALSE, 0 or INVALID_HANDLE_VALUE; nothing
// here is fatal.
// Depends on: POSIX (mkdir, rmdir, getcwd, opendir), platform/native_path.h and
// platform/win32_handle.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/native_path.h"  // nativePath, which the path calls here apply
#include "platform/win32_handle.h"

const uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
const uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
const int MAX_PATH = 260;

// One found entry: attributes (FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL)
// and the entry's name, zero-terminated.
struct WIN32_FIND_DATAA {
  uint32_t dwFileAttributes;
  char cFileName[MAX_PATH];
};

// Creates the folder (security attributes are ignored); nonzero on success.
int CreateDirectoryA(const char* path, void* securityAttributes);
// Removes the folder, which must be empty; nonzero on success.
int RemoveDirectoryA(const char* path);
// Writes the current folder and its zero into buffer and returns its length; when it
// does not fit, writes nothing and returns the size needed, zero included; 0 on failure.
uint32_t GetCurrentDirectoryA(uint32_t bufferLength, char* buffer);

// Starts a search and fills data with the first match; INVALID_HANDLE_VALUE if none.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// Fills data with the next match; 0 when there are no more.
int FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
// Ends a search and releases it; 0 for INVALID_HANDLE_VALUE.
int FindClose(HANDLE search);

// True if name matches the wildcard pattern by the rules above (no folder parts).
bool wildcardMatches(const std::string& pattern, const std::string& name);
