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

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/console_code_page.h"
#include "platform/win32_files.h"

namespace {

// --- command line and batch reading ------------------------------------------

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The program name at the start of the line; pos ends just behind it.
std::string programName(const std::string& line, size_t& pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  size_t start = pos;
  if (pos < line.size() && line[pos] == '"') {
    size_t close = line.find('"', pos + 1);
    size_t end = close == std::string::npos ? line.size() : close;
    pos = close == std::string::npos ? end : close + 1;
    return line.substr(start + 1, end - start - 1);
  }
  while (pos < line.size() && !isBlank(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// One argument from pos on (pos at its first character); pos ends behind it.
std::string nextArgument(const std::string& line, size_t& pos) {
  std::string argument;
  bool quoted = false;
  while (pos < line.size()) {
    char ch = line[pos];
    if (ch == '\\') {
      size_t run = 0;
      while (pos < line.size() && line[pos] == '\\') ++run, ++pos;
      bool beforeQuote = pos < line.size() && line[pos] == '"';
      argument.append(beforeQuote ? run / 2 : run, '\\');
      if (beforeQuote && run % 2 == 1) argument += '"', ++pos;  // an escaped quote
    } else if (ch == '"') {
      if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
        argument += '"';  // "" inside quotes
        pos += 2;
      } else {
        quoted = !quoted;
        ++pos;
      }
    } else if (isBlank(ch) && !quoted) {
      break;
    } else {
      argument += ch;
      ++pos;
    }
  }
  return argument;
}

// One batch line as the command interpreter reads it (no carriage return given).
std::string batchLineToShell(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  size_t afterAt = start;
  while (afterAt < line.size() && line[afterAt] == '@') ++afterAt;
  std::string shell = line.substr(0, start);
  for (size_t i = afterAt; i < line.size(); ++i) {
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;  // "%%" is '%'
    shell += consoleToLetter(line[i]);
  }
  return shell;
}

bool isBatchFile(const std::string& program) {
  if (program.size() < 4) return false;
  std::string extension = program.substr(program.size() - 4);
  for (char& ch : extension) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return extension == ".bat" || extension == ".cmd";
}

bool readWholeFile(const std::string& path, std::string& text) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  bool readable = !std::ferror(file);  // a folder opens, but does not read
  std::fclose(file);
  return readable;
}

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

// The launch for a command line; false when it names nothing that can be started.
bool prepareLaunch(const std::string& commandLine, Launch& launch) {
  std::vector<std::string> words = splitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return false;
  std::string program = nativePath(words[0]);
  if (isBatchFile(program)) {
    std::string batchText;
    if (!readWholeFile(program, batchText)) return false;
    launch.program = "/bin/sh";
    launch.arguments = {"sh", "-c", batchToShellScript(batchText)};
    launch.arguments.insert(launch.arguments.end(), words.begin(), words.end());
    return true;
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

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  size_t pos = 0;
  words.push_back(programName(commandLine, pos));
  for (;;) {
    while (pos < commandLine.size() && isBlank(commandLine[pos])) ++pos;
    if (pos >= commandLine.size()) break;
    words.push_back(nextArgument(commandLine, pos));
  }
  return words;
}

std::string batchToShellScript(const std::string& batchText) {
  std::string script;
  size_t start = 0;
  while (start < batchText.size()) {
    size_t end = batchText.find('\n', start);
    if (end == std::string::npos) end = batchText.size();
    std::string line = batchText.substr(start, end - start);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    script += batchLineToShell(line) + "\n";
    start = end + 1;
  }
  return script;
}

int CreateProcessA(const char* applicationName, char* commandLine, void* /*processAttributes*/,
                   void* /*threadAttributes*/, int inheritHandles, uint32_t /*creationFlags*/,
                   void* environment, const char* currentDirectory, STARTUPINFOA* /*startupInfo*/,
                   PROCESS_INFORMATION* processInformation) {
  if (applicationName != nullptr || environment != nullptr || commandLine == nullptr) return 0;
  Launch launch;
  if (!prepareLaunch(commandLine, launch)) return 0;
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
