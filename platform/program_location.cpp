/*
 * Reads the link into a buffer that doubles until the path fits.
 */
#include "platform/program_location.h"

#include <unistd.h>

#include <vector>

std::string programFilePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "";
    // readlink truncates silently, so a length of exactly 256 counts as cut.
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);  // cut short: try again with room to spare
  }
}
