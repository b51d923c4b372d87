// Line files and key = value settings files.
//
// Format: one "key = value" per line, both sides trimmed; "//" starts a comment
// to the end of the line; lines that do not split into exactly two pieces at '='
// are ignored; a key given twice takes its last value. Line ends may be LF,
// CR LF or CR. Bytes 0 to 14 (tab included) separate lines; bytes 128 to 255
// (Windows-1252 letters) belong to the line.
//
// The file-level accessors on settingsTools keep nothing between calls: each one
// reads and parses the file again.
//
// Failures: the operations that take a path end the process through fatalError;
// loadText, on bytes in memory, returns false; parsing itself never fails. A
// missing file (or one that is not a readable regular file) ends the process with
// its path; one that cannot be read whole (a read error) with "Error reading " and
// the path, one that cannot be held in memory with "Not enough memory for " and
// the path; neither is ever rewritten.
// Depends on: textTools, fileTools, FileWriter and the platform's path layer.
#pragma once

#include <map>
#include <string>
#include <vector>

class SettingsFile {
 public:
  std::vector<std::string> lines;             // the file's lines, without line ends
  std::map<std::string, std::string> values;  // key to value, after parseValues

  // Replaces lines with the lines of the file, then runs parseValues if parse is set.
  void loadLines(const std::string& path, bool parse);
  // The same for the file's bytes held in memory; false, lines empty, if they
  // cannot be held in memory.
  bool loadText(const std::string& bytes, bool parse);
  // pruneLines, then fills values from every line that splits into a key and a value.
  void parseValues();
  // Strips the comment of every line and keeps only the non-empty lines, in order.
  void pruneLines();
  // lines with every line of the key set to "<text up to its '='> <value>".
  std::vector<std::string> linesWithValue(const std::string& key, const std::string& value) const;
};

class SettingsTools {
 public:
  // The key's value in the file, or the empty string if it is absent.
  std::string getValue(const std::string& path, const std::string& key) const;
  // parseInt of the key's value (0 when absent).
  int getInt(const std::string& path, const std::string& key) const;
  // parseFloat of the key's value (0 when absent).
  float getFloat(const std::string& path, const std::string& key) const;
  // parseIntList of the key's value into out.
  void getIntList(const std::string& path, const std::string& key, std::vector<int>& out) const;
  // Rewrites the file without comments or blank lines, every line of the key set to
  // "<text up to its '='> <value>", CR LF line ends. The value is cut at its first
  // byte that reads as a line end (0 to 14), so it can never add a line or a key.
  // Writers of one file take its lock in turn (the last one to take it wins a key;
  // no other key's line is lost). The new content replaces the old file only once it
  // is completely written (a temporary file of the writer's own beside it, then a
  // rename; a hard link keeps the old content). Where the folder takes no new file,
  // the file is rewritten in place, the old content kept whole if that fails. A file
  // that cannot be read whole ends with "Error reading " and the path; one this
  // process may not write, or that cannot be stored, with "Error writing " and the
  // path; the file stays as it was.
  void setValue(const std::string& path, const std::string& key, const std::string& value) const;
};

extern SettingsTools settingsTools;
