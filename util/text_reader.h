// Text reader: loads a whole file into memory and walks a cursor through it,
// handing out words, lines, integers, decimal numbers and the value after the
// next '='. The readers never fail: where the requested item does not start
// they return an empty string or 0.
//
// Limits: words and lines come back as at most 1000 characters; number runs are
// collected into at most 99 characters (a longer run is cut and consumed); the
// counts are in util/toolkit_limits.h.
//
// Failures: open ends the process through fatalError (a missing file with its
// path); openBytes, on bytes in memory, returns false.
// Depends on: fileTools, textTools, fatalError and the platform's path layer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// True for the two line-end bytes, LF and CR.
bool isLineEnd(char c);
// True for the bytes words are separated by: space, tab, LF and CR.
bool isBlank(char c);

class TextReader {
 public:
  FILE* file = nullptr;    // used only while open() reads the file
  int size = 0;            // bytes read from the file
  char* data = nullptr;    // the file's bytes plus one zero byte; malloc'ed, owned
  char* cursor = nullptr;  // next byte to read

  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // close(): frees data (a caller may free it early with free() and set it to null).
  ~TextReader();

  // Loads the whole file into a new data buffer and puts the cursor on its first byte;
  // true. The earlier buffer is left alone: the caller frees it first (free(), or
  // close()). A path that is missing or not a readable regular file (a named pipe, a
  // device) ends the process with the path as the message; a file that cannot be held
  // in memory (2 GiB - 1 bytes or more) with "Error reading " and the path.
  bool open(const std::string& path);
  // The same for count bytes held in memory, copied into the new buffer; false, the
  // reader unchanged, if they cannot be held (2 GiB - 1 bytes or more, or no memory).
  bool openBytes(const char* bytes, size_t count);
  // Frees data and empties the reader (size 0, no data, no cursor); harmless twice.
  void close();

  // The rest of the current line (at most 1000 bytes); the cursor stays.
  std::string peekLine() const;
  // Bytes up to a blank or zero byte (at most 1000); cursor on the first byte not copied.
  std::string readWord();
  // readWord, then steps over every blank that follows.
  std::string readToken();
  // The rest of the line (at most 1000 bytes kept); cursor past the line and its line ends.
  std::string readLine();
  // atoi of the run of '+', '-' and digits at the cursor; cursor on the byte after it.
  int readInt();
  // parseFloat of the run of '+', '-', '.' and digits; cursor past it and the blanks after it.
  float readFloat();
  // As readFloat, but the cursor stays on the byte after the run.
  float readFloatNoSkip();

  // Moves the cursor past the next '=' (or zero byte) and the blanks after it.
  void skipToValue();
  // skipToValue, then readToken.
  std::string readValueToken();
  // skipToValue, then readLine.
  std::string readValueLine();
  // skipToValue, then parseInt of readWord.
  int readValueInt();
  // skipToValue, then parseFloat of readWord.
  float readValueFloat();

  // True once the cursor has reached the end of the data or a zero byte.
  bool atEnd() const;
  // Moves the cursor past spaces, tabs, CR and LF.
  void skipBlanks();

 private:
  bool withinData(const char* at) const;
  // Ends the buffer of count bytes (room for one more) with a zero and reads from it.
  void take(char* bytes, size_t count);
  std::string collectNumberRun(bool withPoint);
};
