// Process start in the shape the command runner expects of the desktop platform:
// CreateProcessA, implemented with fork and exec.
//
// The command line is split into the program and its arguments by the desktop
// platform's rules (see splitCommandLine). The program is then found like this:
//  - a ".bat" or ".cmd" file is a batch file: it is read at once (a path without
//    a folder is taken from the caller's current folder; only a regular file is
//    opened, and a read error is no text), translated by batchToShellScript (see
//    platform/batch_translation.h) and its script run by /bin/sh with the words
//    of the command line as its arguments; the script has to fit in one argument
//    of the system (128 KiB), and a text that holds a zero byte is refused (the
//    call fails) rather than run in part;
//  - another program with a folder in its path is taken relative to the caller's
//    current folder; one without is searched for on PATH.
// The new process runs in the given current folder (a chdir in the child, never a
// shell string), with the caller's environment; without handle inheritance it gets
// only the standard input, output and error of the caller. It is started detached
// (no zombie is left behind), so there are no process or thread handles: both stay
// null and only the process id is filled in. An application name or an environment
// block is not supported on this platform. Start-up options are ignored.
//
// Failures: the call fails (returns 0) when the folder cannot be entered, the
// program cannot be started (exec failures are seen through a close-on-exec pipe)
// or an application name or environment block is given; nothing here is fatal.
// Depends on: POSIX (fork, exec, chdir), platform/batch_translation.h and
// platform/native_path.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/batch_translation.h"  // splitCommandLine and batchToShellScript
#include "platform/win32_handle.h"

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

// Starts /bin/sh running script (a batch text's translation, see
// batch_translation.h) with arguments as its $0, $1..., in currentDirectory (null:
// the caller's), without handle inheritance, as CreateProcessA starts a batch file.
// The script is what runs: nothing is read from a file. Fails (returns 0) for a
// script that holds a zero byte, and as CreateProcessA; nonzero on success.
int startShellScript(const std::string& script, const std::vector<std::string>& arguments,
                     const char* currentDirectory, PROCESS_INFORMATION* processInformation);

// Starts the lines of batchText, the text of a batch file before its console
// conversion: startShellScript of batchToShellScript(batchText, BatchLetters::toolkit)
// with batchName as $0.
int startBatchText(const std::string& batchName, const std::string& batchText,
                   const char* currentDirectory, PROCESS_INFORMATION* processInformation);
