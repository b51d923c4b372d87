// Scratch file for the fuzz targets whose code under test reads a stream itself
// (the record reader; every decoder is fed memory instead): each input is
// written to a real file that the code then reads through its ordinary API. The
// file lives in /dev/shm when it exists (memory, so the many writes and syncs are
// cheap), otherwise in /tmp; it is created once per process and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzfile {

// Path of this process's scratch file, made on first use.
inline const std::string& scratchPath() {
  static std::string path = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zentrova-fuzz-XXXXXX"
                                                        : "/tmp/zentrova-fuzz-XXXXXX";
    int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) std::abort();
    close(descriptor);
    return pattern;
  }();
  static bool removalRegistered = [] {
    return std::atexit([] { std::remove(scratchPath().c_str()); }) == 0;
  }();
  (void)removalRegistered;
  return path;
}

// Replaces the scratch file's contents with the bytes; returns its path.
inline const std::string& writeScratch(const unsigned char* bytes, size_t size) {
  const std::string& path = scratchPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

}  // namespace fuzzfile
