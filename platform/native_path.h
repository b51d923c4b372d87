// Paths as the system takes them, probes that never open a file, an open that
// never waits, and whole-file reads over it.
//
// The toolkit writes paths with '/' or '\\' between folders (folderOf, the
// full-path prefix of a listing); nativePath turns every '\\' into '/', and every
// reader and writer of the toolkit hands its path through it before the system
// sees it. A name that really holds a backslash therefore cannot be named by a
// path; it is reached through the entries a listing returns, which use the
// exact system names (the *Native calls below take such a name unchanged).
//
// Probes use stat (links followed): a named pipe is never opened by them.
// Opening for reading refuses anything that is not a regular file (a pipe, a
// device, a folder) as if it were missing, and looks at the name's type before it
// opens, so such a thing is never opened at all; opening for writing never waits
// for a reader of a named pipe. Both are non-blocking only while they open.
//
// Failures: none of their own: probes answer false or 0, opens a null file and
// whole-file reads a status, each as its declaration says.
// Depends on: POSIX (stat, open, fcntl, read, opendir).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The path with every '\\' turned into '/', as handed to the system's own calls.
std::string nativePath(const std::string& path);

// True if the system name is a regular file this process may read.
bool isReadableRegularFileNative(const std::string& nativeName);
// True, with its length in bytes, if the system name is a regular file.
bool regularFileSizeNative(const std::string& nativeName, uint64_t& size);

// True if an entry other than a folder stands at the system name: a file, a link
// (dangling or not, never followed), a pipe or a device.
bool isNonFolderEntryNative(const std::string& nativeName);
// Every entry name of the system folder, in the order the system lists them ("." and
// ".." included); none if it cannot be opened.
std::vector<std::string> entryNamesNative(const std::string& nativeFolder);

// fopen with the C modes "r", "w", "a", each with an optional 'b' and '+', on the
// exact system name, except that it never blocks: a mode that reads gives null
// for anything but a regular file, a mode that only writes gives null for a named
// pipe nobody reads. The descriptor is closed on exec.
FILE* openNative(const std::string& nativeName, const char* mode);
// openNative of nativePath(path).
FILE* openPath(const std::string& path, const char* mode);

// Length of the open stream's file in bytes (fstat); 0 if it cannot be taken.
uint64_t openFileSize(FILE* file);

// True, with its length in bytes, if the open stream's file is a regular file.
bool regularOpenFileSize(FILE* file, uint64_t& size);

// What a whole-file read came to: every byte there, a read error, or more bytes than
// memory holds.
enum class WholeRead { whole, failed, tooLarge };

// Appends at most length bytes of the open file from its position, read in chunks of
// 1 MiB (only the bytes actually there, should the file have shrunk). failed if a
// read went wrong; tooLarge, the bytes emptied, if they cannot be held in memory.
WholeRead readOpenFileUpTo(FILE* file, uint64_t length, std::string& bytes);
WholeRead readOpenFileUpTo(FILE* file, uint64_t length, std::vector<unsigned char>& bytes);
// The whole regular file at the system name, as long as it is when opened (through
// openNative: anything but a regular file is never opened); failed, bytes empty, if
// it cannot be opened or read.
WholeRead readWholeFileNative(const std::string& nativeName, std::string& bytes);
