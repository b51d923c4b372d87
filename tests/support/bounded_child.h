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

struct BoundedEnd : ChildEnd {
  bool timedOut = false;  // killed by the deadline
};

// The id of the ordinary user "nobody", which owns nothing.
const uid_t kNobody = 65534;

// Runs body in a forked child whose current folder is folder, with an alarm after
// seconds; if asUser is not 0 and the test runs as root, the child first takes that
// user and group id. If body returns, the child exits with status 99; if it throws, with 96.
inline BoundedEnd runInChildWithin(const std::string& folder, unsigned seconds,
                                   const std::function<void()>& body, uid_t asUser = 0) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    if (asUser != 0 && getuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(asUser) != 0 || setuid(asUser) != 0) _exit(97);
    }
    if (chdir(folder.c_str()) != 0) _exit(98);
    try {
      body();
    } catch (...) {
      _exit(96);  // never into the copy of the test program
    }
    _exit(99);
  }
  BoundedEnd end;
  int status = 0;
  waitpid(pid, &status, 0);
  end.exitedNormally = WIFEXITED(status);
  end.exitStatus = end.exitedNormally ? WEXITSTATUS(status) : -1;
  end.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  std::string report = folder + "/ERROR.txt";
  end.reportWritten = fileIsThere(report);
  if (end.reportWritten) end.report = readFile(report);
  return end;
}

}  // namespace testsupport
