#include "util/file_tools.h"

#include <sys/stat.h>

#include <cstdio>

FileTools fileTools;

namespace {
// On this platform fopen("r") succeeds on a directory; a directory is not a file.
bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
  bytes.assign(static_cast<size_t>(fileSize(path)), '\0');
  bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
  std::fclose(file);
  return true;
}
