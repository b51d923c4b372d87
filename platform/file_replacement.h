// Replacing a file by a new one beside it, for the writers that must never write
// through a link planted at their name, never leave a half-written file and never
// lose the old content when the new one cannot be stored.
//
// A temporary file is made in the target's folder under a name of the writer's own
// ("<name>.<process id>-<count>.tmp"), exclusively and without following links, so
// it is always a new file; once it holds every byte it is renamed over the target.
// All names here are system names (see platform/native_path.h).
//
// Failures: every call answers false and leaves no temporary file behind.
// Depends on: POSIX (open, fstat, rename, unlink).
#pragma once

#include <sys/stat.h>

#include <string>

// A new, empty file beside target, open for writing; descriptor is -1 when none could
// be made (the folder takes no new file).
struct TemporaryFile {
  int descriptor = -1;
  std::string name;
};

// Makes the temporary file for target with the permission bits mode (the umask
// applies); false if the folder takes none.
bool createTemporaryBeside(const std::string& target, mode_t mode, TemporaryFile& made);
// True if entryName is the name of a temporary file that createTemporaryBeside makes
// (or an earlier version made, "<name>.tmp") for a target whose own name is fileName.
bool isTemporaryNameOf(const std::string& entryName, const std::string& fileName);
// Gives the open file the owner, group and permission bits of original; false if the
// owner cannot be given (only root may give a file away).
bool takeOwnerAndMode(int descriptor, const struct stat& original);
// The file that path names, through every symbolic link, so that a replacement
// replaces the file and leaves the link; path itself if it does not resolve.
std::string resolvedFile(const std::string& path);
// True if this process may write the existing file (its effective user and groups).
bool mayWriteFile(const std::string& path);
// Writes all the bytes to the descriptor, whatever the count each write takes.
bool writeAllBytes(int descriptor, const char* bytes, size_t count);

// Makes name hold exactly bytes, as a new file (mode 0666 less the umask). What stands
// at the name is replaced, never written through: a symbolic link (dangling or not)
// or a hard link gives way to the new file and its target keeps its content. Only
// where the folder takes no new file is an existing regular file of one link, which
// this process may write, rewritten where it is. False, with nothing changed, for a
// file this process may not write, a folder, a pipe or a device at the name, or a
// write that fails.
bool replaceFileWithBytes(const std::string& name, const std::string& bytes);
