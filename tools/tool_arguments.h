// Reading the tools' command-line numbers: a whole decimal number within the
// range the tool accepts, nothing before or after it.
#pragma once

#include <cstdlib>

namespace toolarguments {

// A whole decimal number in [low, high] stored in value; false otherwise.
inline bool parseNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace toolarguments
