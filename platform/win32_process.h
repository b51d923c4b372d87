// Process start in the shape the command runner expects of the desktop platform:
// CreateProcessA, implemented with fork and exec.
//
// The command line is split into the program and its arguments by the desktop
// platform's rules (see splitCommandLine). The program is then found like this:
//  - a ".bat" or ".cmd" file is a batch file: it is read at once (a path without
//    a folder is taken from the caller's current folder) and its lines are run by
//    /bin/sh, each line read as the desktop's command interpreter reads it: the
//    carriage returns taken off, a leading '@' (which only turns off echoing)
//    dropped, "%%" read as '%', and the console letters of the toolkit's console
//    conversion read back as the toolkit's own single-byte letters. Only what the
//    batch language means acts: outside double quotes the separators & (one
//    command after the other), &&, || and |, the redirections <, >, >> (with a
//    handle digit standing alone before them, and >&digit), and parentheses
//    around commands; the rest of each command is split into the program and its
//    arguments as below and each reaches the shell as literal text, so '$', '`',
//    ';', '\', single quotes and the like never act. '*' and '?' outside double
//    quotes in an argument stay wildcards that the shell expands to file names.
//    '^' outside double quotes makes the next byte text ("^&" prints a '&'). The
//    program's path and every redirection's file go through the path conversion
//    ('\\' between folders), and a redirection to "nul" (any case) discards. echo
//    prints its words as they are, one space between and a line end after them:
//    no option and no escape of the shell's echo acts ("echo off" and "echo on"
//    print nothing). A line that ends with a separator or a redirection still
//    wanting its command or file is a syntax error that stops the script there.
//    Commands are not echoed; batch variables are not expanded; the batch text has
//    to fit in one argument of the system (128 KiB), and a text that holds a zero
//    byte is refused (the call fails) rather than run in part;
//  - another program with a folder in its path is taken relative to the caller's
//    current folder; one without is searched for on PATH.
// The new process runs in the given current folder (a chdir in the child, never a
// shell string), with the caller's environment; without handle inheritance it gets
// only the standard input, output and error of the caller. It is started detached
// (no zombie is left behind), so there are no process or thread handles: both stay
// null and only the process id is filled in. The call fails (returns 0) when the
// folder cannot be entered or the program cannot be started; exec failures are seen
// through a close-on-exec pipe. An application name or an environment block is not
// supported on this platform: the call then fails. Start-up options are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using HANDLE = void*;

// Start-up options: only the size field is meaningful; 68 bytes as on the desktop.
struct STARTUPINFOA {
  uint32_t cb;
  uint32_t reserved[16];
};
static_assert(sizeof(STARTUPINFOA) == 68, "start-up record of the desktop platform's size");

struct PROCESS_INFORMATION {
  HANDLE hProcess;  // always null here
  HANDLE hThread;   // always null here
  uint32_t dwProcessId;
  uint32_t dwThreadId;  // the process id again: one thread per process
};

// Starts commandLine (applicationName and environment must be null) in currentDirectory
// (null: the caller's); nonzero on success, with processInformation filled in.
int CreateProcessA(const char* applicationName, char* commandLine, void* processAttributes,
                   void* threadAttributes, int inheritHandles, uint32_t creationFlags,
                   void* environment, const char* currentDirectory, STARTUPINFOA* startupInfo,
                   PROCESS_INFORMATION* processInformation);

// The program and its arguments by the desktop platform's rules. The program: leading
// blanks skipped, then up to the next blank, or between double quotes when it starts
// with one (no escapes). The arguments: separated by spaces and tabs; double quotes
// group blanks into an argument and are dropped; "" inside quotes is one literal
// quote; backslashes are literal unless they precede a double quote, where each pair
// gives one backslash and an odd one makes the quote literal.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// A batch file's text as /bin/sh is given it: the reading described above.
std::string batchToShellScript(const std::string& batchText);

// Starts the lines of batchText, the text of a batch file before its console
// conversion, as CreateProcessA starts a batch file named batchName, in
// currentDirectory, without handle inheritance. The text in memory is what runs:
// nothing is read back from a file. Nonzero on success, as CreateProcessA.
int startBatchText(const std::string& batchName, const std::string& batchText,
                   const char* currentDirectory, PROCESS_INFORMATION* processInformation);
