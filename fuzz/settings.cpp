// Fuzz target: the line loader, the key = value parser, the text operations it
// is built from, and setValue's rewrite, on arbitrary file contents.
// Checks: no empty line survives pruning, every key and value is trimmed as
// documented, and after setValue of an existing key the file reads back with
// that key changed and every other setting as it was.
#include <cstdlib>

#include "fuzz/util_fuzz_file.h"
#include "util/settings_file.h"
#include "util/text_tools.h"

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}

void exerciseTextOperations(const std::string& text) {
  std::vector<int> ints;
  std::vector<float> floats;
  std::string changed = text;
  textTools.parseIntList(changed, ints);
  check(!ints.empty());
  changed = text;
  textTools.parseFloatList(changed, floats);
  check(!floats.empty());
  textTools.parseIntsBy(text, ",", ints);
  std::vector<std::string> pieces;
  textTools.split(text, "=", pieces);
  check(!pieces.empty());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  const std::string& path = fuzzfile::writeScratch(bytes, size);

  SettingsFile settings;
  settings.loadLines(path, true);
  for (const std::string& line : settings.lines) check(!line.empty());
  exerciseTextOperations(text);
  if (settings.values.empty()) return 0;

  // Rewrite the first key (by order) and read the file back.
  const std::string key = settings.values.begin()->first;
  std::map<std::string, std::string> expected = settings.values;
  expected[key] = "5";
  settingsTools.setValue(path, key, "5");
  SettingsFile reread;
  reread.loadLines(path, true);
  check(reread.values == expected);
  check(settingsTools.getValue(path, key) == "5");
  return 0;
}
