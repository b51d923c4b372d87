#include "util/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace {
FatalErrorHook fatalErrorHook = nullptr;
}

void setFatalErrorHook(FatalErrorHook hook) { fatalErrorHook = hook; }

void fatalError(const std::string& message) {
  if (fatalErrorHook != nullptr) fatalErrorHook(message);
  // Text mode, as written: on this platform it adds nothing to the bytes.
  if (FILE* report = std::fopen("ERROR.txt", "w")) {
    std::fwrite(message.data(), 1, message.size(), report);
    std::fclose(report);
  }
  std::exit(0);
}

void fillBytes(unsigned char* buffer, int count, unsigned char value) {
  for (int i = 0; i < count; ++i) buffer[i] = value;
}
