// Seam of the fatal report for tests and tools, kept apart from the report itself.
//
// When a hook is set, fatalError calls it with the message instead of writing
// the report: a tool prints the message on standard error and ends with its own
// status, a test loop can throw and carry on. If the hook returns, fatalError
// ends the process as usual.
// Failures: none.
#pragma once

#include <string>

using FatalErrorHook = void (*)(const std::string& message);
// Sets the hook (null removes it).
void setFatalErrorHook(FatalErrorHook hook);
