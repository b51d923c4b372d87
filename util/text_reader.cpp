// Text reader cursor.
//
// Every scan stops at the end of the data and at any zero byte; the buffer
// always ends with one, so a scan never reads past it. Result strings are the
// only allocations after open().
#include "util/text_reader.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/native_path.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/text_tools.h"
#include "util/toolkit_limits.h"

namespace {
const char kReadErrorPrefix[] = "Error reading ";  // a file too large to hold in memory

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIntegerByte(char c) { return c == '+' || c == '-' || isDigit(c); }
bool isDecimalByte(char c) { return isIntegerByte(c) || c == '.'; }
}  // namespace

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || isLineEnd(c); }

TextReader::~TextReader() { close(); }

void TextReader::close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  std::free(data);
  data = nullptr;
  cursor = nullptr;
  size = 0;
}

bool TextReader::withinData(const char* at) const {
  return data != nullptr && at >= data && at < data + size;
}

bool TextReader::atEnd() const { return !withinData(cursor) || *cursor == '\0'; }

bool TextReader::open(const std::string& path) {
  if (!fileTools.fileExists(path)) fatalError(path);
  // Replaced by something that is not a regular file since the check: still missing.
  file = openPath(path, "rb");
  if (file == nullptr) fatalError(path);
  // The earlier buffer is the caller's to free (it may have done so already), so it
  // is never touched here; close() releases it for a caller that wants that.
  uint64_t expected = openFileSize(file);
  char* bytes = expected < static_cast<uint64_t>(INT_MAX)
                    ? static_cast<char*>(std::malloc(static_cast<size_t>(expected) + 1))
                    : nullptr;
  if (bytes == nullptr) {
    std::fclose(file);
    file = nullptr;
    fatalError(kReadErrorPrefix + path);
  }
  // Keep what was really read, should the file have shrunk since it was sized.
  const size_t got = std::fread(bytes, 1, static_cast<size_t>(expected), file);
  std::fclose(file);
  file = nullptr;
  take(bytes, got);
  return true;
}

bool TextReader::openBytes(const char* bytes, size_t count) {
  char* copy =
      count < static_cast<size_t>(INT_MAX) ? static_cast<char*>(std::malloc(count + 1)) : nullptr;
  if (copy == nullptr) return false;
  if (count > 0) std::memcpy(copy, bytes, count);
  take(copy, count);
  return true;
}

void TextReader::take(char* bytes, size_t count) {
  bytes[count] = '\0';
  size = static_cast<int>(count);
  data = bytes;
  cursor = data;
}

std::string TextReader::peekLine() const {
  std::string line;
  for (const char* at = cursor; withinData(at) && *at != '\0' && !isLineEnd(*at); ++at) {
    if (line.size() == kMaxTextLength) break;
    line += *at;
  }
  return line;
}

std::string TextReader::readWord() {
  std::string word;
  while (withinData(cursor) && *cursor != '\0' && !isBlank(*cursor) &&
         word.size() < kMaxTextLength) {
    word += *cursor++;
  }
  return word;
}

void TextReader::skipBlanks() {
  while (withinData(cursor) && isBlank(*cursor)) ++cursor;
}

std::string TextReader::readToken() {
  std::string word = readWord();
  skipBlanks();
  return word;
}

std::string TextReader::readLine() {
  std::string line;
  // Copy up to the limit, then pass over whatever is left of the line.
  while (withinData(cursor) && *cursor != '\0' && !isLineEnd(*cursor)) {
    if (line.size() < kMaxTextLength) line += *cursor;
    ++cursor;
  }
  while (withinData(cursor) && isLineEnd(*cursor)) ++cursor;
  return line;
}

std::string TextReader::collectNumberRun(bool withPoint) {
  std::string run;
  // A run longer than the limit is cut and consumed whole.
  while (withinData(cursor) && (withPoint ? isDecimalByte(*cursor) : isIntegerByte(*cursor))) {
    if (run.size() < kMaxNumberLength) run += *cursor;
    ++cursor;
  }
  return run;
}

int TextReader::readInt() { return std::atoi(collectNumberRun(false).c_str()); }

float TextReader::readFloat() {
  float value = readFloatNoSkip();
  skipBlanks();
  return value;
}

float TextReader::readFloatNoSkip() { return textTools.parseFloat(collectNumberRun(true)); }

void TextReader::skipToValue() {
  while (withinData(cursor) && *cursor != '=' && *cursor != '\0') ++cursor;
  // At the end of the data there is nothing to step over.
  if (withinData(cursor)) ++cursor;
  skipBlanks();
}

std::string TextReader::readValueToken() {
  skipToValue();
  return readToken();
}

std::string TextReader::readValueLine() {
  skipToValue();
  return readLine();
}

int TextReader::readValueInt() {
  skipToValue();
  return textTools.parseInt(readWord());
}

float TextReader::readValueFloat() {
  skipToValue();
  return textTools.parseFloat(readWord());
}
