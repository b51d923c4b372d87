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
// and the old bytes are written back should the rewrite fail. Needs POSIX (open,
// flock, fallocate, fsync, rename, ftruncate).
#include "util/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/file_replacement.h"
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

// Bytes of a value up to the first one the loader reads as a line end: a value is
// one line, so it can never add a line, or a key, to the file.
std::string firstLineOf(const std::string& value) {
  size_t end = 0;
  while (end < value.size() && !isLineSeparator(static_cast<unsigned char>(value[end]))) ++end;
  return value.substr(0, end);
}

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

std::string folderOf(const std::string& target) {
  size_t slash = target.find_last_of('/');
  return slash == std::string::npos ? "." : target.substr(0, slash + 1);
}

// Makes the folder's new entry durable as well (best effort).
void syncFolderOf(const std::string& target) {
  int descriptor = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  ::close(descriptor);
}

// Removes the temporary files of writers of this file that were killed before they
// renamed theirs. Only the holder of the file's lock makes one, so while it is held
// every one found is stale.
void removeStaleTemporaries(const std::string& target) {
  size_t slash = target.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string folder = folderOf(target);
  DIR* stream = opendir(folder.c_str());
  if (stream == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(stream)) {
    if (isTemporaryNameOf(entry->d_name, fileName)) stale.push_back(entry->d_name);
  }
  closedir(stream);
  for (const std::string& name : stale)
    unlink((slash == std::string::npos ? name : folder + name).c_str());
}

