// fileTools: probes and whole-file reads, file and folder operations, listings and
// the command runner; see util/file_tools.h. Paths reach the C library and the
// platform calls with '\\' turned into '/', so both separators work as on the
// desktop platform (a name that holds a backslash is reached only by
// deleteMatching, through the listing); names in fatal messages are the caller's,
// unchanged. Sizes are 64-bit throughout.
//
// Depends on pathTools, textTools and platform/ (paths and whole-file reads, file
// copies and replacement, win32_files, the batch translation and win32_process, the
// console code page), which make every call of the system.
#include "util/file_tools.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/console_code_page.h"
#include "platform/file_copy.h"
#include "platform/file_replacement.h"
#include "platform/native_path.h"
#include "platform/win32_files.h"
#include "platform/win32_process.h"
#include "util/fatal_error.h"
#include "util/path_tools.h"
#include "util/text_tools.h"

FileTools fileTools;

// --- probes and whole-file reads --------------------------------------------------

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
  WholeRead read = readOpenFileUpTo(file, openFileSize(file), bytes);
  if (read == WholeRead::tooLarge) fatalError("Not enough memory for " + name);
  if (read == WholeRead::failed) bytes.clear();
  return read == WholeRead::whole;
}

namespace {
const char kBatchFile[] = "LastCommand.bat";
const char kPauseBanner[] =
    "@echo ------------------------- Press Any Key ------------------------------";
const char kPauseKey[] = "@GetKey";
const size_t kExecuteBufferSize = 300;  // command line and folder, each with its zero
const uint32_t kCurrentFolderBufferSize = 556;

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
  return copyFileNative(nativePath(source), nativePath(destination));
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
    if (!isNonFolderEntryNative(path)) {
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
  for (const std::string& name : entryNamesNative(nativePath(folder))) {
    if (!pathTools.extensionOf(name).empty()) continue;
    if (name[0] == '.' && !includeDotNames) continue;
    out.push_back(name);
  }
}

void FileTools::listByExtension(const std::string& folder, std::vector<std::string>& out,
                                const std::string& extension, bool includeNoExtension) const {
  for (const std::string& name : entryNamesNative(nativePath(folder))) {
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
  CopyResult copied =
      writeConvertedCopy(nativePath(source), nativePath(destination), appendConsoleBytes);
  if (copied == CopyResult::tooLarge) fatalError("Not enough memory for " + source);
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
  // 5. Started in the folder: the shell runs the translation of the text held here,
  //    as the caller gave it; the file is never read back to decide what runs.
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
