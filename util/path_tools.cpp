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