// The settings file open for reading and locked against every other writer (an
// exclusive lock on the file, which each writer takes around its read, change and
// write), so that writers of one file follow one another: the last one to take the
// lock writes last, and each one reads what the one before it wrote.
class WriterLock {
 public:
  // Opens and locks the file at target; where another writer replaced it meanwhile
  // the lock is taken again on the new file. file is null when it is not a regular
  // file any more.
  explicit WriterLock(const std::string& target) {
    for (int attempt = 0; attempt < kLockAttempts && file == nullptr; ++attempt) {
      FILE* opened = openNative(target, "rb");
      if (opened == nullptr) return;
      if (flock(fileno(opened), LOCK_EX) != 0) {
        // No locks where the file lives (some network file systems): written
        // unordered, as before, and no temporary file is taken for stale.
        file = opened;
        return;
      }
      struct stat held, named;
      if (fstat(fileno(opened), &held) == 0 && stat(target.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        file = opened;
        locked = true;
      } else {
        std::fclose(opened);  // replaced while this writer waited: lock the new file
      }
    }
  }
  ~WriterLock() {
    if (file != nullptr) std::fclose(file);  // releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  FILE* file = nullptr;
  bool locked = false;

 private:
  static const int kLockAttempts = 10000;
};

enum class Replacement { done, notHere, failed };

// The new content in a temporary file of this writer's own beside the file, given the
// file's owner, group and permission bits, then renamed over it. notHere, with
// nothing left behind, where the folder takes no new file or the owner cannot be
// given to it; failed, with the old file untouched, where writing it failed.
Replacement replaceThroughTemporary(const std::string& target, const struct stat& original,
                                    const std::vector<std::string>& lines) {
  TemporaryFile temporary;
  if (!createTemporaryBeside(target, 0600, temporary)) return Replacement::notHere;
  if (!takeOwnerAndMode(temporary.descriptor, original)) {
    ::close(temporary.descriptor);
    unlink(temporary.name.c_str());
    return Replacement::notHere;
  }
  FILE* file = fdopen(temporary.descriptor, "wb");
  if (file == nullptr) ::close(temporary.descriptor);
  if (file == nullptr || !writeLinesDurably(file, lines)) {
    unlink(temporary.name.c_str());
    return Replacement::failed;
  }
  if (std::rename(temporary.name.c_str(), target.c_str()) != 0) {
    unlink(temporary.name.c_str());
    return Replacement::notHere;
  }
  syncFolderOf(target);
  return Replacement::done;
}

// The lines with CR LF ends as one text.
std::string textOfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Gives the open file at least length bytes of disk before a byte of it changes;
// false, the file as it was, where the disk cannot take them.
bool reserveSpace(int descriptor, off_t oldLength, off_t length) {
  if (length <= oldLength) return true;
  int result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, oldLength, length - oldLength);
  if (result != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) {
    // No reservation here: zeros written past the end take the blocks instead.
    std::vector<char> zeros(static_cast<size_t>(std::min<off_t>(length - oldLength, 1 << 16)));
    result = 0;
    for (off_t at = oldLength; at < length && result == 0; at += static_cast<off_t>(zeros.size())) {
      size_t count = static_cast<size_t>(std::min<off_t>(length - at, zeros.size()));
      result = pwrite(descriptor, zeros.data(), count, at) == static_cast<ssize_t>(count) ? 0 : -1;
    }
  }
  if (result == 0) return true;
  bool trimmed = ftruncate(descriptor, oldLength) == 0;  // zeros a failed one wrote go again
  (void)trimmed;
  return false;
}

bool writeAt(int descriptor, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t wrote =
        pwrite(descriptor, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += static_cast<size_t>(wrote);
  }
  return true;
}

// The new text over the file where it is (same file, owner and links), for a folder
// that takes no new file. The disk space it needs is taken before the first old byte
// changes, and should a write fail even so the old bytes are written back: where the
// rewrite cannot complete, the old content stays whole.
bool rewriteInPlace(const std::string& target, const std::string& oldBytes,
                    const std::string& newText) {
  int descriptor = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  const off_t oldLength = static_cast<off_t>(oldBytes.size());
  const off_t newLength = static_cast<off_t>(newText.size());
  bool written = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                 reserveSpace(descriptor, std::max(oldLength, info.st_size), newLength);
  if (written) {
    written = writeAt(descriptor, newText) && ftruncate(descriptor, newLength) == 0 &&
              fsync(descriptor) == 0;
    if (!written && writeAt(descriptor, oldBytes) && ftruncate(descriptor, oldLength) == 0) {
      fsync(descriptor);
    }
  }
  return ::close(descriptor) == 0 && written;
}

// Writes lines with CR LF ends over the locked file: through a temporary file and a
// rename where the folder allows it, so the file is never seen half written; in
// place (same file, owner and links) where it does not. Ends through fatalError
// when neither way works, so a value is never silently left unset.
void replaceFileWithLines(const std::string& path, const std::string& target,
                          const struct stat& original, const std::string& oldBytes,
                          const std::vector<std::string>& lines) {
  Replacement replaced = replaceThroughTemporary(target, original, lines);
  if (replaced == Replacement::done) return;
  if (replaced == Replacement::notHere && rewriteInPlace(target, oldBytes, textOfLines(lines))) {
    return;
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
  // 1. A missing file is fatal; the file behind any link is the one rewritten.
  if (!fileTools.fileExists(path)) fatalError(path);
  const std::string target = resolvedFile(nativePath(path));
  // 2. Read, changed and written under the file's lock: no other writer comes between.
  WriterLock lock(target);
  struct stat original;
  if (lock.file == nullptr || fstat(fileno(lock.file), &original) != 0) fatalError(path);
  //    The whole file; one that cannot be read whole is never rewritten.
  std::string bytes;
  if (!fileTools.readOpenFile(lock.file, path, bytes)) fatalError(kReadErrorPrefix + path);
  SettingsFile settings;
  if (!settings.loadText(bytes, false)) fatalError("Not enough memory for " + path);
  //    The non-empty lines without comments, the key's lines with the value's first line.
  settings.pruneLines();
  std::vector<std::string> lines = settings.linesWithValue(key, firstLineOf(value));
  // 3. A file this process may not write stays as it is; the new content replaces the
  //    old one whole, or the old one stays.
  if (!mayWriteFile(target)) fatalError(kWriteErrorPrefix + path);
  if (lock.locked) removeStaleTemporaries(target);
  replaceFileWithLines(path, target, original, bytes, lines);
}
