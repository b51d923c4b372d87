#include "util/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/file_replacement.h"

namespace {
FatalErrorHook fatalErrorHook = nullptr;

// The message as the whole of "ERROR.txt"; false if any byte did not reach the file.
// The report is a new file renamed over the name, so a link planted there (to
// another file, or dangling) is replaced, never written through; a pipe or a folder
// at the name is left alone and nothing waits on it.
bool writeReport(const std::string& message) { return replaceFileWithBytes("ERROR.txt", message); }
}  // namespace

void setFatalErrorHook(FatalErrorHook hook) { fatalErrorHook = hook; }

void fatalError(const std::string& message) {
  if (fatalErrorHook != nullptr) fatalErrorHook(message);
  if (!writeReport(message)) {
    // Nowhere else would the reason show: the same bytes, on a line of their own.
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  std::exit(0);
}
