// For fuzz targets whose code under test ends the program through fatalError on
// bad input (the readers that take a path): the fatal end is turned into an
// exception the target catches, so the fuzz loop goes on with the next input.
#pragma once

#include <string>

#include "util/fatal_error.h"

namespace fuzzfatal {

struct FatalEnd {
  std::string message;
};

inline void throwFatalEnd(const std::string& message) { throw FatalEnd{message}; }

// Runs body with fatal ends thrown; true when it ended through fatalError.
template <typename Body>
bool endsFatally(Body body) {
  setFatalErrorHook(throwFatalEnd);
  bool fatal = false;
  try {
    body();
  } catch (const FatalEnd&) {
    fatal = true;
  }
  setFatalErrorHook(nullptr);
  return fatal;
}

}  // namespace fuzzfatal
