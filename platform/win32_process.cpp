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

// --- command line splitting ----------------------------------------------------

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

// One word of a command line: its bytes, and for each whether double quotes held it.
struct Word {
  std::string text;
  std::vector<bool> quoted;
  void add(char ch, bool inQuotes) {
    text += ch;
    quoted.push_back(inQuotes);
  }
};

// The program name at the start of the line; pos ends just behind it.
Word programName(const std::string& line, size_t& pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  Word program;
  if (pos < line.size() && line[pos] == '"') {
    size_t close = line.find('"', pos + 1);
    size_t end = close == std::string::npos ? line.size() : close;
    for (size_t i = pos + 1; i < end; ++i) program.add(line[i], true);
    pos = close == std::string::npos ? end : close + 1;
    return program;
  }
  for (; pos < line.size() && !isBlank(line[pos]); ++pos) program.add(line[pos], false);
  return program;
}

// One argument from pos on (pos at its first character); pos ends behind it.
Word nextArgument(const std::string& line, size_t& pos) {
  Word argument;
  bool quoted = false;
  while (pos < line.size()) {
    char ch = line[pos];
    if (ch == '\\') {
      size_t run = 0;
      while (pos < line.size() && line[pos] == '\\') ++run, ++pos;
      bool beforeQuote = pos < line.size() && line[pos] == '"';
      for (size_t i = 0; i < (beforeQuote ? run / 2 : run); ++i) argument.add('\\', quoted);
      if (beforeQuote && run % 2 == 1) argument.add('"', quoted), ++pos;  // an escaped quote
    } else if (ch == '"') {
      if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
        argument.add('"', true);  // "" inside quotes
        pos += 2;
      } else {
        quoted = !quoted;
        ++pos;
      }
    } else if (isBlank(ch) && !quoted) {
      break;
    } else {
      argument.add(ch, quoted);
      ++pos;
    }
  }
  return argument;
}

// The program and its arguments, with what quotes held.
std::vector<Word> splitWords(const std::string& commandLine) {
  std::vector<Word> words;
  size_t pos = 0;
  words.push_back(programName(commandLine, pos));
  for (;;) {
    while (pos < commandLine.size() && isBlank(commandLine[pos])) ++pos;
    if (pos >= commandLine.size()) break;
    words.push_back(nextArgument(commandLine, pos));
  }
  return words;
}

// --- batch lines as shell commands ---------------------------------------------
//
// The batch line is cut where the batch language acts (outside double quotes:
// command separators, redirections, parentheses); every other byte is handed to
// /bin/sh inside single quotes, where nothing acts. The one exception is '*' and
// '?' outside double quotes in an argument: they stay wildcards for the shell to
// expand, standing in for the desktop programs that expand them themselves.

// Bytes in single quotes for /bin/sh; a quote itself as '\''.
std::string singleQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// An argument for /bin/sh: all literal but unquoted wildcards.
std::string shellArgument(const Word& word) {
  std::string shell, literal;
  for (size_t i = 0; i < word.text.size(); ++i) {
    char ch = word.text[i];
    if ((ch == '*' || ch == '?') && !word.quoted[i]) {
      if (!literal.empty()) shell += singleQuoted(literal);
      literal.clear();
      shell += ch;
    } else {
      literal += ch;
    }
  }
  if (!literal.empty() || shell.empty()) shell += singleQuoted(literal);
  return shell;
}

std::string lowerCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return text;
}

bool isOperatorChar(char ch) { return ch == '&' || ch == '|' || ch == '<' || ch == '>'; }

// Reads one batch line into shell text; groupDepth carries open parentheses from
// line to line, as a parenthesised block of the batch language may span lines.
class BatchLineReader {
 public:
  BatchLineReader(const std::string& line, int& groupDepth) : line_(line), depth_(groupDepth) {}

