// A full disk for the file tests: a small tmpfs mounted on a temporary folder (only
// root may mount one), filled to its last block by a filler file that the test can
// shrink to leave room for what it writes first. Unmounted when the object goes.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/hostile_rig.h"
#include "tests/support/test_support.h"

namespace testsupport {

class FullDisk {
 public:
  explicit FullDisk(const std::string& size = "256k") {
    if (!runningAsRoot()) {
      why_ = "mounting a small file system to fill needs root";
      return;
    }
    std::string options = "size=" + size + ",mode=0755";
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = "no tmpfs could be mounted here";
      return;
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Empty when the disk is there; else why the test cannot run.
  const std::string& whyNot() const { return why_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::string& path() const { return dir_.path(); }

  // Writes the filler until the disk takes no more byte.
  void fill() {
    int descriptor = open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char> block(4096, 'f');
    while (write(descriptor, block.data(), block.size()) > 0) {
    }
    while (write(descriptor, block.data(), 1) > 0) {
    }
    close(descriptor);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testsupport
