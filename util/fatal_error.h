// Fatal report.
//
// fatalError is the toolkit's only way to stop on an unrecoverable problem: it
// writes the message, byte for byte and without a line end, to "ERROR.txt" in
// the current directory and ends the process with status 0. The report is made as a
// new file under that name: a link planted there is replaced, never written
// through, and a file the process may not write stays as it is. Where the report cannot
// be written (a read-only folder, one that is not the user's), the message goes to
// standard error instead, followed by a line feed, so the reason is never lost.
//
// The fatal policy is the program's to choose: setFatalErrorHook hands every
// fatal message to a function of the program instead (print it, show a dialog,
// throw an exception and carry on, end with a status of its own).
//
// Failures: none of its own; fatalError never returns.
// Depends on: platform/file_replacement.h.
#pragma once

#include <string>

// Writes message to "ERROR.txt" (created or truncated), or to standard error when that
// fails, and exits with status 0. With a hook set, the hook gets the message first.
[[noreturn]] void fatalError(const std::string& message);

// A program's own fatal policy: called with the message (Windows-1252 bytes, no line
// end) by fatalError before anything is written. It may end the process itself or
// throw an exception, which leaves fatalError (the toolkit's state is then as the
// failing call left it); if it returns, fatalError writes the report and exits with
// status 0 as without a hook.
using FatalErrorHook = void (*)(const std::string& message);
// Sets the hook; null (the default) keeps the report in "ERROR.txt" and status 0.
// Call it first thing in main, or from a static initialiser to cover failures
// before main (the sound system starts during static initialisation).
void setFatalErrorHook(FatalErrorHook hook);
