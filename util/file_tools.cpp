#include "util/file_tools.h"

#include <climits>
#include <cstdio>
#include <new>

#include "platform/native_path.h"

FileTools fileTools;

namespace {
// The largest file the toolkit reads whole: what the int of fileSize can tell.
const uint64_t kLargestWholeFile = INT_MAX;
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
  // Sized on the open file itself, so what was measured is what is read.
  uint64_t size = openFileSize(file);
  bool whole = size <= kLargestWholeFile;
  if (whole) {
    try {
      bytes.assign(static_cast<size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
      whole = false;
    }
  }
  if (whole) {
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
    whole = !std::ferror(file);
  }
  std::fclose(file);
  if (!whole) std::string().swap(bytes);
  return whole;
}
