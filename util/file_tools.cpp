// fileTools: probes and whole-file reads, file and folder operations, listings and
// the command runner; see util/file_tools.h. Paths reach the C library and the
// platform calls with '\\' turned into '/', so both separators work as on the
// desktop platform (a name that holds a backslash is reached only by
// deleteMatching, through the listing); names in fatal messages are the caller's,
// unchanged. Sizes are 64-bit throughout.
//
// Depends on the file records, pathTools, textTools and platform/ (paths,
// win32_files, win32_process, the console code page).
#include "util/file_tools.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

#include "platform/console_code_page.h"
#include "platform/file_replacement.h"
#include "platform/native_path.h"
#include "platform/win32_files.h"
#include "platform/win32_process.h"
#include "util/fatal_error.h"
#include "util/file_records.h"
#include "util/path_tools.h"
#include "util/text_tools.h"

FileTools fileTools;

// --- probes and whole-file reads --------------------------------------------------

namespace {
const size_t kChunkSize = size_t{1} << 20;  // whole files are read, copied and converted in chunks

enum class ChunkRead { whole, failed, tooLarge };

// Appends at most length bytes of the file, read in chunks (only those actually there,
// should it have shrunk); failed if a read went wrong, tooLarge if they cannot be held
// in memory.
ChunkRead readUpTo(FILE* file, uint64_t length, std::string& bytes) {
  try {
    if (length > bytes.max_size()) return ChunkRead::tooLarge;
    bytes.reserve(static_cast<size_t>(length));
    std::vector<char> chunk(kChunkSize);
    size_t got = 0;
    for (uint64_t left = length; left > 0; left -= got) {
      got = std::fread(chunk.data(), 1, static_cast<size_t>(std::min<uint64_t>(left, kChunkSize)),
                       file);
      if (got == 0) break;
      bytes.append(chunk.data(), got);
    }
  } catch (const std::exception&) {  // bad_alloc or length_error
    bytes.clear();
    bytes.shrink_to_fit();
    return ChunkRead::tooLarge;
  }
  // The end of the file, or a read error that fread also answers with nothing.
  return std::ferror(file) ? ChunkRead::failed : ChunkRead::whole;
}
}  // namespace

// stat, not fopen: a named pipe would keep fopen waiting for a writer.
bool FileTools::fileExists(const std::string& path) const {
  return isReadableRegularFileNative(nativePath(path));
}

