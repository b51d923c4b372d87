// File writer and file reader records: thin wrappers over a C stream in binary
// mode for the toolkit's own files. Lines always end with CR LF.
//
// Two text records are shared by writer and reader:
//  - fixed text: exactly 100 bytes, the text (at most 99 bytes, longer texts are
//    cut), a zero byte, then zero filler;
//  - sized text: a 4-byte signed little-endian length n, then n bytes, no zero.
//    n is at most 999: the writer cuts longer texts, the reader refuses larger or
//    negative lengths.
// Short writes and reads are not detected. Both records close their stream when
// destroyed. Paths go through the platform's conversion ('\\' separates folders too);
// the reader opens only regular files and neither ever waits on a named pipe.
//
// Failures: open and the record reads return false and close its result; nothing
// here ends the program.
// Depends on: textTools (number text) and platform/native_path.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class FileWriter {
 public:
  FILE* file = nullptr;  // open with mode "wb", or null

  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();

  // Opens (creates or truncates) the file with mode "wb"; true if a stream was obtained.
  bool open(const std::string& path);
  // Closes the stream if any and forgets it; the close result, or 0 without a stream.
  int close();
  // The text's bytes, then CR LF if lineEnd; false without a stream.
  bool writeText(const std::string& text, bool lineEnd);
  // count CR LF pairs (none for count <= 0); false without a stream.
  bool writeLineEnds(int count);
  // Each line followed by CR LF; false without a stream.
  bool writeLines(const std::vector<std::string>& lines);
  // The number as "%d", then CR LF if lineEnd; true.
  bool writeInt(int n, bool lineEnd);
  // count values as "%f" (sixDecimals) or "%.2f", one space between; CR LF if lineEnd; true.
  bool writeFloats(const float* values, int count, bool sixDecimals, bool lineEnd);
  // A sized-text record of the text (cut to 999 bytes); true.
  bool writeSizedText(const std::string& text);
  // A fixed-text record of the text (cut to 99 bytes); true.
  bool writeFixedText(const std::string& text);
};

class FileReader {
 public:
  FILE* file = nullptr;    // open with mode "rb", or null
  char* buffer = nullptr;  // whole file after readAll; owned, release with free()

  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // Opens the file with mode "rb"; true if a stream was obtained.
  bool open(const std::string& path);
  // Closes the stream if any and forgets it; the close result, or 0 without a stream.
  int close();
  // Reads the whole file, whatever its length, into buffer and closes it; false if it
  // cannot be opened or held in memory.
  bool readAll(const std::string& path);
  // Reads a 100-byte fixed-text record into out (its bytes up to the first zero); false
  // without a stream.
  bool readFixedText(std::string& out);
  // Reads a sized-text record into out (bytes up to the first zero); false without a
  // stream or for a length below 0 or above 999, when nothing past the length is read.
  bool readSizedText(std::string& out);
};
