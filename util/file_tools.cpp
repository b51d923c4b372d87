#include "util/file_tools.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/native_path.h"
#include "util/fatal_error.h"

FileTools fileTools;

namespace {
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

// stat, not fopen: a named pipe would keep fopen waiting for a writer.
bool FileTools::fileExists(const std::string& path) const {
  return isReadableRegularFileNative(nativePath(path));
}

int FileTools::fileSize(const std::string& path) const {
  uint64_t size = 0;
  if (!isReadableRegularFileNative(nativePath(path)) ||
      !regularFileSizeNative(nativePath(path), size)) {
    return 0;
  }
  return size > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

bool FileTools::readWholeFile(const std::string& path, std::string& bytes) const {
  bytes.clear();
  FILE* file = openPath(path, "rb");
  if (file == nullptr) return false;
  // The length the open file has now, 64-bit, so a file past what an int holds is
  // read whole; what was measured is what is read.
  uint64_t length = openFileSize(file);
  bool heldInMemory = readUpTo(file, length, bytes);
  std::fclose(file);
  if (!heldInMemory) fatalError("Not enough memory for " + path);
  return true;
}