int FileTools::fileSize(const std::string& path) const {
  const std::string native = nativePath(path);
  uint64_t size = 0;
  if (!isReadableRegularFileNative(native) || !regularFileSizeNative(native, size)) {
    return 0;
  }
  return size > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

bool FileTools::readWholeFile(const std::string& path, std::string& bytes) const {
  bytes.clear();
  FILE* file = openPath(path, "rb");
  if (file == nullptr) return false;
  bool read = readOpenFile(file, path, bytes);
  std::fclose(file);
  return read;
}

bool FileTools::readOpenFile(FILE* file, const std::string& name, std::string& bytes) const {
  bytes.clear();
  // The length the open file has now, 64-bit, so a file past what an int holds is
  // read whole; what was measured is what is read.
  ChunkRead read = readUpTo(file, openFileSize(file), bytes);
  if (read == ChunkRead::tooLarge) fatalError("Not enough memory for " + name);
  if (read == ChunkRead::failed) bytes.clear();
  return read == ChunkRead::whole;
}

static_assert(sizeof(off_t) >= 8, "file sizes and positions are 64-bit");

namespace {
const char kBatchFile[] = "LastCommand.bat";
const char kPauseBanner[] =
    "@echo ------------------------- Press Any Key ------------------------------";
const char kPauseKey[] = "@GetKey";
const size_t kExecuteBufferSize = 300;  // command line and folder, each with its zero
const uint32_t kCurrentFolderBufferSize = 556;

// Every entry name of the folder in stream order; none if it cannot be opened.
std::vector<std::string> entryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* stream = opendir(nativePath(folder).c_str());
  if (stream == nullptr) return names;
  while (dirent* entry = readdir(stream)) names.push_back(entry->d_name);
  closedir(stream);
  return names;
}

// --- whole-file streams --------------------------------------------------------

// The path opened for reading if it is a regular file, with the opened file's status;
// null otherwise. A pipe or a device is never opened; the open itself never waits and
// refuses anything but a regular file, so one swapped in meanwhile cannot block either.
FILE* openRegularFile(const std::string& path, struct stat& info) {
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  FILE* file = openNative(path, "rb");
  if (file != nullptr && fstat(fileno(file), &info) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// True if path names the file whose status is given (the same file under another name).
bool isSameFile(const struct stat& file, const std::string& path) {
  struct stat other;
  return stat(path.c_str(), &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

bool allZero(const char* bytes, size_t count) {
  return count > 0 && bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0;
}

// Writes a file chunk by chunk. In a regular file, chunks of zeros are skipped over and
// left as holes (they read back as zeros), so a sparse file does not fill the disk.
class ChunkWriter {
 public:
  // overwrite: the file still holds old bytes, written over from its start (zeros
  // too) and cut after the last new byte.
  explicit ChunkWriter(FILE* file, bool overwrite = false) : file_(file), overwrite_(overwrite) {
    struct stat info;
    seekable_ = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  }

  void write(const char* bytes, size_t count) {
    if (!ok_ || count == 0) return;
    if (seekable_ && !overwrite_ && allZero(bytes, count)) {
      length_ += count;
      return;
    }
    if (position_ != length_) ok_ = fseeko(file_, static_cast<off_t>(length_), SEEK_SET) == 0;
    ok_ = ok_ && std::fwrite(bytes, 1, count, file_) == count;
    length_ += count;
    position_ = length_;
  }

  // Closes the file with its full length; true if every byte reached it.
  bool finish() {
    ok_ = ok_ && std::fflush(file_) == 0;
    if (ok_ && (overwrite_ || position_ != length_))
      ok_ = ftruncate(fileno(file_), static_cast<off_t>(length_)) == 0;
    return (std::fclose(file_) == 0) && ok_;
  }

 private:
  FILE* file_;
  bool overwrite_;
  bool seekable_ = false;
  bool ok_ = true;
  uint64_t length_ = 0;    // bytes given so far
  uint64_t position_ = 0;  // where the stream stands
};

// Appends the console form of the bytes: the table's letters in the console code page,
// every '%' doubled, every other byte as it is.
void appendConsoleBytes(const char* bytes, size_t count, std::string& out) {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> letters;
    for (int byte = 0; byte < 256; ++byte) letters[byte] = letterToConsole(static_cast<char>(byte));
    return letters;
  }();
  size_t start = out.size();
  out.resize(start + 2 * count);
  char* to = &out[start];
  for (size_t i = 0; i < count; ++i) {
    *to++ = table[static_cast<unsigned char>(bytes[i])];
    if (bytes[i] == '%') *to++ = '%';
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

// Writes the bytes to out, in the console form if toConsole; scratch holds that form.
void writeChunk(const char* bytes, size_t count, bool toConsole, ChunkWriter& out,
                std::string& scratch) {
  if (!toConsole) return out.write(bytes, count);
  scratch.clear();
  appendConsoleBytes(bytes, count, scratch);
  out.write(scratch.data(), scratch.size());
}

// Copies the rest of in to out chunk by chunk (in the console form if toConsole);
// false if in could not be read.
bool copyChunks(FILE* in, ChunkWriter& out, bool toConsole) {
  std::vector<char> chunk(kChunkSize);
  std::string scratch;
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
    writeChunk(chunk.data(), got, toConsole, out, scratch);
  }
  return !std::ferror(in);
}

// Writes the console form of source to destination (which may be the same file); false,
// nothing written, if the source cannot be read, and false if a byte did not get there.
// A source that is also the destination is read whole first (fatal if it cannot be held).
bool writeConsoleCopy(const std::string& source, const std::string& destination,
                      const std::string& sourceName) {
  struct stat info;
  FILE* in = openRegularFile(source, info);
  if (in == nullptr) return false;
  std::string whole;
  bool inPlace = isSameFile(info, destination);
  if (inPlace) {
    ChunkRead read = readUpTo(in, static_cast<uint64_t>(info.st_size), whole);
    std::fclose(in);
    if (read == ChunkRead::tooLarge) fatalError("Not enough memory for " + sourceName);
    if (read == ChunkRead::failed) return false;
  }
  FILE* out = openNative(destination, "wb");
  if (out == nullptr) {
    if (!inPlace) std::fclose(in);
    return false;
  }
  ChunkWriter writer(out);
  bool read = true;
  if (inPlace) {
    std::string scratch;
    for (size_t at = 0; at < whole.size(); at += kChunkSize) {
      writeChunk(whole.data() + at, std::min(kChunkSize, whole.size() - at), true, writer, scratch);
    }
  } else {
    read = copyChunks(in, writer, true);
    std::fclose(in);
  }
  return writer.finish() && read;
}

// The existing regular file at target open for writing over it, not emptied, once the
// disk has given it the blocks for length bytes: a disk too full for the copy leaves
// the old content as it was. Null, the file unchanged, where the space is not there.
FILE* openForOverwrite(const std::string& target, uint64_t length) {
  int descriptor = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  bool ready =
      fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && fcntl(descriptor, F_SETFL, 0) == 0;
  if (ready && length > 0 &&
      fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) {
    // No reservation on this file system: written as it comes, as before.
    ready = errno == EOPNOTSUPP || errno == ENOSYS;
    if (!ready) {
      int trimmed = ftruncate(descriptor, info.st_size);  // blocks it took past the end go
      (void)trimmed;
    }
  }
  FILE* out = ready ? fdopen(descriptor, "wb") : nullptr;  // "wb" on a descriptor cuts nothing
  if (out == nullptr) ::close(descriptor);
  return out;
}

// The stream a copy of length bytes writes to target: a temporary file beside it
// (named in temporary, with the old file's owner, group and permissions) where the
// folder takes one; otherwise the existing file itself, written over (overwrite set)
// once the disk has the room, and a device or a pipe directly. False if the target
// is there but may not be written, the disk has no room, or nothing could be opened.
bool openCopyTarget(const std::string& target, uint64_t length, FILE*& out,
                    TemporaryFile& temporary, bool& overwrite) {
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  overwrite = false;
  if (exists && !mayWriteFile(target)) return false;
  if ((!exists || S_ISREG(old.st_mode)) && createTemporaryBeside(target, 0666, temporary)) {
    if ((!exists || takeOwnerAndMode(temporary.descriptor, old)) &&
        (out = fdopen(temporary.descriptor, "wb")) != nullptr) {
      return true;
    }
    ::close(temporary.descriptor);
    unlink(temporary.name.c_str());
    temporary = TemporaryFile();
  }
  if (exists && S_ISREG(old.st_mode)) {
    out = openForOverwrite(target, length);
    overwrite = true;
  } else {
    out = openNative(target, "wb");
  }
  return out != nullptr;
}

// execute's steps 1, 2 and 4 around a start: the folder ends with a separator (empty
// means the current folder; the caller's string changes), both texts must fit their
// 300-byte buffers, and a start that fails is fatal with the command line.
void startInFolder(std::string& folder, const std::string& commandLine,
                   const std::function<bool(char* command, const char* folder)>& start) {
  if (folder.empty()) {
    folder = "./";
  } else if (folder.back() != '\\' && folder.back() != '/') {
    folder += '\\';
  }
  if (commandLine.size() >= kExecuteBufferSize || folder.size() >= kExecuteBufferSize) {
    fatalError("Pb execution " + commandLine);
  }
  char commandBuffer[kExecuteBufferSize];
  char folderBuffer[kExecuteBufferSize];
  textTools.copyToBuffer(commandLine, commandBuffer, sizeof commandBuffer);
  textTools.copyToBuffer(folder, folderBuffer, sizeof folderBuffer);
  if (!start(commandBuffer, folderBuffer)) fatalError("Pb execution " + commandLine);
}
}  // namespace

// --- whole files -------------------------------------------------------------

bool FileTools::copyFile(const std::string& source, const std::string& destination) const {
  struct stat info;
  FILE* in = openRegularFile(nativePath(source), info);
  if (in == nullptr) return false;                  // missing, unreadable, or not a file
  if (isSameFile(info, nativePath(destination))) {  // nothing to copy; "wb" would empty it
    std::fclose(in);
    return true;
  }
  FILE* out = nullptr;
  TemporaryFile temporary;
  bool overwrite = false;
  const std::string target = resolvedFile(nativePath(destination));
  if (!openCopyTarget(target, static_cast<uint64_t>(info.st_size), out, temporary, overwrite)) {
    std::fclose(in);
    return false;
  }
  ChunkWriter writer(out, overwrite);
  bool read = copyChunks(in, writer, false);
  std::fclose(in);
  bool copied = writer.finish() && read;
  if (temporary.name.empty()) return copied;
  // The new content takes the name only once every byte is there.
  copied = copied && std::rename(temporary.name.c_str(), target.c_str()) == 0;
  if (!copied) unlink(temporary.name.c_str());
  return copied;
}

void FileTools::renameFile(const std::string& oldName, const std::string& newName) const {
  if (!fileExists(oldName)) fatalError("Error renaming " + oldName);
  std::rename(nativePath(oldName).c_str(), nativePath(newName).c_str());
}

void FileTools::deleteFile(const std::string& name) const {
  if (!fileExists(name)) fatalError("Error deleting " + name);
  std::remove(nativePath(name).c_str());
}

void FileTools::deleteMatching(const std::string& folder, const std::string& pattern) const {
  std::vector<std::string> names;
  const std::string fullPattern = folder + "\\" + pattern;
  listFiles(fullPattern, names, false, false);
  // Each entry by the name the listing found, in the folder it was listed in (the
  // pattern's folder part included): only the folders' separators are converted, a
  // backslash in the name is part of it. Whatever the entry is (a file, a link,
  // dangling or not, a pipe, a device), it is removed, never opened; only one that
  // vanished (or became a folder) since the listing is fatal.
  const std::string listedFolder = pathTools.folderOf(fullPattern, true);
  const std::string nativeFolder = nativePath(pathTools.folderOf(fullPattern, false));
  for (const std::string& name : names) {
    const std::string path = nativeFolder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
      fatalError("Error deleting " + listedFolder + name);
    }
    std::remove(path.c_str());
  }
}

// --- folders -------------------------------------------------------------------

bool FileTools::createFolder(const std::string& path) const {
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool FileTools::removeFolder(const std::string& path) const {
  return RemoveDirectoryA(path.c_str()) != 0;
}

std::string FileTools::currentFolder() const {
  char buffer[kCurrentFolderBufferSize];
  uint32_t length = GetCurrentDirectoryA(sizeof buffer, buffer);
  if (length == 0 || length >= sizeof buffer) return "";  // failed, or did not fit
  return std::string(buffer, length);
}

// --- listings ------------------------------------------------------------------

void FileTools::listFiles(const std::string& pattern, std::vector<std::string>& out,
                          bool includeFolders, bool fullPaths) const {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  std::string prefix = pathTools.folderOf(pattern, true);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder && !includeFolders) continue;
    out.push_back(fullPaths ? prefix + found.cFileName : std::string(found.cFileName));
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void FileTools::listFolders(const std::string& folder, std::vector<std::string>& out,
                            bool includeDotNames) const {
  for (const std::string& name : entryNames(folder)) {
    if (!pathTools.extensionOf(name).empty()) continue;
    if (name[0] == '.' && !includeDotNames) continue;
    out.push_back(name);
  }
}

void FileTools::listByExtension(const std::string& folder, std::vector<std::string>& out,
                                const std::string& extension, bool includeNoExtension) const {
  for (const std::string& name : entryNames(folder)) {
    if (name.empty()) continue;
    std::string nameExtension = pathTools.extensionOf(name);
    if (nameExtension.empty() && !includeNoExtension) continue;
    if (!extension.empty() && nameExtension != extension) continue;
    out.push_back(name);
  }
}

// --- console conversion and the command runner -----------------------------------

void FileTools::convertToConsole(const std::string& source, const std::string& destination) const {
  // The whole source, chunk by chunk through the table with '%' doubled, to the
  // destination ("wb").
  writeConsoleCopy(nativePath(source), nativePath(destination), source);
}

void FileTools::execute(std::string& folder, const std::string& commandLine) const {
  startInFolder(folder, commandLine, [&](char* command, const char* folderText) {
    // 3. Start it.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    return CreateProcessA(nullptr, command, nullptr, nullptr, 0, 0, nullptr, folderText, &startup,
                          &process) != 0;
  });
  // 5. No waiting; this platform hands out no process or thread handles to close.
}

void FileTools::runCommands(const std::string& folder, const std::vector<std::string>& commands,
                            bool pause) const {
  // 1.-3. The commands, then the pause lines, each with CR LF.
  std::string text;
  for (const std::string& command : commands) text += command + "\r\n";
  if (pause) text += std::string(kPauseBanner) + "\r\n" + kPauseKey + "\r\n";
  // 4. The record in the current folder, in the console code page: a new file made
  //    whole and renamed over the name, never written through whatever stands there.
  std::string fileBytes;
  appendConsoleBytes(text.data(), text.size(), fileBytes);
  if (!replaceFileWithBytes(kBatchFile, fileBytes)) {
    fatalError("Pb execution " + std::string(kBatchFile));
  }
  // 5. Started in the folder from the text held here, as the caller gave it; the
  //    file is never read back to decide what runs.
  std::string folderCopy = folder;
  startInFolder(folderCopy, kBatchFile, [&](char*, const char* folderText) {
    PROCESS_INFORMATION process = {};
    return startBatchText(kBatchFile, text, folderText, &process) != 0;
  });
}

void FileTools::runCommand(const std::string& folder, const std::string& command,
                           bool pause) const {
  runCommands(folder, {command}, pause);
}
