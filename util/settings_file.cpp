// Line-file loader, key = value parser and the file-level settings accessors.
//
// setValue writes the new content to a temporary file beside the settings file
// (its name plus ".tmp", the same owner, group and permissions), flushes it to disk
// and renames it over the old file; a failed write leaves the old file as it was.
// A hard link to the file therefore keeps the old content: the name given now
// names a new file. Where the folder takes no new file (or the owner cannot be
// kept), the file is rewritten in place instead, which keeps owner, permissions
// and links but is not atomic. Needs POSIX (open, fsync, rename, ftruncate).
#include "util/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/native_path.h"
#include "util/fatal_error.h"
#include "util/file_records.h"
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

// The file that path names, through any symbolic link, so the rename replaces
// the file itself and leaves a link in place.
std::string realFileOf(const std::string& path) {
  std::string native = nativePath(path);
  char* resolved = realpath(native.c_str(), nullptr);
  if (resolved == nullptr) return native;
  std::string real = resolved;
  std::free(resolved);
  return real;
}

// One fixed name beside the file: a write cut short (the process killed) leaves at
// most this one file, and the next write replaces it.
std::string temporaryNameOf(const std::string& target) { return target + ".tmp"; }

// Writes the lines with CR LF ends from the stream's position, cuts the file after
// them and flushes it to the disk; closes the stream. True if every step worked.
bool writeLinesDurably(FILE* file, const std::vector<std::string>& lines) {
  FileWriter writer;
  writer.file = file;
  bool written = writer.writeLines(lines);
  written = written && std::fflush(file) == 0 && !std::ferror(file);
  written = written && ftruncate(fileno(file), ftello(file)) == 0;
  written = written && fsync(fileno(file)) == 0;
  return writer.close() == 0 && written;
}

// Makes the folder's new entry durable as well (best effort).
void syncFolderOf(const std::string& target) {
  size_t slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  ::close(descriptor);
}

enum class Replacement { done, notHere, failed };

// The new content in the temporary file, given the file's owner, group and
// permission bits, then renamed over it. notHere, with nothing left behind, where
// the folder takes no new file or the owner cannot be given to it; failed, with
// the old file untouched, where writing it failed.
Replacement replaceThroughTemporary(const std::string& target, const struct stat& original,
                                    const std::vector<std::string>& lines) {
  std::string temporary = temporaryNameOf(target);
  // A stale file of an earlier, interrupted write goes first; O_EXCL | O_NOFOLLOW
  // then make sure the file written is a new one, never something planted there.
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return Replacement::notHere;
  int descriptor =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return Replacement::notHere;
  // Owner before mode: a change of owner may clear the set-id bits.
  if (fchown(descriptor, original.st_uid, original.st_gid) != 0 ||
      fchmod(descriptor, original.st_mode & 07777) != 0) {
    ::close(descriptor);
    unlink(temporary.c_str());
    return Replacement::notHere;
  }
  FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) ::close(descriptor);
  if (file == nullptr || !writeLinesDurably(file, lines)) {
    unlink(temporary.c_str());
    return Replacement::failed;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return Replacement::notHere;
  }
  syncFolderOf(target);
  return Replacement::done;
}

// Writes lines with CR LF ends over the file at path: through a temporary file and a
// rename where the folder allows it, so the file is never seen half written; in
// place (same file, owner and links) where it does not. Ends through fatalError
// when neither way works, so a value is never silently left unset.
void replaceFileWithLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string target = realFileOf(path);
  struct stat original;
  if (stat(target.c_str(), &original) != 0 || !S_ISREG(original.st_mode)) fatalError(path);
  Replacement replaced = replaceThroughTemporary(target, original, lines);
  if (replaced == Replacement::done) return;
  if (replaced == Replacement::notHere) {
    FILE* file = openNative(target, "r+b");
    if (file != nullptr && writeLinesDurably(file, lines)) return;
  }
  fatalError(kWriteErrorPrefix + path);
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
  // 1. The non-empty lines without comments (the values map is not needed).
  SettingsFile settings;
  settings.loadLines(path, false);
  settings.pruneLines();
  // 2. The new content replaces the file; a failed write leaves the old one.
  replaceFileWithLines(path, settings.linesWithValue(key, value));
}
