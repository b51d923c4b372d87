// File writer and file reader records over C streams in binary mode.
// Fixed records are built in and read into local buffers of their full size, so
// no text, however long, and no length field, however large, writes past them.
#include "util/file_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/native_path.h"
#include "util/text_tools.h"

namespace {
const char kLineEnd[] = "\r\n";
const size_t kFixedRecordSize = 100;  // text, zero byte, filler
const int32_t kMaxSizedText = 999;

// Text up to its first zero byte, at most count bytes.
std::string textUpToZero(const char* bytes, size_t count) {
  const void* zero = std::memchr(bytes, 0, count);
  return std::string(bytes, zero ? static_cast<const char*>(zero) - bytes : count);
}

int closeStream(FILE*& file) {
  if (file == nullptr) return 0;
  int result = std::fclose(file);
  file = nullptr;
  return result;
}
}  // namespace

// --- FileWriter -------------------------------------------------------------

FileWriter::~FileWriter() { close(); }

bool FileWriter::open(const std::string& path) {
  close();  // never leak an earlier stream
  file = openPath(path, "wb");
  return file != nullptr;
}

int FileWriter::close() { return closeStream(file); }

bool FileWriter::writeText(const std::string& text, bool lineEnd) {
  if (file == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), file);
  if (lineEnd) std::fwrite(kLineEnd, 1, 2, file);
  return true;
}

bool FileWriter::writeLineEnds(int count) {
  if (file == nullptr) return false;
  for (int i = 0; i < count; ++i) std::fwrite(kLineEnd, 1, 2, file);
  return true;
}

bool FileWriter::writeLines(const std::vector<std::string>& lines) {
  if (file == nullptr) return false;
  for (const std::string& line : lines) writeText(line, true);
  return true;
}

bool FileWriter::writeInt(int n, bool lineEnd) {
  writeText(textTools.formatInt(n), lineEnd);
  return true;
}

bool FileWriter::writeFloats(const float* values, int count, bool sixDecimals, bool lineEnd) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += sixDecimals ? textTools.formatFloat(values[i]) : textTools.formatFloat2(values[i]);
  }
  writeText(text, lineEnd);
  return true;
}

bool FileWriter::writeSizedText(const std::string& text) {
  if (file == nullptr) return true;
  // Cut to what a reader accepts, so every record written can be read back.
  int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), kMaxSizedText));
  unsigned char prefix[4];
  for (int i = 0; i < 4; ++i) prefix[i] = static_cast<unsigned char>(length >> (8 * i));
  std::fwrite(prefix, 1, sizeof prefix, file);
  std::fwrite(text.data(), 1, static_cast<size_t>(length), file);
  return true;
}

bool FileWriter::writeFixedText(const std::string& text) {
  if (file == nullptr) return true;
  char record[kFixedRecordSize] = {};  // zero byte and zero filler included
  std::memcpy(record, text.data(), std::min(text.size(), kFixedRecordSize - 1));
  std::fwrite(record, 1, sizeof record, file);
  return true;
}

// --- FileReader -------------------------------------------------------------

FileReader::~FileReader() {
  close();
  std::free(buffer);
}

bool FileReader::open(const std::string& path) {
  close();  // never leak an earlier stream
  file = openPath(path, "rb");
  return file != nullptr;
}

int FileReader::close() { return closeStream(file); }

bool FileReader::readAll(const std::string& path) {
  if (!open(path)) return false;
  // The length the open file has, 64-bit: a file past what an int holds is read whole
  // or not at all.
  uint64_t size = openFileSize(file);
  std::free(buffer);  // a second readAll would otherwise leak the first buffer
  buffer = nullptr;
  // One spare byte keeps malloc from returning null for an empty file; zeroed so a
  // file that shrank since it was sized leaves no unread garbage.
  if (size < SIZE_MAX) buffer = static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
  if (buffer != nullptr) std::fread(buffer, 1, static_cast<size_t>(size), file);
  close();
  return buffer != nullptr;
}

bool FileReader::readFixedText(std::string& out) {
  out.clear();
  if (file == nullptr) return false;
  char record[kFixedRecordSize] = {};
  size_t got = std::fread(record, 1, sizeof record, file);
  out = textUpToZero(record, got);
  return true;
}

bool FileReader::readSizedText(std::string& out) {
  out.clear();
  if (file == nullptr) return false;
  unsigned char prefix[4] = {};
  std::fread(prefix, 1, sizeof prefix, file);
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(prefix[i]) << (8 * i);
  int32_t length = static_cast<int32_t>(bits);
  if (length < 0 || length > kMaxSizedText) return false;
  char text[kMaxSizedText];
  size_t got = std::fread(text, 1, static_cast<size_t>(length), file);
  out = textUpToZero(text, got);
  return true;
}
