// CreateProcessA over fork and exec; see platform/win32_process.h.
//
// The new process is started through a short-lived middle child so that it is
// adopted by the system at once and never lingers as a zombie of the caller. A
// close-on-exec pipe carries back the started process's id (from the middle
// child) or the errno of a failed chdir or exec (from the new process itself);
// the caller reads it to its end, which comes when exec succeeds.
#include "platform/win32_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/batch_translation.h"
#include "platform/native_path.h"

namespace {

// --- starting ------------------------------------------------------------------

// What to exec: the program's path (searched on PATH when searchPath) and argv.
struct Launch {
  std::string program;
  bool searchPath = false;
  std::vector<std::string> arguments;
};

std::string callerFolder() {
  char here[PATH_MAX];
  return getcwd(here, sizeof here) != nullptr ? here : ".";
}

// The launch of a batch text's shell script, with the given arguments (the words of
// the command line that named it); false for a text that holds a zero byte, which no
// command line can carry whole (refused rather than run in part).
bool prepareBatchLaunch(const std::string& script, const std::vector<std::string>& words,
                        Launch& launch) {
  if (script.find('\0') != std::string::npos) return false;
  launch.program = "/bin/sh";
  launch.arguments = {"sh", "-c", script};
  launch.arguments.insert(launch.arguments.end(), words.begin(), words.end());
  return true;
}

// The launch for a command line; false when it names nothing that can be started.
bool prepareLaunch(const std::string& commandLine, Launch& launch) {
  std::vector<std::string> words = splitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return false;
  std::string program = nativePath(words[0]);
  if (isBatchFileName(program)) {
    // The batch file read whole (a pipe or a device never opened, a read error no
    // text), its translation started.
    std::string batchText;
    if (readWholeFileNative(program, batchText) != WholeRead::whole) return false;
    return prepareBatchLaunch(batchToShellScript(batchText), words, launch);
  }
  launch.arguments = words;
  launch.searchPath = program.find('/') == std::string::npos;
  launch.program =
      (launch.searchPath || program[0] == '/') ? program : callerFolder() + "/" + program;
  return true;
}

// Messages on the start pipe: fixed size, so each write arrives whole.
enum MessageKind : int32_t { kStarted = 1, kFailed = 2 };
struct StartMessage {
  int32_t kind;
  int32_t value;  // the process id, or an errno
};

void sendMessage(int pipe, MessageKind kind, int value) {
  StartMessage message = {kind, value};
  ssize_t written = write(pipe, &message, sizeof message);
  (void)written;  // the caller takes a missing message as a failure
}

// Every descriptor from 3 on is closed at exec (the start pipe already is).
void dropInheritedHandles() {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  rlimit limit = {};
  int highest = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                    ? static_cast<int>(limit.rlim_cur)
                    : 65536;
  for (int fd = 3; fd < highest; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// In the new process: enter the folder and exec; reports and ends on failure.
[[noreturn]] void becomeProgram(const Launch& launch, char* const* argv, const char* folder,
                                bool inheritHandles, int pipe) {
  if (folder != nullptr && chdir(folder) != 0) {
    sendMessage(pipe, kFailed, errno);
    _exit(127);
  }
  if (!inheritHandles) dropInheritedHandles();
  if (launch.searchPath) {
    execvp(launch.program.c_str(), argv);
  } else {
    execv(launch.program.c_str(), argv);
  }
  sendMessage(pipe, kFailed, errno);
  _exit(127);
}

// Reads the start pipe to its end; true with the process id when the start worked.
bool readStartReport(int pipe, pid_t& started) {
  bool sawStart = false, sawFailure = false;
  StartMessage message;
  for (;;) {
    ssize_t got = read(pipe, &message, sizeof message);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof message)) break;
    if (message.kind == kStarted) sawStart = true, started = message.value;
    if (message.kind == kFailed) sawFailure = true;
  }
  return sawStart && !sawFailure;
}

bool startDetached(const Launch& launch, const char* folder, bool inheritHandles, pid_t& started) {
  std::vector<char*> argv;
  for (const std::string& argument : launch.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  pid_t middle = fork();
  if (middle == 0) {
    close(pipeEnds[0]);
    pid_t child = fork();
    if (child == 0) becomeProgram(launch, argv.data(), folder, inheritHandles, pipeEnds[1]);
    sendMessage(pipeEnds[1], child > 0 ? kStarted : kFailed, child > 0 ? child : errno);
    _exit(0);
  }
  close(pipeEnds[1]);
  bool ok = middle > 0 && readStartReport(pipeEnds[0], started);
  close(pipeEnds[0]);
  while (middle > 0 && waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  return ok;
}

}  // namespace

namespace {
// Starts the launch in currentDirectory (null: the caller's) and fills the record.
int startLaunch(const Launch& launch, const char* currentDirectory, int inheritHandles,
                PROCESS_INFORMATION* processInformation) {
  std::string folder = currentDirectory != nullptr ? nativePath(currentDirectory) : "";
  pid_t started = 0;
  if (!startDetached(launch, currentDirectory != nullptr ? folder.c_str() : nullptr,
                     inheritHandles != 0, started)) {
    return 0;
  }
  if (processInformation != nullptr) {
    *processInformation = {nullptr, nullptr, static_cast<uint32_t>(started),
                           static_cast<uint32_t>(started)};
  }
  return 1;
}
}  // namespace

int CreateProcessA(const char* applicationName, char* commandLine, void* /*processAttributes*/,
                   void* /*threadAttributes*/, int inheritHandles, uint32_t /*creationFlags*/,
                   void* environment, const char* currentDirectory, STARTUPINFOA* /*startupInfo*/,
                   PROCESS_INFORMATION* processInformation) {
  if (applicationName != nullptr || environment != nullptr || commandLine == nullptr) return 0;
  Launch launch;
  if (!prepareLaunch(commandLine, launch)) return 0;
  return startLaunch(launch, currentDirectory, inheritHandles, processInformation);
}

int startShellScript(const std::string& script, const std::vector<std::string>& arguments,
                     const char* currentDirectory, PROCESS_INFORMATION* processInformation) {
  Launch launch;
  if (!prepareBatchLaunch(script, arguments, launch)) return 0;
  return startLaunch(launch, currentDirectory, 0, processInformation);
}

int startBatchText(const std::string& batchName, const std::string& batchText,
                   const char* currentDirectory, PROCESS_INFORMATION* processInformation) {
  return startShellScript(batchToShellScript(batchText, BatchLetters::toolkit), {batchName},
                          currentDirectory, processInformation);
}
