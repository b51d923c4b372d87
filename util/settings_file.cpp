// Line-file loader, key = value parser and the file-level settings accessors.
//
// setValue takes an exclusive lock on the settings file (flock), then reads it,
// changes it and writes the new content to a temporary file of its own beside it
// (the same owner, group and permissions), flushes it to disk and renames it over
// the old file; a failed write leaves the old file as it was. Writers of one file
// thus follow one another and none loses another's line. A hard link to the file
// keeps the old content: the name given now names a new file. Where the folder
// takes no new file (or the owner cannot be kept), the file is rewritten in place
// instead, which keeps owner, permissions and links: the disk space is taken first
// and the old bytes are written back should the rewrite fail (platform/locked_file.h).
#include "util/settings_file.h"

#include <exception>

#include "platform/file_replacement.h"
#include "platform/locked_file.h"
#include "platform/native_path.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/text_tools.h"

SettingsTools settingsTools;

namespace {
const char kReadErrorPrefix[] = "Error reading ";   // a file that cannot be read whole
const char kWriteErrorPrefix[] = "Error writing ";  // a new content that cannot be stored

// Bytes 0 to 14 end a line; bytes 128 to 255 are letters of the line.
bool isLineSeparator(unsigned char byte) { return byte <= 14; }

// Replaces lines with alternate runs of line bytes and separator runs of bytes; each
// line feed after the first of a run stands for one empty line. False (lines empty)
// if they cannot be held in memory.
bool splitIntoLines(const std::string& bytes, std::vector<std::string>& lines) {
  lines.clear();
  try {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t lineStart = at;
      while (at < bytes.size() && !isLineSeparator(static_cast<unsigned char>(bytes[at]))) ++at;
      lines.push_back(bytes.substr(lineStart, at - lineStart));
      int lineFeeds = 0;
      while (at < bytes.size() && isLineSeparator(static_cast<unsigned char>(bytes[at]))) {
        if (bytes[at] == '\n') ++lineFeeds;
        ++at;
      }
      for (int i = 1; i < lineFeeds; ++i) lines.push_back("");
    }
  } catch (const std::exception&) {  // bad_alloc or length_error
    std::vector<std::string>().swap(lines);
    return false;
  }
  return true;
}

// The key and value of a settings line, when it splits into exactly two pieces.
bool splitSetting(const std::string& line, std::string& key, std::string& value) {
  std::vector<std::string> pieces;
  textTools.split(line, "=", pieces);
  if (pieces.size() != 2) return false;
  key = pieces[0];
  value = pieces[1];
  textTools.trim(key);
  textTools.trim(value);
  return true;
}

// Bytes of a value up to the first one the loader reads as a line end: a value is
// one line, so it can never add a line, or a key, to the file.
std::string firstLineOf(const std::string& value) {
  size_t end = 0;
  while (end < value.size() && !isLineSeparator(static_cast<unsigned char>(value[end]))) ++end;
  return value.substr(0, end);
}

// The lines with CR LF ends as one text.
std::string textOfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// --- SettingsFile -------------------------------------------------------------

void SettingsFile::loadLines(const std::string& path, bool parse) {
  // 1. A missing file is fatal.
  if (!fileTools.fileExists(path)) fatalError(path);
  // 2. The whole file, whatever its length (fatal when it cannot be held in memory).
  //    One that cannot be read is never taken for empty: setValue would rewrite it so.
  std::string bytes;
  if (!fileTools.readWholeFile(path, bytes)) {
    fatalError(fileTools.fileExists(path) ? kReadErrorPrefix + path : path);
  }
  // 3. Its lines and values.
  if (!loadText(bytes, parse)) fatalError("Not enough memory for " + path);
}

bool SettingsFile::loadText(const std::string& bytes, bool parse) {
  if (!splitIntoLines(bytes, lines)) return false;
  if (parse) parseValues();
  return true;
}

void SettingsFile::pruneLines() {
  std::vector<std::string> kept;
  for (std::string line : lines) {
    textTools.stripComment(line);
    if (!line.empty()) kept.push_back(line);
  }
  lines.swap(kept);
}

void SettingsFile::parseValues() {
  pruneLines();
  values.clear();
  std::string key, value;
  for (const std::string& line : lines) {
    if (splitSetting(line, key, value)) values[key] = value;
  }
}

std::vector<std::string> SettingsFile::linesWithValue(const std::string& key,
                                                      const std::string& value) const {
  // Every line of the key keeps its text up to the '=' after the key and takes the
  // new value. (Leading '=' bytes come before the key: cutting at the first '=' of
  // "=key=old" would drop the key and lose the setting.)
  std::vector<std::string> rewritten;
  std::string lineKey, lineValue;
  for (const std::string& line : lines) {
    if (splitSetting(line, lineKey, lineValue) && lineKey == key) {
      size_t equals = line.find('=', line.find_first_not_of('='));
      rewritten.push_back(line.substr(0, equals + 1) + " " + value);
    } else {
      rewritten.push_back(line);
    }
  }
  return rewritten;
}

// --- SettingsTools ------------------------------------------------------------

std::string SettingsTools::getValue(const std::string& path, const std::string& key) const {
  SettingsFile settings;
  settings.loadLines(path, true);
  auto found = settings.values.find(key);
  return found == settings.values.end() ? "" : found->second;
}

int SettingsTools::getInt(const std::string& path, const std::string& key) const {
  return textTools.parseInt(getValue(path, key));
}

float SettingsTools::getFloat(const std::string& path, const std::string& key) const {
  return textTools.parseFloat(getValue(path, key));
}

void SettingsTools::getIntList(const std::string& path, const std::string& key,
                               std::vector<int>& out) const {
  std::string value = getValue(path, key);
  textTools.parseIntList(value, out);
}

void SettingsTools::setValue(const std::string& path, const std::string& key,
                             const std::string& value) const {
  // 1. A missing file is fatal; the file behind any link is the one rewritten.
  if (!fileTools.fileExists(path)) fatalError(path);
  const std::string target = resolvedFile(nativePath(path));
  // 2. Read, changed and written under the file's lock: no other writer comes between.
  LockedFile lock(target);
  if (lock.file() == nullptr) fatalError(path);
  //    The whole file; one that cannot be read whole is never rewritten.
  std::string bytes;
  if (!fileTools.readOpenFile(lock.file(), path, bytes)) fatalError(kReadErrorPrefix + path);
  SettingsFile settings;
  if (!settings.loadText(bytes, false)) fatalError("Not enough memory for " + path);
  //    The non-empty lines without comments, the key's lines with the value's first line.
  settings.pruneLines();
  std::vector<std::string> lines = settings.linesWithValue(key, firstLineOf(value));
  // 3. A file this process may not write stays as it is; the new content replaces the
  //    old one whole, or the old one stays.
  //    Through a temporary file and a rename where the folder allows it, so the file
  //    is never seen half written; in place (same file, owner and links) where it does
  //    not. Fatal when neither way works, so a value is never silently left unset.
  if (!mayWriteFile(target)) fatalError(kWriteErrorPrefix + path);
  if (!replaceLockedFile(lock, target, bytes, textOfLines(lines))) {
    fatalError(kWriteErrorPrefix + path);
  }
}
