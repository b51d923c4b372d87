#include "tools/tool_failure.h"

#include <errno.h>  // program_invocation_short_name

#include <cstdio>
#include <cstdlib>

#include "util/fatal_error.h"

void failTool(const std::string& message) {
  std::fprintf(stderr, "%s: ", program_invocation_short_name);
  std::fwrite(message.data(), 1, message.size(), stderr);  // bytes as given (Windows-1252)
  std::fputc('\n', stderr);
  std::exit(1);
}

namespace {

// 101 is the earliest priority left to programs: this runs before every
// ordinary static initialiser, the sound system's start among them.
__attribute__((constructor(101))) void reportFatalEndsOnStderr() { setFatalErrorHook(failTool); }

}  // namespace
