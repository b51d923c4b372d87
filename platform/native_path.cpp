// Path conversion, stat probes and a non-blocking fopen over POSIX.
#include "platform/native_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// open(2) flags for a C stream mode; false for a mode fopen would refuse.
bool flagsForMode(const char* mode, int& flags, bool& reads) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      flags = update ? O_RDWR : O_RDONLY;
      reads = true;
      return true;
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      reads = update;
      return true;
    case 'a':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      reads = update;
      return true;
    default: return false;
  }
}

// The descriptor goes back to blocking reads and writes once it is open.
bool clearNonBlocking(int descriptor) {
  int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

std::string nativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

bool isReadableRegularFileNative(const std::string& nativeName) {
  struct stat info;
  if (stat(nativeName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return faccessat(AT_FDCWD, nativeName.c_str(), R_OK, AT_EACCESS) == 0;
}

bool regularFileSizeNative(const std::string& nativeName, uint64_t& size) {
  struct stat info;
  if (stat(nativeName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

FILE* openNative(const std::string& nativeName, const char* mode) {
  int flags = 0;
  bool reads = false;
  if (!flagsForMode(mode, flags, reads)) {
    errno = EINVAL;
    return nullptr;
  }
  // A reader looks at what the name is before it opens anything: opening a pipe or a
  // device may act (a writer let go, a tape wound), so only a regular file is opened.
  // (A missing name is left to the open: "w+" and "a+" make it.)
  struct stat named;
  if (reads && stat(nativeName.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    errno = S_ISDIR(named.st_mode) ? EISDIR : ENOENT;
    return nullptr;
  }
  // O_NONBLOCK: opening a named pipe waits for its other end otherwise (and one swapped
  // in since the look above is refused by the check after the open).
  int descriptor = ::open(nativeName.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  struct stat info = {};
  bool usable = fstat(descriptor, &info) == 0 && !S_ISDIR(info.st_mode) &&
                (!reads || S_ISREG(info.st_mode)) && clearNonBlocking(descriptor);
  FILE* file = usable ? fdopen(descriptor, mode) : nullptr;
  if (file == nullptr) {
    int reason = usable ? errno : (S_ISDIR(info.st_mode) ? EISDIR : ENOENT);
    ::close(descriptor);
    errno = reason;
  }
  return file;
}

FILE* openPath(const std::string& path, const char* mode) {
  return openNative(nativePath(path), mode);
}

uint64_t openFileSize(FILE* file) {
  struct stat info;
  if (file == nullptr || fstat(fileno(file), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}
