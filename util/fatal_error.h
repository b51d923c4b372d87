// Fatal report.
//
// fatalError is the toolkit's only way to stop on an unrecoverable problem: it
// writes the message, byte for byte and without a line end, to "ERROR.txt" in
// the current directory and ends the process with status 0. The report is made as a
// new file under that name: a link planted there is replaced, never written
// through, and a file the process may not write stays as it is. Where the report cannot
// be written (a read-only folder, one that is not the user's), the message goes to
// standard error instead, followed by a line feed, so the reason is never lost.
// Failures: none of its own; fatalError never returns. The seam that lets a
// program report fatal ends its own way is in util/fatal_error_testing.h.
#pragma once

#include <string>

// Writes message to "ERROR.txt" (created or truncated), or to standard error when that
// fails, and exits with status 0.
[[noreturn]] void fatalError(const std::string& message);