  std::string shell() {
    while (pos_ < line_.size()) {
      char ch = line_[pos_];
      if (ch == '"') {
        inQuotes_ = !inQuotes_;
        command_ += ch, ++pos_;
      } else if (inQuotes_) {
        command_ += ch, ++pos_;
      } else if (ch == '^') {
        escaped();
      } else if (ch == '&' || ch == '|') {
        separator(ch);
      } else if (ch == '<' || ch == '>') {
        redirection(ch);
      } else if (ch == '(' && commandIsEmpty()) {
        out_ += "( ", ++depth_, ++pos_;
      } else if (ch == ')' && depth_ > 0) {
        endCommand();
        out_ += ") ", --depth_, ++pos_;
      } else {
        command_ += ch, ++pos_;
      }
    }
    endCommand();
    // A line that ends wanting more (a separator or a redirection without its
    // command or file) is a syntax error, never joined to the next line.
    if (wantsCommand_ || missingFile_) out_ += ";";
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    return out_;
  }

 private:
  bool commandIsEmpty() const {
    return redirections_.empty() && command_.find_first_not_of(" \t") == std::string::npos;
  }

  // '^' outside quotes: the next byte is text, whatever it is ("^&" is a '&', "^^" a
  // '^'); a '^' that ends the line is dropped.
  void escaped() {
    if (pos_ + 1 < line_.size()) command_ += line_[pos_ + 1];
    pos_ += 2;
  }

  // & (one command after the other), &&, ||, |.
  void separator(char ch) {
    bool doubled = pos_ + 1 < line_.size() && line_[pos_ + 1] == ch;
    endCommand();
    out_ += ch == '&' && !doubled ? "; " : std::string(doubled ? 2 : 1, ch) + " ";
    pos_ += doubled ? 2 : 1;
    wantsCommand_ = ch == '|' || doubled;
  }

  // [digit]< [digit]> [digit]>> followed by a file or by &digit.
  void redirection(char ch) {
    std::string op;
    size_t digit = command_.size();
    if (digit > 0 && command_[digit - 1] >= '0' && command_[digit - 1] <= '9' &&
        (digit == 1 || isBlank(command_[digit - 2]))) {
      op += command_[digit - 1];  // a handle number standing alone before the sign
      command_.erase(digit - 1);
    }
    op += ch, ++pos_;
    if (ch == '>' && pos_ < line_.size() && line_[pos_] == '>') op += '>', ++pos_;
    if (pos_ + 1 < line_.size() && line_[pos_] == '&' && line_[pos_ + 1] >= '0' &&
        line_[pos_ + 1] <= '9') {
      redirections_.push_back(op + "&" + line_[pos_ + 1]);
      pos_ += 2;
      return;
    }
    while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
    std::string file;  // up to a blank or an operator outside quotes; quotes dropped
    bool quoted = false;
    for (; pos_ < line_.size(); ++pos_) {
      char c = line_[pos_];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && c == '^') {
        if (pos_ + 1 < line_.size()) file += line_[++pos_];
      } else if (!quoted && (isBlank(c) || isOperatorChar(c))) {
        break;
      } else {
        file += c;
      }
    }
    if (file.empty()) {
      redirections_.push_back(op);
      missingFile_ = true;
      return;
    }
    redirections_.push_back(op + singleQuoted(redirectionTarget(file)));
  }

  // A redirection's file as a path of the system: "nul" (any case) discards, every
  // other name goes through the path conversion.
  static std::string redirectionTarget(const std::string& file) {
    return lowerCase(file) == "nul" ? "/dev/null" : nativePath(file);
  }

  // The command gathered so far: program and arguments quoted, redirections behind.
  // The program's path goes through the path conversion; echo prints its words as
  // they are (see echoCommand).
  void endCommand() {
    std::vector<std::string> parts;
    if (command_.find_first_not_of(" \t") != std::string::npos) {
      std::vector<Word> words = splitWords(command_);
      std::vector<std::string> arguments;
      for (size_t i = 1; i < words.size(); ++i) arguments.push_back(shellArgument(words[i]));
      if (lowerCase(words[0].text) == "echo") {
        parts.push_back(echoCommand(words, arguments));
      } else {
        parts.push_back(singleQuoted(nativePath(words[0].text)));
        parts.insert(parts.end(), arguments.begin(), arguments.end());
      }
    }
    parts.insert(parts.end(), redirections_.begin(), redirections_.end());
    for (const std::string& part : parts) out_ += part + " ";
    if (!parts.empty()) wantsCommand_ = false;
    command_.clear();
    redirections_.clear();
  }

  // echo as the batch language's: its words printed literally, one space between,
  // with a line end ('\', "-n" and the like are text, never options or escapes);
  // "echo off" and "echo on" only switch the echoing of commands, which is never
  // done here, so they print nothing.
  static std::string echoCommand(const std::vector<Word>& words,
                                 const std::vector<std::string>& arguments) {
    if (words.size() == 2) {
      std::string word = lowerCase(words[1].text);
      if (word == "off" || word == "on") return ":";
    }
    std::string shell = "( set --";
    for (const std::string& argument : arguments) shell += " " + argument;
    return shell + "; IFS=' '; printf '%s\\n' \"$*\" )";
  }

  const std::string& line_;
  int& depth_;
  size_t pos_ = 0;
  bool inQuotes_ = false;
  bool wantsCommand_ = false;              // after &&, || or |
  bool missingFile_ = false;               // a redirection without its file
  std::string command_;                    // raw text of the current command, quotes kept
  std::vector<std::string> redirections_;  // shell text of its redirections
  std::string out_;
};

