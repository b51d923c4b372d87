#include "util/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/native_path.h"
#include "util/fatal_error_testing.h"

namespace {
FatalErrorHook fatalErrorHook = nullptr;

// The message as the whole of "ERROR.txt"; false if any byte did not reach the file.
// Text mode, as written: on this platform it adds nothing to the bytes. The open never
// waits, should the name be a named pipe nobody reads.
bool writeReport(const std::string& message) {
  FILE* report = openPath("ERROR.txt", "w");
  if (report == nullptr) return false;
  bool written = std::fwrite(message.data(), 1, message.size(), report) == message.size();
  return std::fclose(report) == 0 && written;
}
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
