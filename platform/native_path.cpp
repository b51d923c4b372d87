// Path conversion, stat probes, a non-blocking fopen and whole-file reads over POSIX.
#include "platform/native_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

// open(2) flags for a C stream mode; false for a mode fopen would refuse.
bool flagsForMode(const char* mode, int& flags, bool& reads) {
  // The '+' may stand before or after the 'b', so "r+b" and "rb+" give the same flags.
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
  // The current flags are read first so that only O_NONBLOCK is dropped and O_APPEND survives for
  // the append modes.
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
  // AT_EACCESS tests the effective user and group, the ones open itself is judged by, instead of
  // the real ones.
  return faccessat(AT_FDCWD, nativeName.c_str(), R_OK, AT_EACCESS) == 0;
}

bool regularFileSizeNative(const std::string& nativeName, uint64_t& size) {
  struct stat info;
  if (stat(nativeName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Set only on success; on false the caller's size keeps its old value.
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool isNonFolderEntryNative(const std::string& nativeName) {
  struct stat info;
  return lstat(nativeName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::vector<std::string> entryNamesNative(const std::string& nativeFolder) {
  std::vector<std::string> names;
  DIR* stream = opendir(nativeFolder.c_str());
  if (stream == nullptr) return names;
  while (dirent* entry = readdir(stream)) names.push_back(entry->d_name);
  closedir(stream);
  return names;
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
  // Bytes still in the stream's own buffer are not counted until they are flushed.
  if (file == nullptr || fstat(fileno(file), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

bool regularOpenFileSize(FILE* file, uint64_t& size) {
  struct stat info;
  if (file == nullptr || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

namespace {
const size_t kChunkSize = size_t{1} << 20;

// readOpenFileUpTo for either kind of byte container.
template <typename Bytes>
WholeRead readChunks(FILE* file, uint64_t length, Bytes& bytes) {
  try {
    if (length > bytes.max_size() - bytes.size()) return WholeRead::tooLarge;
    bytes.reserve(bytes.size() + static_cast<size_t>(length));
    std::vector<char> chunk(kChunkSize);
    size_t got = 0;
    for (uint64_t left = length; left > 0; left -= got) {
      got = std::fread(chunk.data(), 1, static_cast<size_t>(std::min<uint64_t>(left, kChunkSize)),
                       file);
      if (got == 0) break;
      bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
    }
  } catch (const std::exception&) {  // bad_alloc or length_error
    bytes.clear();
    bytes.shrink_to_fit();
    return WholeRead::tooLarge;
  }
  // The end of the file, or a read error that fread also answers with nothing.
  return std::ferror(file) ? WholeRead::failed : WholeRead::whole;
}
}  // namespace

WholeRead readOpenFileUpTo(FILE* file, uint64_t length, std::string& bytes) {
  return readChunks(file, length, bytes);
}

WholeRead readOpenFileUpTo(FILE* file, uint64_t length, std::vector<unsigned char>& bytes) {
  return readChunks(file, length, bytes);
}

WholeRead readWholeFileNative(const std::string& nativeName, std::string& bytes) {
  bytes.clear();
  FILE* file = openNative(nativeName, "rb");
  if (file == nullptr) return WholeRead::failed;
  WholeRead read = readChunks(file, openFileSize(file), bytes);
  std::fclose(file);
  if (read == WholeRead::failed) bytes.clear();
  return read;
}
