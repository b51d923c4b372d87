// Fuzz target for the text the platform layer takes apart before starting a
// process or searching a folder: command-line splitting, batch reading and
// wildcard matching. Checks a few properties that hold for every input:
//  - splitting gives at least the program and never more bytes than it was given;
//  - a batch text gives a script no longer than itself plus a line end per line;
//  - "*" and "*.*" match every name, and a name matches itself as a pattern
//    when it holds no wildcard.
// Input: the pattern, a zero byte, then the name (the whole input is also the
// command line and the batch text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32_files.h"
#include "platform/win32_process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> words = splitCommandLine(input);
  size_t wordBytes = 0;
  for (const std::string& word : words) wordBytes += word.size();
  if (words.empty() || wordBytes > input.size()) std::abort();

  std::string script = batchToShellScript(input);
  size_t lines = 1;
  for (char ch : input) lines += ch == '\n';
  if (script.size() > input.size() + lines) std::abort();

  size_t split = input.find('\0');
  std::string pattern = input.substr(0, split);
  std::string name = split == std::string::npos ? "" : input.substr(split + 1);
  bool matched = wildcardMatches(pattern, name);
  (void)matched;
  if (!wildcardMatches("*", name) || !wildcardMatches("*.*", name)) std::abort();
  if (name.find_first_of("*?") == std::string::npos && !wildcardMatches(name, name)) std::abort();
  return 0;
}
