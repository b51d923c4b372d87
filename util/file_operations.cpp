// File and folder operations, listings and the command runner of fileTools; see
// util/file_tools.h. Paths reach the C library and the platform calls with '\\'
// turned into '/', so both separators work as on the desktop platform; names in
// fatal messages are the caller's, unchanged.
//
// Depends on the file records, pathTools, textTools and platform/win32_*.
#include <dirent.h>

#include <cstdio>

#include "platform/console_code_page.h"
#include "platform/win32_files.h"
#include "platform/win32_process.h"
#include "util/fatal_error.h"
#include "util/file_records.h"
#include "util/file_tools.h"
#include "util/path_tools.h"
#include "util/text_tools.h"

namespace {
const char kBatchFile[] = "LastCommand.bat";
const char kPauseBanner[] =
    "@echo ------------------------- Press Any Key ------------------------------";
const char kPauseKey[] = "@GetKey";
const size_t kExecuteBufferSize = 300;  // command line and folder, each with its zero
const uint32_t kCurrentFolderBufferSize = 556;

// Writes the bytes as the whole file ("wb"); false if it cannot be created.
bool writeWhole(const std::string& path, const std::string& bytes) {
  FileWriter writer;
  if (!writer.open(path)) return false;
  writer.writeText(bytes, false);
  writer.close();
  return true;
}

// Every entry name of the folder in stream order; none if it cannot be opened.
std::vector<std::string> entryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* stream = opendir(nativePath(folder).c_str());
  if (stream == nullptr) return names;
  while (dirent* entry = readdir(stream)) names.push_back(entry->d_name);
  closedir(stream);
  return names;
}
}  // namespace

// --- whole files -------------------------------------------------------------

bool FileTools::copyFile(const std::string& source, const std::string& destination) const {
  std::string bytes;
  if (!fileExists(nativePath(source)) || !readWholeFile(nativePath(source), bytes)) return false;
  return writeWhole(nativePath(destination), bytes);
}

void FileTools::renameFile(const std::string& oldName, const std::string& newName) const {
  if (!fileExists(nativePath(oldName))) fatalError("Error renaming " + oldName);
  std::rename(nativePath(oldName).c_str(), nativePath(newName).c_str());
}

void FileTools::deleteFile(const std::string& name) const {
  if (!fileExists(nativePath(name))) fatalError("Error deleting " + name);
  std::remove(nativePath(name).c_str());
}

void FileTools::deleteMatching(const std::string& folder, const std::string& pattern) const {
  std::vector<std::string> names;
  listFiles(folder + "\\" + pattern, names, false, false);
  for (const std::string& name : names) deleteFile(folder + "\\" + name);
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
  // 1. The whole source.
  std::string input;
  if (!readWholeFile(nativePath(source), input)) return;
  // 2. Byte by byte through the table, '%' doubled.
  std::string output;
  output.reserve(input.size());
  for (char ch : input) {
    output += letterToConsole(ch);
    if (ch == '%') output += '%';
  }
  // 3. The whole output to the destination.
  writeWhole(nativePath(destination), output);
}

void FileTools::execute(std::string& folder, const std::string& commandLine) const {
  // 1. The folder ends with a separator; empty means the current folder.
  if (folder.empty()) {
    folder = "./";
  } else if (folder.back() != '\\' && folder.back() != '/') {
    folder += '\\';
  }
  // 2. Both into buffers of 300 bytes; what does not fit is refused.
  if (commandLine.size() >= kExecuteBufferSize || folder.size() >= kExecuteBufferSize) {
    fatalError("Pb execution " + commandLine);
  }
  char commandBuffer[kExecuteBufferSize];
  char folderBuffer[kExecuteBufferSize];
  textTools.copyToBuffer(commandLine, commandBuffer, sizeof commandBuffer);
  textTools.copyToBuffer(folder, folderBuffer, sizeof folderBuffer);
  // 3. Start it.
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandBuffer, nullptr, nullptr, 0, 0, nullptr, folderBuffer,
                      &startup, &process)) {
    // 4. It could not be started.
    fatalError("Pb execution " + commandLine);
  }
  // 5. No waiting; this platform hands out no process or thread handles to close.
}

void FileTools::runCommands(const std::string& folder, const std::vector<std::string>& commands,
                            bool pause) const {
  // 1. The batch file in the current folder.
  FileWriter batch;
  batch.open(kBatchFile);
  // 2. The commands, each with CR LF.
  batch.writeLines(commands);
  // 3. The pause lines.
  if (pause) {
    batch.writeText(kPauseBanner, true);
    batch.writeText(kPauseKey, true);
  }
  // 4. Closed, then converted in place.
  batch.close();
  convertToConsole(kBatchFile, kBatchFile);
  // 5. Started in the folder.
  std::string folderCopy = folder;
  execute(folderCopy, kBatchFile);
}

void FileTools::runCommand(const std::string& folder, const std::string& command,
                           bool pause) const {
  runCommands(folder, {command}, pause);
}
