// A virtual X server of a test's own (Xvfb on a display number it picks), started
// WITHOUT -noreset: like a kiosk session, it resets whenever its last client
// leaves. Tests that send keys, move the focus or resize windows use one, so
// windows of tests running at the same time on the shared server cannot take
// their input. Stopped (and waited for) on destruction.
#pragma once

#include <string>

namespace testsupport {

class PrivateXServer {
 public:
  PrivateXServer();  // starts the server; display() is empty when that failed
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& display() const { return display_; }  // ":N"
  // Sets DISPLAY to this server for the rest of the process.
  void makeDefault() const;

 private:
  int pid_ = -1;
  std::string display_;
};

}  // namespace testsupport
