/*
 * Gives tests scratch folders, file access, child processes and an OpenGL context. Code and built
 * programs run along the same path: flush, fork, enter the folder, arm an alarm, run, then a
 * shared wait step turns the wait status and any ERROR.txt into one result. Failures before the
 * work begins are reported through reserved exit codes, so a caller reads them from the exit
 * status. The OpenGL window is set up once and kept for the life of the process.
 */
#include "tests/support/test_support.h"

#include <GL/freeglut.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/zentrova-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload taking an error code reports failure without throwing, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool fileIsThere(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string physicalPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which is freed below; freeing null after a
  // failure does nothing.
  char* resolved = realpath(path.c_str(), nullptr);
  std::string result = resolved != nullptr ? resolved : "";
  std::free(resolved);
  return result;
}

namespace {

// Waits for the child pid and reads how it ended and the ERROR.txt it left in folder.
ChildEnd waitForChild(pid_t pid, const std::string& folder) {
  ChildEnd end;
  int status = 0;
  rusage usage{};
  // wait4 is used rather than waitpid because it also fills in the resource usage of this one
  // child.
  wait4(pid, &status, 0, &usage);
  end.peakBytes = usage.ru_maxrss * 1024L;  // reported in KiB
  end.exitedNormally = WIFEXITED(status);
  end.exitStatus = end.exitedNormally ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end.timedOut = end.signal == SIGALRM;
  std::string report = folder + "/ERROR.txt";
  // The file's presence is all that is checked, so an ERROR.txt left in the folder by an earlier
  // run would count as this child's.
  end.reportWritten = fileIsThere(report);
  if (end.reportWritten) end.report = readFile(report);
  return end;
}

}  // namespace

ChildEnd runInChild(const std::string& folder, const std::function<void()>& body,
                    unsigned seconds) {
  // Output still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    if (chdir(folder.c_str()) != 0) _exit(kChildNoFolder);
    try {
      body();
    } catch (...) {
      _exit(kChildThrew);  // never into the copy of the test program
    }
    // _exit skips the exit handlers and stream flushing inherited from the test program, so text
    // the body left in a stdio buffer is lost.
    _exit(kChildReturned);
  }
  return waitForChild(pid, folder);
}

ChildEnd runTool(const std::string& folder, const std::string& tool,
                 const std::vector<std::string>& arguments, unsigned deadlineSeconds,
                 const std::vector<std::string>& unset) {
  const std::string program = tool[0] == '/' ? tool : buildPath(tool);
  const std::string outFile = folder + "/.tool-stdout", errFile = folder + "/.tool-stderr";
  std::vector<std::string> words{tool};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer into words, which must not change from here until execv. The first argument
  // is the tool's name as the caller gave it, not the resolved path.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(kChildNoFolder);
    if (std::freopen(outFile.c_str(), "w", stdout) == nullptr) _exit(kChildNoStreams);
    if (std::freopen(errFile.c_str(), "w", stderr) == nullptr) _exit(kChildNoStreams);
    for (const std::string& name : unset) unsetenv(name.c_str());
    alarm(deadlineSeconds);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, since a successful call does not return.
    _exit(kChildNoExec);
  }
  ChildEnd end = waitForChild(pid, folder);
  end.output = readFile(outFile);
  end.errors = readFile(errFile);
  // The captures are removed once read, so the folder holds just what the tool left there.
  std::remove(outFile.c_str());
  std::remove(errFile.c_str());
  return end;
}

void ensureGlContext() {
  static bool ready = false;
  if (ready) return;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1024, 768);
  glutCreateWindow("tests");
  glViewport(0, 0, 1024, 768);
  ready = true;
}

namespace {
std::string fromEnvironment(const char* variable, const std::string& relative) {
  const char* base = std::getenv(variable);
  // Without the variable, paths are taken relative to the current directory.
  return std::string(base != nullptr ? base : ".") + "/" + relative;
}
}  // namespace

std::string sourcePath(const std::string& relative) {
  return fromEnvironment("ZENTROVA_SOURCE_DIR", relative);
}
std::string buildPath(const std::string& relative) {
  return fromEnvironment("ZENTROVA_BUILD_DIR", relative);
}

}  // namespace testsupport
