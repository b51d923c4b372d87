#include "util/file_tools.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "util/fatal_error.h"

FileTools fileTools;

namespace {
// On this platform fopen("r") succeeds on a directory; a directory is not a file.
bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Appends at most length bytes of the file, read in chunks (only those actually there,
// should it have shrunk); false if they cannot be held in memory.
bool readUpTo(FILE* file, uint64_t length, std::string& bytes) {
  const size_t kChunk = size_t{1} << 20;
  try {
    if (length > bytes.max_size()) return false;
    bytes.reserve(static_cast<size_t>(length));
    std::vector<char> chunk(kChunk);
    size_t got = 0;
    for (uint64_t left = length; left > 0; left -= got) {
      got =
          std::fread(chunk.data(), 1, static_cast<size_t>(std::min<uint64_t>(left, kChunk)), file);
      if (got == 0) break;
      bytes.append(chunk.data(), got);
    }
  } catch (const std::exception&) {  // bad_alloc or length_error
    bytes.clear();
    bytes.shrink_to_fit();
    return false;
  }
  return true;
}
}  // namespace

bool FileTools::fileExists(const std::string& path) const {
  if (isDirectory(path)) return false;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

int FileTools::fileSize(const std::string& path) const {
  if (isDirectory(path)) return 0;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 0;
  long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  std::fclose(file);
  return size < 0 ? 0 : static_cast<int>(size);
}

bool FileTools::readWholeFile(const std::string& path, std::string& bytes) const {
  bytes.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // The length it has now, 64-bit, so a file past what an int holds is read whole.
  struct stat info;
  uint64_t length = fstat(fileno(file), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  bool heldInMemory = readUpTo(file, length, bytes);
  std::fclose(file);
  if (!heldInMemory) fatalError("Not enough memory for " + path);
  return true;
}
