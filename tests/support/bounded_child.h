// Child processes with a deadline, for tests that meet hostile files (named pipes,
// devices, huge or read-only files): a hang ends the child with SIGALRM and fails the
// test instead of blocking the run. The child may also drop to an ordinary user
// first, since root ignores file permissions.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/test_support.h"

namespace testsupport {

using BoundedEnd = ChildEnd;

// The id of the ordinary user "nobody", which owns nothing.
const uid_t kNobody = 65534;

// runInChild with the deadline first; if asUser is not 0 and the test runs as root,
// the child first takes that user and group id (after entering folder).
inline BoundedEnd runInChildWithin(const std::string& folder, unsigned seconds,
                                   const std::function<void()>& body, uid_t asUser = 0) {
  return runInChild(
      folder,
      [&] {
        if (asUser != 0 && getuid() == 0) {
          if (setgroups(0, nullptr) != 0 || setgid(asUser) != 0 || setuid(asUser) != 0) _exit(97);
        }
        body();
      },
      seconds);
}

}  // namespace testsupport
