// File operations of the toolkit, one global instance: fileTools. Stateless.
//  - probes: existence and size, which never report errors (false and 0);
//  - whole files: copy, rename, delete (renaming or deleting a missing file is
//    fatal), deleting every file that matches a wildcard pattern;
//  - folders: create, remove, the current folder, three kinds of listing;
//  - the command runner: a batch file "LastCommand.bat" in the current folder,
//    converted to the console code page and started as a process in a chosen
//    folder, and the start of a single command line.
// Paths are byte strings; '/' and '\\' both separate folders.
//
// Example:
//
//     if (fileTools.fileExists("scores.txt")) fileTools.copyFile("scores.txt", "scores.bak");
//     std::vector<std::string> names;
//     fileTools.listByExtension("Images", names, "png", false);  // the PNG files, no others
//
// Failures: probes, copies and listings give false, 0 or nothing; renaming or
// deleting a missing file, a command that cannot be written or started and a file
// too large for memory end the process through fatalError.
// Depends on: the platform's folder and process calls (platform/win32_files.h,
// win32_process.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class FileTools {
 public:
  // True if the path names a regular file this process may read; found with stat, so a
  // named pipe, a device or a folder gives false without ever being opened.
  bool fileExists(const std::string& path) const;
  // Length in bytes of the regular file fileExists accepts, 0 otherwise; a file larger
  // than 2 GiB - 1 bytes gives 2147483647 (INT_MAX), never a wrapped-around value.
  int fileSize(const std::string& path) const;
  // The whole file in bytes, whatever its length (at most the length it had when opened,
  // only those actually read, so a file that changes meanwhile never overruns); false,
  // bytes empty, if it cannot be opened or a read fails (never taken for its end);
  // fatal ("Not enough memory for " + path) if it cannot be held in memory.
  bool readWholeFile(const std::string& path, std::string& bytes) const;
  // The same for a file open for reading at its start (left open); name is the path
  // for the fatal message.
  bool readOpenFile(FILE* file, const std::string& name, std::string& bytes) const;

  // Copies the whole source to the destination; false if the source does not exist or
  // the destination cannot be written. The copy is made in a temporary file beside the
  // destination (its permissions, owner and group where it exists) and renamed over
  // it, so a failed copy leaves the old destination as it was; a link at the
  // destination keeps leading to the file, which is replaced. Where the folder takes
  // no new file (or the owner cannot be kept) the destination is written over in
  // place, once the disk has given it room for the whole copy (a disk too full leaves
  // it as it was); a device or a pipe (one with a reader) is written directly.
  bool copyFile(const std::string& source, const std::string& destination) const;
  // Renames the file; fatal ("Error renaming " + oldName) if it does not exist.
  void renameFile(const std::string& oldName, const std::string& newName) const;
  // Deletes the file; fatal ("Error deleting " + name) if it does not exist.
  void deleteFile(const std::string& name) const;
  // Deletes every file (not folder) of folder whose name matches the wildcard pattern;
  // a folder part of the pattern is a folder inside folder, where the entries are
  // listed and deleted.
  void deleteMatching(const std::string& folder, const std::string& pattern) const;

  // Creates the folder; true on success.
  bool createFolder(const std::string& path) const;
  // Removes the folder, which must be empty; true on success.
  bool removeFolder(const std::string& path) const;
  // The current folder; empty if it does not fit 556 bytes with its zero.
  std::string currentFolder() const;

  // Appends the entries matching the wildcard pattern (folders only if includeFolders),
  // each prefixed with the pattern's folder and a backslash if fullPaths
  // ("Images\\ship.png": the toolkit reads such paths, other libraries want '/').
  // '*' and '?' match ignoring ASCII case; the names come sorted by name, ignoring
  // ASCII case; "*" also matches "." and "..".
  void listFiles(const std::string& pattern, std::vector<std::string>& out, bool includeFolders,
                 bool fullPaths) const;
  // Appends the folder's entry names that have no extension (pathTools.extensionOf
  // gives none: no dot after the first character but a last one): folders, but
  // files without an extension too, and no folder named with a dot ("v1.2").
  // Names starting with '.' only if includeDotNames. In the folder's own order.
  void listFolders(const std::string& folder, std::vector<std::string>& out,
                   bool includeDotNames) const;
  // Appends the folder's entry names whose extension is exactly extension, given
  // without its dot and compared with its case ("png" does not take "A.PNG"; any
  // if it is empty); names without an extension only if includeNoExtension. In the
  // folder's own order.
  void listByExtension(const std::string& folder, std::vector<std::string>& out,
                       const std::string& extension, bool includeNoExtension) const;

  // Writes source to destination (may be the same file) in the console code page,
  // every '%' doubled; nothing is written if the source cannot be read.
  void convertToConsole(const std::string& source, const std::string& destination) const;
  // Starts commandLine as a process in folder, which gets a trailing backslash (or is
  // "./" when empty), without waiting; fatal ("Pb execution " + commandLine) if the
  // process cannot be started or either text does not fit 300 bytes with its zero.
  void execute(std::string& folder, const std::string& commandLine) const;
  // Writes the commands (and the pause lines if pause) to "LastCommand.bat" in the
  // current folder in the console code page and starts them in folder. The file is
  // made new (a link planted at its name is replaced, never written through) and is
  // only the record of what runs: the commands run from the text held in memory.
  // Fatal ("Pb execution LastCommand.bat") if it cannot be written or started, or a
  // command holds a zero byte.
  void runCommands(const std::string& folder, const std::vector<std::string>& commands,
                   bool pause) const;
  // runCommands with the single command.
  void runCommand(const std::string& folder, const std::string& command, bool pause) const;
};

extern FileTools fileTools;
