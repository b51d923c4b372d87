// Path operations of pathTools on byte strings; see util/path_tools.h.
#include "util/path_tools.h"

PathTools pathTools;

std::string PathTools::extensionOf(const std::string& path) const {
  if (path.size() < 2) return "";
  size_t lastDot = std::string::npos;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '.') lastDot = i;
  }
  if (lastDot == std::string::npos || lastDot + 1 == path.size()) return "";
  return path.substr(lastDot + 1);
}

namespace {
size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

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
  if (path.size() < 2) return path;
  size_t lastDot = path.find_last_of('.');
  if (lastDot == std::string::npos || lastDot == 0) return path;  // a dot at index 0 never counts
  return path.substr(0, lastDot);
}

std::string PathTools::baseNameOf(const std::string& path) const {
  return fileNameOf(stripExtension(path));
}
