// Splitting operations of textTools on settings lines: comment stripping, trimming,
// splitting at a separator and number lists. They never fail; malformed text
// gives empty pieces or zeros.
#include <cstdlib>

#include "util/text_tools.h"

namespace {
bool isTrimmed(char c) { return c == ' ' || c == '\n' || c == '\r'; }
bool keepsInNumberList(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-';
}

// Replaces every byte that cannot be part of a number by a space.
void blankNonNumberBytes(std::string& text) {
  for (char& c : text) {
    if (!keepsInNumberList(c)) c = ' ';
  }
}
}  // namespace

void TextTools::stripComment(std::string& line) const {
  size_t comment = line.find("//");
  if (comment != std::string::npos) line.erase(comment);
}

void TextTools::trim(std::string& text) const {
  size_t first = 0;
  while (first < text.size() && isTrimmed(text[first])) ++first;
  // A text made only of these bytes is left as it is.
  if (first == text.size()) return;
  size_t end = text.size();
  while (isTrimmed(text[end - 1])) --end;
  text = text.substr(first, end - first);
}

void TextTools::split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& out) const {
  size_t found = separator.empty() ? std::string::npos : text.find(separator);
  // 1. No separator: the whole text, even if empty.
  if (found == std::string::npos) {
    out.push_back(text);
    return;
  }
  // 2. The non-empty pieces before each occurrence.
  size_t start = 0;
  while (found != std::string::npos) {
    if (found > start) out.push_back(text.substr(start, found - start));
    start = found + separator.size();
    found = text.find(separator, start);
  }
  // 3. The rest after the last occurrence, even if empty.
  out.push_back(text.substr(start));
}

void TextTools::parseIntList(std::string& text, std::vector<int>& out) const {
  out.clear();
  blankNonNumberBytes(text);
  std::vector<std::string> pieces;
  split(text, " ", pieces);
  for (const std::string& piece : pieces) out.push_back(std::atoi(piece.c_str()));
}

void TextTools::parseFloatList(std::string& text, std::vector<float>& out) const {
  out.clear();
  blankNonNumberBytes(text);
  std::vector<std::string> pieces;
  split(text, " ", pieces);
  for (const std::string& piece : pieces) out.push_back(parseFloat(piece));
}

void TextTools::parseIntsBy(const std::string& text, const std::string& separator,
                            std::vector<int>& out) const {
  std::vector<std::string> pieces;
  split(text, separator, pieces);
  for (std::string& piece : pieces) {
    trim(piece);
    if (!piece.empty()) out.push_back(std::atoi(piece.c_str()));
  }
}
