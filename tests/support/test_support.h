// Helpers shared by the tests: temporary folders, whole-file reads and writes,
// running code or a built program in a child process (one way for both, one
// result), and a real OpenGL context (GLUT window on the test display).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_status.h"

namespace testsupport {

// A fresh folder under /tmp, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
bool fileIsThere(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The absolute path with every symbolic link resolved (realpath); "" if it does not exist.
std::string physicalPath(const std::string& path);

// The TrueType font the text and tool tests draw with (fonts-dejavu-core).
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// How a child process ended, what it left in its ERROR.txt and, for a program
// run by runTool, what it printed.
struct ChildEnd {
  bool exitedNormally = false;
  int exitStatus = -1;    // when exitedNormally (see ChildStatus for the runners' own)
  int signal = 0;         // the signal that ended it otherwise
  bool timedOut = false;  // killed by the deadline (SIGALRM)
  bool reportWritten = false;
  std::string report;  // contents of ERROR.txt in the child's folder
  std::string output;  // standard output (runTool only)
  std::string errors;  // standard error (runTool only)
  long peakBytes = 0;  // the child's peak resident memory (wait4's ru_maxrss)
};

// How long a child may run before SIGALRM ends it, so a hang fails its test
// instead of blocking the run.
const unsigned kChildDeadlineSeconds = 300;

// Runs body in a forked child whose current directory is folder, killed by
// SIGALRM after seconds; if body returns, the child exits with kChildReturned;
// if it throws, with kChildThrew. Returns how it ended.
// A child forked from a process that holds a GLUT window shares its X
// connection, and exit's clean-ups then break it (status 1): test fatal ends
// from plain test programs, or make the child open its own window.
ChildEnd runInChild(const std::string& folder, const std::function<void()>& body,
                    unsigned seconds = kChildDeadlineSeconds);

// Runs the build's program `tool` (or the program at an absolute path) with the
// arguments as a user would: no shell, folder as its working folder, standard
// output and error captured, killed by SIGALRM after deadlineSeconds (an alarm
// set before exec, which survives it). Variables in unset are removed from its
// environment first.
ChildEnd runTool(const std::string& folder, const std::string& tool,
                 const std::vector<std::string>& arguments, unsigned deadlineSeconds = 60,
                 const std::vector<std::string>& unset = {});

// Makes a GL context current: a 1024 x 768 GLUT window created once per process
// (plain GLUT, not App::createWindow). Requires DISPLAY.
void ensureGlContext();

// Path of a file in the source tree (ZENTROVA_SOURCE_DIR) or the build tree.
std::string sourcePath(const std::string& relative);
std::string buildPath(const std::string& relative);

}  // namespace testsupport
