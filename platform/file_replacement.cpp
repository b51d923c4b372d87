// Temporary files beside a target and replacement by rename; see
// platform/file_replacement.h.
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const char kTemporarySuffix[] = ".tmp";
const int kNameAttempts = 100;  // names already taken (stale files of an earlier process)

std::atomic<unsigned> temporaryCount{0};

bool isDigitsAndOneDash(const std::string& text) {
  size_t dash = text.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != dash && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// Where the folder takes no new file: the regular file of one name at name, opened
// without following a link, emptied and given the bytes.
bool rewriteSingleLinkFile(const std::string& name, const std::string& bytes) {
  int descriptor = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  bool written = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                 ftruncate(descriptor, 0) == 0 &&
                 writeAllBytes(descriptor, bytes.data(), bytes.size());
  return ::close(descriptor) == 0 && written;
}

}  // namespace

bool createTemporaryBeside(const std::string& target, mode_t mode, TemporaryFile& made) {
  made = TemporaryFile();
  const std::string process = std::to_string(getpid());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name =
        target + "." + process + "-" + std::to_string(temporaryCount++) + kTemporarySuffix;
    int descriptor =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0) {
      made.descriptor = descriptor;
      made.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool isTemporaryNameOf(const std::string& entryName, const std::string& fileName) {
  if (entryName == fileName + kTemporarySuffix) return true;
  const std::string head = fileName + ".";
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (entryName.size() <= head.size() + suffix) return false;
  if (entryName.compare(0, head.size(), head) != 0) return false;
  if (entryName.compare(entryName.size() - suffix, suffix, kTemporarySuffix) != 0) return false;
  return isDigitsAndOneDash(entryName.substr(head.size(), entryName.size() - head.size() - suffix));
}

bool takeOwnerAndMode(int descriptor, const struct stat& original) {
  // Owner before mode: a change of owner may clear the set-id bits.
  struct stat now;
  if (fstat(descriptor, &now) != 0) return false;
  if ((now.st_uid != original.st_uid || now.st_gid != original.st_gid) &&
      fchown(descriptor, original.st_uid, original.st_gid) != 0) {
    return false;
  }
  return fchmod(descriptor, original.st_mode & 07777) == 0;
}

std::string resolvedFile(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string real = resolved;
  std::free(resolved);
  return real;
}

bool mayWriteFile(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool writeAllBytes(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t wrote = ::write(descriptor, bytes, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    count -= static_cast<size_t>(wrote);
  }
  return true;
}

bool replaceFileWithBytes(const std::string& name, const std::string& bytes) {
  struct stat standing;
  bool exists = lstat(name.c_str(), &standing) == 0;
  if (exists && S_ISREG(standing.st_mode) && !mayWriteFile(name)) return false;
  // A link gives way; a folder, a pipe, a device or a socket is not ours to replace.
  if (exists && !S_ISREG(standing.st_mode) && !S_ISLNK(standing.st_mode)) return false;
  TemporaryFile temporary;
  if (!createTemporaryBeside(name, 0666, temporary)) {
    return exists && S_ISREG(standing.st_mode) && rewriteSingleLinkFile(name, bytes);
  }
  bool written = writeAllBytes(temporary.descriptor, bytes.data(), bytes.size());
  written = ::close(temporary.descriptor) == 0 && written;
  if (!written) {
    unlink(temporary.name.c_str());
    return false;
  }
  if (std::rename(temporary.name.c_str(), name.c_str()) != 0) {
    unlink(temporary.name.c_str());
    // A rename the folder refuses (a sticky folder, another user's file): in place.
    return exists && S_ISREG(standing.st_mode) && rewriteSingleLinkFile(name, bytes);
  }
  return true;
}
