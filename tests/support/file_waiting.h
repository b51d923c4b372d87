// Waiting for files written by processes the tests start: polls with a deadline
// (never a fixed sleep). The started commands write their output under a
// temporary name and move it into place, so a file that is there is complete.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace testsupport {

// True once path exists; false if it has not appeared within timeoutMs.
inline bool waitForFile(const std::string& path, int timeoutMs = 20000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!fileIsThere(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The contents of path once it exists; "<timed out>" if it never appears.
inline std::string waitForFileText(const std::string& path, int timeoutMs = 20000) {
  return waitForFile(path, timeoutMs) ? readFile(path) : "<timed out>";
}

}  // namespace testsupport
