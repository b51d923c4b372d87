// Text operations on byte strings (Windows-1252 text, one byte per character):
// number formatting and parsing, trimming and splitting, number lists, case
// folding, search and replace, buffer copies and fills, and index sorts.
// Stateless; one global instance, textTools.
//
// Failures: none; parsers return 0 or empty text for what they cannot read.
// Depends on: nothing but the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TextTools {
 public:
  // --- number text -------------------------------------------------------
  std::string formatFloat(float x) const;       // "%f": 2.5 gives "2.500000"
  std::string formatFloat2(float x) const;      // "%.2f": 2.5 gives "2.50"
  std::string formatInt(int n) const;           // "%d"
  int parseInt(const std::string& text) const;  // atoi
  // The toolkit's decimal parser: '.' or ',' before the fraction, at most eight
  // fraction digits; forgiving about stray signs and points.
  float parseFloat(const std::string& text) const;

  // --- settings-line text -------------------------------------------------
  void stripComment(std::string& line) const;  // cut at the first "//"
  void trim(std::string& text) const;          // spaces, LF, CR at both ends
  void split(const std::string& text, const std::string& separator,
             std::vector<std::string>& out) const;
  void parseIntList(std::string& text, std::vector<int>& out) const;
  void parseFloatList(std::string& text, std::vector<float>& out) const;
  void parseIntsBy(const std::string& text, const std::string& separator,
                   std::vector<int>& out) const;

  // --- strings --------------------------------------------------------------
  std::string toLowerCase(const std::string& text) const;
  bool contains(char ch, const std::string& text) const;
  bool sharesPrefix(const std::string& a, const std::string& b) const;
  std::string replaceAll(const std::string& text, const std::string& from,
                         const std::string& to) const;
  uint32_t parseHex(const std::string& text) const;
  std::string vectorText(float x, float y, float z) const;
  // Copies text up to its first zero byte into buffer and ends it with a zero.
  // The buffer must hold the copied bytes plus one.
  void copyToBuffer(const std::string& text, char* buffer) const;
  // Safe form: writes at most bufferSize bytes, cutting the text to fit.
  void copyToBuffer(const std::string& text, char* buffer, size_t bufferSize) const;
  // Copies all bytes of text (zeros included) and adds a zero byte.
  void copyAllToBuffer(const std::string& text, char* buffer) const;
  void copyAllToBuffer(const std::string& text, char* buffer, size_t bufferSize) const;

  // --- index sorts (ascending, stable) ---------------------------------------
  // Any of sorted, order and rank may be null; nothing happens for count <= 0.
  void sortIndex(const float* values, float* sorted, int* order, int* rank, int count) const;
  void sortIndexInt(const int* values, int* sorted, int* order, int* rank, int count) const;
};

extern TextTools textTools;

// 'A'..'Z' become 'a'..'z'; any other byte is returned unchanged.
char toLowerChar(char ch);
// 'a'..'z' become 'A'..'Z'; any other byte is returned unchanged.
char toUpperChar(char ch);
// Replace every byte of s, in place, by its lower-case (upper-case) letter: only
// the ASCII letters change, as the C library's tolower/toupper do without a locale.
void makeLowerCase(std::string& s);
void makeUpperCase(std::string& s);
// The low byte of n, as a character.
char toChar(int n);
// Sets count bytes from buffer on to value; a count of 0 or less writes nothing.
void fillBytes(unsigned char* buffer, int count, unsigned char value);
