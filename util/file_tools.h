// File probes: existence and size. Stateless; one global instance, fileTools.
// Neither probe reports errors: absence and unreadability give false and 0.
#pragma once

#include <string>

class FileTools {
 public:
  // True if the path can be opened for reading as a regular file (directories give false).
  bool fileExists(const std::string& path) const;
  // Length of the file in bytes; 0 when it cannot be opened.
  int fileSize(const std::string& path) const;
};

extern FileTools fileTools;
