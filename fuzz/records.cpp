// Fuzz target: the record reader on arbitrary file contents, and the writer
// and reader round trip. The first input byte chooses, bit by bit, which kind
// of record is read next; the rest of the input is the file. Checks that no
// text exceeds its record's limit and that records written read back as the
// writer's cutting rules say.
#include <algorithm>
#include <cstdlib>

#include "fuzz/util_fuzz_file.h"
#include "util/file_records.h"
#include "util/file_tools.h"

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}

void readArbitraryRecords(const std::string& path, unsigned pattern) {
  FileReader reader;
  if (!reader.open(path)) std::abort();
  std::string text;
  for (int i = 0; i < 64 && !std::feof(reader.file); ++i) {
    if ((pattern >> (i % 8)) & 1) {
      check(reader.readFixedText(text) && text.size() <= 100);
    } else if (reader.readSizedText(text)) {
      check(text.size() <= 999);
    }
  }
  check(reader.readAll(path) && reader.buffer != nullptr);
}

// Writes the text as both records and reads them back.
void roundTrip(const std::string& path, const std::string& text) {
  FileWriter writer;
  if (!writer.open(path)) std::abort();
  writer.writeSizedText(text);
  writer.writeFixedText(text);
  writer.close();
  check(fileTools.fileSize(path) == 4 + static_cast<int>(std::min<size_t>(text.size(), 999)) + 100);

  FileReader reader;
  if (!reader.open(path)) std::abort();
  std::string sized, fixed;
  check(reader.readSizedText(sized));
  check(reader.readFixedText(fixed));
  std::string beforeZero = text.substr(0, text.find('\0'));
  check(sized == beforeZero.substr(0, 999));
  check(fixed == beforeZero.substr(0, 99));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t size) {
  if (size == 0) return 0;
  const std::string& path = fuzzfile::writeScratch(bytes + 1, size - 1);
  readArbitraryRecords(path, bytes[0]);
  roundTrip(path, std::string(reinterpret_cast<const char*>(bytes + 1), size - 1));
  return 0;
}
