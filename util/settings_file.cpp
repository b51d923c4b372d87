// Line-file loader, key = value parser and the file-level settings accessors.
//
// setValue writes the new content to a temporary file beside the settings file
// (same folder, same permissions), flushes it to disk and renames it over the
// old file; if any step fails the temporary file is removed and the old file
// stays as it was. Needs POSIX (mkstemp, fsync, rename).
#include "util/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "util/fatal_error.h"
#include "util/file_records.h"
#include "util/file_tools.h"
#include "util/text_tools.h"

SettingsTools settingsTools;

namespace {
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

// The file that path names, through any symbolic link, so the rename replaces
// the file itself and leaves a link in place.
std::string realFileOf(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string real = resolved;
  std::free(resolved);
  return real;
}

// Writes lines with CR LF ends to a new file beside path and renames it over path.
// Returns false, leaving path untouched, if anything fails.
bool replaceFileWithLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string target = realFileOf(path);
  std::string temporary = target + ".XXXXXX";
  int descriptor = mkstemp(&temporary[0]);
  if (descriptor < 0) return false;
  struct stat original;
  if (stat(target.c_str(), &original) == 0) fchmod(descriptor, original.st_mode & 07777);
  FileWriter writer;
  writer.file = fdopen(descriptor, "wb");
  if (writer.file == nullptr) {
    ::close(descriptor);
    std::remove(temporary.c_str());
    return false;
  }
  writer.writeLines(lines);
  bool written =
      std::fflush(writer.file) == 0 && !std::ferror(writer.file) && fsync(fileno(writer.file)) == 0;
  written = writer.close() == 0 && written;
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
}  // namespace

// --- SettingsFile -------------------------------------------------------------

void SettingsFile::loadLines(const std::string& path, bool parse) {
  // 1. A missing file is fatal.
  if (!fileTools.fileExists(path)) fatalError(path);
  // 2. The whole file, whatever its length (fatal when it cannot be held in memory).
  std::string bytes;
  fileTools.readWholeFile(path, bytes);
  // 3. Its lines.
  if (!splitIntoLines(bytes, lines)) fatalError("Not enough memory for " + path);
  // 4. The values.
  if (parse) parseValues();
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
  // 1. The non-empty lines without comments (the values map is not needed).
  SettingsFile settings;
  settings.loadLines(path, false);
  settings.pruneLines();
  // 2. Every line of the key keeps its text up to the '=' after the key and takes
  //    the new value. (Leading '=' bytes come before the key: cutting at the first
  //    '=' of "=key=old" would drop the key and lose the setting.)
  std::vector<std::string> rewritten;
  std::string lineKey, lineValue;
  for (const std::string& line : settings.lines) {
    if (splitSetting(line, lineKey, lineValue) && lineKey == key) {
      size_t equals = line.find('=', line.find_first_not_of('='));
      rewritten.push_back(line.substr(0, equals + 1) + " " + value);
    } else {
      rewritten.push_back(line);
    }
  }
  // 3. The new content replaces the file; a failed write leaves the old one.
  replaceFileWithLines(path, rewritten);
}
