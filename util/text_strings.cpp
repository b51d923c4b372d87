// String operations of textTools on byte strings: ASCII case folding, byte
// search, prefix test, replace-all, hexadecimal parsing, the text of a vector
// and copies into caller buffers (each with a safe form that takes the size);
// fillBytes.
#include <algorithm>
#include <cstring>

#include "util/text_tools.h"

char toLowerChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

char toUpperChar(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

void makeLowerCase(std::string& s) {
  for (char& ch : s) ch = toLowerChar(ch);
}

void makeUpperCase(std::string& s) {
  for (char& ch : s) ch = toUpperChar(ch);
}

char toChar(int n) { return static_cast<char>(n & 0xFF); }

void fillBytes(unsigned char* buffer, int count, unsigned char value) {
  for (int i = 0; i < count; ++i) buffer[i] = value;
}

std::string TextTools::toLowerCase(const std::string& text) const {
  std::string lower = text;
  makeLowerCase(lower);
  return lower;
}

bool TextTools::contains(char ch, const std::string& text) const {
  return text.find(ch) != std::string::npos;
}

bool TextTools::sharesPrefix(const std::string& a, const std::string& b) const {
  size_t shorter = std::min(a.size(), b.size());
  return a.compare(0, shorter, b, 0, shorter) == 0;
}

std::string TextTools::replaceAll(const std::string& text, const std::string& from,
                                  const std::string& to) const {
  std::string result = text;
  if (from.empty()) return result;  // nothing to look for; avoids an endless search
  size_t at = result.find(from);
  while (at != std::string::npos) {
    result.replace(at, from.size(), to);
    at = result.find(from, at + to.size());  // go on behind the inserted text
  }
  return result;
}

namespace {
// Value of a hexadecimal digit, or -1.
int hexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

uint32_t TextTools::parseHex(const std::string& text) const {
  uint32_t value = 0;
  // Weighted from the last digit backwards: beyond eight digits the weight leaves 32 bits.
  int position = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it, ++position) {
    int digit = hexDigitValue(*it);
    if (digit < 0) return 0xFFFFFFFFu;
    if (position < 8) value |= static_cast<uint32_t>(digit) << (4 * position);
  }
  return value;
}

std::string TextTools::vectorText(float x, float y, float z) const {
  return formatFloat2(x) + " " + formatFloat2(y) + " " + formatFloat2(z) + " ";
}

void TextTools::copyToBuffer(const std::string& text, char* buffer) const {
  std::strcpy(buffer, text.c_str());
}

void TextTools::copyToBuffer(const std::string& text, char* buffer, size_t bufferSize) const {
  if (bufferSize == 0) return;
  size_t length = std::min(std::strlen(text.c_str()), bufferSize - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void TextTools::copyAllToBuffer(const std::string& text, char* buffer) const {
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
}

void TextTools::copyAllToBuffer(const std::string& text, char* buffer, size_t bufferSize) const {
  if (bufferSize == 0) return;
  size_t length = std::min(text.size(), bufferSize - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}
