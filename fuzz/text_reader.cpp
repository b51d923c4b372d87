// Fuzz target: the text reader and parseFloat on arbitrary file contents.
// The input is the file's bytes, opened from memory; the readers are run in a
// rotating order until the cursor reaches the end. Checks that the cursor never
// leaves the buffer and that the results keep to their length limits.
#include "util/text_reader.h"

#include <cstdlib>
#include <string>

#include "util/text_tools.h"

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}

void checkCursor(const TextReader& reader) {
  check(reader.cursor >= reader.data && reader.cursor <= reader.data + reader.size);
}

// One reader call chosen by step; returns nothing, checks the limits.
void readOnce(TextReader& reader, unsigned step) {
  switch (step % 12) {
    case 0: check(reader.peekLine().size() <= 1000); break;
    case 1: check(reader.readWord().size() <= 1000); break;
    case 2: check(reader.readToken().size() <= 1000); break;
    case 3: check(reader.readLine().size() <= 1000); break;
    case 4: reader.readInt(); break;
    case 5: reader.readFloat(); break;
    case 6: reader.readFloatNoSkip(); break;
    case 7: check(reader.readValueToken().size() <= 1000); break;
    case 8: check(reader.readValueLine().size() <= 1000); break;
    case 9: reader.readValueInt(); break;
    case 10: reader.readValueFloat(); break;
    case 11: reader.skipToValue(); break;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t size) {
  TextReader reader;
  check(reader.openBytes(reinterpret_cast<const char*>(bytes), size));
  check(reader.size == static_cast<int>(size) && reader.data[reader.size] == '\0');

  // The first byte picks the starting reader, so every order gets explored.
  unsigned step = size > 0 ? bytes[0] : 0;
  while (reader.cursor < reader.data + reader.size) {
    char* before = reader.cursor;
    readOnce(reader, step++);
    checkCursor(reader);
    // A reader that made no progress (a blank before readWord, a letter before
    // readInt) is stepped over, as a caller would.
    if (reader.cursor == before && step % 12 == 0) ++reader.cursor;
  }
  for (unsigned i = 0; i < 12; ++i) readOnce(reader, i);  // everything at the end
  checkCursor(reader);

  float value = textTools.parseFloat(std::string(reinterpret_cast<const char*>(bytes), size));
  (void)value;
  return 0;
}
