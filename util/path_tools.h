// Path operations on byte strings. Both '/' and '\\' separate folders; the last
// one in the path counts. Stateless; one global instance, pathTools.
//
// Failures: none; every operation gives a result for any text.
// Depends on: nothing but the C++ library.
#pragma once

#include <string>

class PathTools {
 public:
  // Text after the last '.' found from the second character on; empty when there
  // is none or the dot ends the path. The scan does not stop at separators.
  std::string extensionOf(const std::string& path) const;
  // Part after the last separator; the whole path if there is none.
  std::string fileNameOf(const std::string& path) const;
  // Part before the last separator (plus a backslash if withSeparator); empty if none.
  std::string folderOf(const std::string& path, bool withSeparator) const;
  // The path cut before the dot that extensionOf uses; unchanged if there is none.
  std::string stripExtension(const std::string& path) const;
  // fileNameOf(stripExtension(path)).
  std::string baseNameOf(const std::string& path) const;
};

extern PathTools pathTools;
