// Helpers for tests that meet the toolkit with what a real machine holds: child
// processes bounded in time (a hang fails instead of blocking the run), an
// ordinary user for read-only cases (root ignores permissions), sparse files
// larger than the 32-bit sizes, folders that take no new file.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/large_files.h"
#include "tests/support/test_support.h"

namespace testsupport {

const unsigned kBoundedChildSeconds = 10;
const uid_t kNobody = 65534;
const gid_t kNoGroup = 65534;

// runInChild, with the child killed by SIGALRM if body has not ended in time (the
// end then shows as not exited normally).
inline ChildEnd runBounded(const std::string& folder, const std::function<void()>& body,
                           unsigned seconds = kBoundedChildSeconds) {
  return runInChild(folder, body, seconds);
}

inline bool runningAsRoot() { return geteuid() == 0; }

// What another user may plant at name, one call each: a symbolic link to victim, a hard link
// to it, and a symbolic link to nowhere (a file not there yet). Each gives 0 when made.
inline std::vector<std::function<int()>> linksPlantedAt(const std::string& name,
                                                        const std::string& victim,
                                                        const std::string& nowhere) {
  return {
      [=] { return symlink(victim.c_str(), name.c_str()); },
      [=] { return link(victim.c_str(), name.c_str()); },
      [=] { return symlink(nowhere.c_str(), name.c_str()); },
  };
}

// In a child: from root, become the user nobody (group nogroup, no others), so that
// permissions apply; an ordinary user stays who it is. Exits with kChildNoUser on failure.
inline void becomeOrdinaryUser() {
  if (!runningAsRoot()) return;
  if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)
    _exit(kChildNoUser);
}

// In a child: standard error goes to the file at path (created or truncated).
// Exits with kChildNoStreams on failure.
inline void sendStandardErrorTo(const std::string& path) {
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (descriptor < 0 || dup2(descriptor, 2) < 0) _exit(kChildNoStreams);
  close(descriptor);
}

// Sets or clears the immutable flag of a file or folder; false where the file
// system or the process's rights do not allow it.
inline bool setImmutable(const std::string& path, bool immutable) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  int flags = 0;
  bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(descriptor);
  return done;
}

// A folder in which no new file can be made, for as long as the object lives. Root
// ignores permissions, so for root the folder is made immutable (where the file
// system has the flag; immutable() tells); for an ordinary user it is made
// read-only. Files already in it stay writable as their own permissions say.
class LockedFolder {
 public:
  explicit LockedFolder(const std::string& folder) : folder_(folder) {
    if (runningAsRoot()) {
      immutable_ = setImmutable(folder_, true);
    } else {
      chmod(folder_.c_str(), 0555);
    }
  }
  ~LockedFolder() {
    if (immutable_) setImmutable(folder_, false);
    chmod(folder_.c_str(), 0700);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  // True if no new file can be made in the folder by this process.
  bool locked() const { return immutable_ || !runningAsRoot(); }

 private:
  std::string folder_;
  bool immutable_ = false;
};

const char kNoImmutableFlag[] =
    "running as root on a file system without the immutable flag: root writes into a "
    "read-only folder, so this case cannot be made here";

}  // namespace testsupport
