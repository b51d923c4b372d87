// Fuzz target: the line splitter, the key = value parser, the text operations it
// is built from, and setValue's rewrite of the lines, on arbitrary file contents
// held in memory.
// Checks: no empty line survives pruning, and after the rewrite of an existing key
// the lines, written as the file would be (CR LF after each), read back with that
// key changed and every other setting as it was.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

// The file setValue writes for these lines.
std::string fileOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);

  SettingsFile settings;
  check(settings.loadText(text, true));
  for (const std::string& line : settings.lines) check(!line.empty());
  exerciseTextOperations(text);
  if (settings.values.empty()) return 0;

  // Rewrite the first key (by order) as setValue does and read the result back.
  const std::string key = settings.values.begin()->first;
  std::map<std::string, std::string> expected = settings.values;
  expected[key] = "5";
  // settings.lines are already pruned, as setValue prunes them.
  SettingsFile reread;
  check(reread.loadText(fileOf(settings.linesWithValue(key, "5")), true));
  check(reread.values == expected);
  return 0;
}