// One batch line as the command interpreter reads it (no carriage return given):
// a leading '@' (which only turns off echoing) dropped; from a console-code-page
// file also "%%" read as '%' and the console letters as the toolkit's own.
std::string readBatchLine(const std::string& line, bool fromConsoleFile) {
  size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  size_t afterAt = start;
  while (afterAt < line.size() && line[afterAt] == '@') ++afterAt;
  std::string text = line.substr(0, start);
  for (size_t i = afterAt; i < line.size(); ++i) {
    if (!fromConsoleFile) {
      text += line[i];
      continue;
    }
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;  // "%%" is '%'
    text += consoleToLetter(line[i]);
  }
  return text;
}

// A batch text as a script for /bin/sh, line by line.
std::string shellScript(const std::string& batchText, bool fromConsoleFile) {
  std::string script;
  int groupDepth = 0;
  size_t start = 0;
  while (start < batchText.size()) {
    size_t end = batchText.find('\n', start);
    if (end == std::string::npos) end = batchText.size();
    std::string line = batchText.substr(start, end - start);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    script += BatchLineReader(readBatchLine(line, fromConsoleFile), groupDepth).shell() + "\n";
    start = end + 1;
  }
  return script;
}

bool isBatchFile(const std::string& program) {
  if (program.size() < 4) return false;
  std::string extension = lowerCase(program.substr(program.size() - 4));
  return extension == ".bat" || extension == ".cmd";
}

// The batch file's bytes; false for anything but a readable regular file (a named
// pipe would keep a plain open waiting).
bool readWholeFile(const std::string& path, std::string& text) {
  FILE* file = openNative(path, "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  bool readable = !std::ferror(file);  // a read error is not a batch text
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

// The launch of a batch text's shell script, with the words of the command line that
// named it as its arguments; false for a text that holds a zero byte, which no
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
  if (isBatchFile(program)) {
    std::string batchText;
    if (!readWholeFile(program, batchText)) return false;
    return prepareBatchLaunch(shellScript(batchText, true), words, launch);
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
  for (const Word& word : splitWords(commandLine)) words.push_back(word.text);
  return words;
}

std::string batchToShellScript(const std::string& batchText) {
  return shellScript(batchText, true);
}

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

int startBatchText(const std::string& batchName, const std::string& batchText,
                   const char* currentDirectory, PROCESS_INFORMATION* processInformation) {
  Launch launch;
  if (!prepareBatchLaunch(shellScript(batchText, false), {batchName}, launch)) return 0;
  return startLaunch(launch, currentDirectory, 0, processInformation);
}
