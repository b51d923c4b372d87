// Locked rewrites over POSIX; see platform/locked_file.h.
#include "platform/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/native_path.h"

namespace {
const int kLockAttempts = 10000;  // replacements seen while waiting for the lock

// Writes the text from the stream's position, cuts the file after it and flushes it
// to the disk; closes the stream. True if every step worked.
bool writeDurably(FILE* file, const std::string& text) {
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  written = written && std::fflush(file) == 0 && !std::ferror(file);
  written = written && ftruncate(fileno(file), ftello(file)) == 0;
  written = written && fsync(fileno(file)) == 0;
  return std::fclose(file) == 0 && written;
}

std::string folderOf(const std::string& target) {
  size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? "." : target.substr(0, slash + 1);
}

// Makes the folder's new entry durable as well (best effort).
void syncFolderOf(const std::string& target) {
  int descriptor = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  ::close(descriptor);
}

// Removes the temporary files of writers of this file that were killed before they
// renamed theirs. Only the holder of the file's lock makes one, so while it is held
// every one found is stale.
void removeStaleTemporaries(const std::string& target) {
  size_t slash = target.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string folder = folderOf(target);
  for (const std::string& name : entryNamesNative(folder)) {
    if (isTemporaryNameOf(name, fileName)) {
      unlink((slash == std::string::npos ? name : folder + name).c_str());
    }
  }
}

enum class Replacement { done, notHere, failed };

// The new content in a temporary file of this writer's own beside the file, given the
// file's owner, group and permission bits, then renamed over it. notHere, with
// nothing left behind, where the folder takes no new file or the owner cannot be
// given to it; failed, with the old file untouched, where writing it failed.
Replacement replaceThroughTemporary(const std::string& target, const struct stat& original,
                                    const std::string& text) {
  TemporaryFile temporary;
  if (!createTemporaryBeside(target, 0600, temporary)) return Replacement::notHere;
  if (!takeOwnerAndMode(temporary.descriptor, original)) {
    ::close(temporary.descriptor);
    unlink(temporary.name.c_str());
    return Replacement::notHere;
  }
  FILE* file = fdopen(temporary.descriptor, "wb");
  if (file == nullptr) ::close(temporary.descriptor);
  if (file == nullptr || !writeDurably(file, text)) {
    unlink(temporary.name.c_str());
    return Replacement::failed;
  }
  if (std::rename(temporary.name.c_str(), target.c_str()) != 0) {
    unlink(temporary.name.c_str());
    return Replacement::notHere;
  }
  syncFolderOf(target);
  return Replacement::done;
}

// Gives the open file at least length bytes of disk before a byte of it changes;
// false, the file as it was, where the disk cannot take them.
bool reserveSpace(int descriptor, off_t oldLength, off_t length) {
  if (length <= oldLength) return true;
  int result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, oldLength, length - oldLength);
  if (result != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) {
    // No reservation here: zeros written past the end take the blocks instead.
    std::vector<char> zeros(static_cast<size_t>(std::min<off_t>(length - oldLength, 1 << 16)));
    result = 0;
    for (off_t at = oldLength; at < length && result == 0; at += static_cast<off_t>(zeros.size())) {
      size_t count = static_cast<size_t>(std::min<off_t>(length - at, zeros.size()));
      result = pwrite(descriptor, zeros.data(), count, at) == static_cast<ssize_t>(count) ? 0 : -1;
    }
  }
  if (result == 0) return true;
  bool trimmed = ftruncate(descriptor, oldLength) == 0;  // zeros a failed one wrote go again
  (void)trimmed;
  return false;
}

bool writeAt(int descriptor, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t wrote =
        pwrite(descriptor, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += static_cast<size_t>(wrote);
  }
  return true;
}

// The new text over the file where it is (same file, owner and links), for a folder
// that takes no new file. The disk space it needs is taken before the first old byte
// changes, and should a write fail even so the old bytes are written back: where the
// rewrite cannot complete, the old content stays whole.
bool rewriteInPlace(const std::string& target, const std::string& oldBytes,
                    const std::string& newText) {
  int descriptor = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  const off_t oldLength = static_cast<off_t>(oldBytes.size());
  const off_t newLength = static_cast<off_t>(newText.size());
  bool written = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                 reserveSpace(descriptor, std::max(oldLength, info.st_size), newLength);
  if (written) {
    written = writeAt(descriptor, newText) && ftruncate(descriptor, newLength) == 0 &&
              fsync(descriptor) == 0;
    if (!written && writeAt(descriptor, oldBytes) && ftruncate(descriptor, oldLength) == 0) {
      fsync(descriptor);
    }
  }
  return ::close(descriptor) == 0 && written;
}
}  // namespace

LockedFile::LockedFile(const std::string& target) {
  for (int attempt = 0; attempt < kLockAttempts && file_ == nullptr; ++attempt) {
    FILE* opened = openNative(target, "rb");
    if (opened == nullptr) return;
    if (flock(fileno(opened), LOCK_EX) != 0) {
      // No locks where the file lives: written unordered, as before.
      file_ = opened;
      break;
    }
    struct stat held, named;
    if (fstat(fileno(opened), &held) == 0 && stat(target.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      file_ = opened;
      locked_ = true;
    } else {
      std::fclose(opened);  // replaced while this writer waited: lock the new file
    }
  }
}

LockedFile::~LockedFile() {
  if (file_ != nullptr) std::fclose(file_);  // releases the lock
}

bool replaceLockedFile(const LockedFile& lock, const std::string& target,
                       const std::string& oldBytes, const std::string& newText) {
  struct stat original;
  if (lock.file() == nullptr || fstat(fileno(lock.file()), &original) != 0) return false;
  if (lock.locked()) removeStaleTemporaries(target);
  Replacement replaced = replaceThroughTemporary(target, original, newText);
  if (replaced == Replacement::done) return true;
  return replaced == Replacement::notHere && rewriteInPlace(target, oldBytes, newText);
}
