// Path operations of pathTools on byte strings; see util/path_tools.h.
#include "util/path_tools.h"

PathTools pathTools;

namespace {
// The last '.' from the second character on (a dot at index 0 never counts); npos if none.
size_t extensionDot(const std::string& path) {
  size_t lastDot = path.find_last_of('.');
  return lastDot == 0 ? std::string::npos : lastDot;
}

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

std::string PathTools::extensionOf(const std::string& path) const {
  size_t lastDot = extensionDot(path);
  if (lastDot == std::string::npos || lastDot + 1 == path.size()) return "";
  return path.substr(lastDot + 1);
}

std::string PathTools::fileNameOf(const std::string& path) const {
  size_t separator = lastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string PathTools::folderOf(const std::string& path, bool withSeparator) const {
  size_t separator = lastSeparator(path);
  if (separator == std::string::npos) return "";
  return path.substr(0, separator) + (withSeparator ? "\\" : "");
}

std::string PathTools::stripExtension(const std::string& path) const {
  size_t lastDot = extensionDot(path);
  return lastDot == std::string::npos ? path : path.substr(0, lastDot);
}

std::string PathTools::baseNameOf(const std::string& path) const {
  return fileNameOf(stripExtension(path));
}
