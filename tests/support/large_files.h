// Files past what 32 bits hold, made sparse so they cost no disk: a length and a few
// marks of data at their offsets, the rest a hole that reads back as zeros. Also the
// memory cap that shows how a reader refuses what cannot be held in memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

const off_t kGiB = off_t{1} << 30;

struct Mark {
  off_t offset;
  std::string bytes;
};

// A file of the given length whose only data are the marks (readable by every
// user, for tests that drop root); false (nothing left behind) where the file
// system does not take it.
inline bool makeSparseFile(const std::string& path, off_t length,
                           const std::vector<Mark>& marks = {}) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool made = ftruncate(fd, length) == 0;
  for (const Mark& mark : marks) {
    made = made && pwrite(fd, mark.bytes.data(), mark.bytes.size(), mark.offset) ==
                       static_cast<ssize_t>(mark.bytes.size());
  }
  close(fd);
  if (!made) unlink(path.c_str());
  return made;
}

// The file's length; -1 if it is not there.
inline off_t lengthOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Up to count bytes of the file from offset on.
inline std::string bytesAt(const std::string& path, off_t offset, size_t count) {
  std::string bytes(count, '?');
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t got = fd < 0 ? -1 : pread(fd, &bytes[0], count, offset);
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

// True where the address space can be capped (the address sanitizer reserves more
// than any cap at start).
inline bool memoryCanBeCapped() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

// Caps this process's address space (for use in a child process).
inline void capMemory(rlim_t bytes) {
  rlimit limit = {bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace testsupport
