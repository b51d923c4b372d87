// Running a built tool as a user would, in a child process: no shell, its own
// working folder, standard output and error captured in files there, and a
// deadline (an alarm set before exec, which survives it) so a hang ends the
// child by SIGALRM instead of blocking the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tooltest {

struct ToolEnd {
  bool exited = false;
  int status = -1;     // exit status when exited
  int signal = 0;      // the signal that ended it otherwise (SIGALRM: deadline)
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the build's program `tool` (or the program at an absolute path) with the
// arguments in folder. Variables in unset are removed from its environment first.
inline ToolEnd runTool(const std::string& folder, const std::string& tool,
                       const std::vector<std::string>& arguments, unsigned deadlineSeconds = 60,
                       const std::vector<std::string>& unset = {}) {
  const std::string program = tool[0] == '/' ? tool : testsupport::buildPath(tool);
  const std::string outFile = folder + "/.tool-stdout", errFile = folder + "/.tool-stderr";
  std::vector<std::string> words{tool};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(98);
    if (std::freopen(outFile.c_str(), "w", stdout) == nullptr) _exit(97);
    if (std::freopen(errFile.c_str(), "w", stderr) == nullptr) _exit(97);
    for (const std::string& name : unset) unsetenv(name.c_str());
    alarm(deadlineSeconds);
    execv(program.c_str(), argv.data());
    _exit(96);
  }
  ToolEnd end;
  int status = 0;
  waitpid(pid, &status, 0);
  end.exited = WIFEXITED(status);
  if (end.exited) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  end.output = testsupport::readFile(outFile);
  end.errors = testsupport::readFile(errFile);
  std::remove(outFile.c_str());
  std::remove(errFile.c_str());
  return end;
}

using testsupport::kDejaVuSans;

// A fatal end as the tools print it: exited with status, errors on standard error,
// nothing on standard output and no ERROR.txt left in dir.
inline void expectPrintedFailure(const ToolEnd& end, const std::string& errors, int status,
                                 const testsupport::TempDir& dir) {
  EXPECT_TRUE(end.exited) << "signal " << end.signal;
  EXPECT_EQ(end.status, status);
  EXPECT_EQ(end.errors, errors);
  EXPECT_EQ(end.output, "");
  EXPECT_FALSE(testsupport::fileIsThere(dir.file("ERROR.txt")));
}

}  // namespace tooltest
