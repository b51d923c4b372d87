// A file read and rewritten by writers that follow one another: each takes an
// exclusive lock on the file (flock) around its read, change and write, so the last
// one to take the lock writes last and each one reads what the one before it wrote.
//
// The new content goes to a temporary file of the writer's own beside the file (the
// same owner, group and permissions; platform/file_replacement.h), is flushed to the
// disk and renamed over the old file; a failed write leaves the old file as it was.
// A hard link to the file keeps the old content: the name now names a new file.
// Where the folder takes no new file (or the owner cannot be kept), the file is
// rewritten in place instead, which keeps owner, permissions and links: the disk
// space is taken first and the old bytes are written back should the rewrite fail.
// All names here are system names (see platform/native_path.h).
//
// Failures: a LockedFile without a file for a name that is no regular file;
// replaceLockedFile answers false, the old content whole, where neither way works.
// Depends on: POSIX (open, flock, fallocate, fsync, rename, ftruncate).
#pragma once

#include <cstdio>
#include <string>

// The file at target open for reading and locked against every other writer; where
// another writer replaced the file meanwhile the lock is taken again on the new one.
class LockedFile {
 public:
  explicit LockedFile(const std::string& target);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // The open file, positioned at its start; null when target is not (or no longer) a
  // regular file, or its status cannot be taken. Closing it releases the lock.
  FILE* file() const { return file_; }
  // False where the file system takes no locks (some network file systems): the file
  // is then written unordered and no temporary file is taken for stale.
  bool locked() const { return locked_; }

 private:
  FILE* file_ = nullptr;
  bool locked_ = false;
};

// Makes the locked file at target hold exactly newText (oldBytes: what it holds now,
// written back should an in-place rewrite fail). Temporary files of writers killed
// before their rename are removed first while the lock is held. True once the new
// content is on the disk; false, the old content whole, where it cannot be stored.
bool replaceLockedFile(const LockedFile& lock, const std::string& target,
                       const std::string& oldBytes, const std::string& newText);
