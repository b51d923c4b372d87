// Fuzz target: the settings writer round trip on a real file. The file's bytes
// are written to the scratch file, setValue rewrites one key, and the file is
// read again through the path-based readers. Checks, for a key and a value the
// format can carry (no line-end bytes, no '=', no "//", no blanks at the ends):
// getValue gives back the value written when the key was in the file, and every
// other key keeps its value. Any other key or value is still written (setValue
// must neither crash nor fail), without the checks.
// Input: the key, a zero byte, the value, a zero byte, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz/util_fuzz_file.h"
#include "util/program_settings.h"
#include "util/settings_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::map<std::string, std::string> valuesIn(const std::string& path) {
  SettingsFile settings;
  settings.loadLines(path, true);
  return settings.values;
}

// The next piece of the input up to a zero byte (or its end).
std::string takePiece(const std::string& input, size_t& at) {
  const size_t end = std::min(input.find('\0', at), input.size());
  std::string piece = input.substr(at, end - at);
  at = end < input.size() ? end + 1 : end;
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  const std::string key = takePiece(input, at);
  const std::string value = takePiece(input, at);
  const std::string& path = fuzzfile::writeScratch(data + at, size - at);  // the rest is the file

  std::map<std::string, std::string> before = valuesIn(path);
  settingsTools.setValue(path, key, value);
  if (!settingFits(key, value)) return 0;
  std::map<std::string, std::string> after = valuesIn(path);
  const bool present = before.count(key) != 0;
  if (present) {
    check(settingsTools.getValue(path, key) == value);
  } else {
    check(after.count(key) == 0 || after[key] == value);  // left out, or added
  }
  before.erase(key);
  after.erase(key);
  check(before == after);
  return 0;
}
