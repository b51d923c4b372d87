// The exit statuses a test's child process ends with on its own, one meaning each,
// so a failing check can tell which step of the child went wrong. Every status a
// child returns through _exit outside a test's own small numbers is one of these.
#pragma once

namespace testsupport {

enum ChildStatus : int {
  kChildReturned = 99,   // the body given to runInChild returned
  kChildNoFolder = 98,   // could not enter the folder it works in
  kChildNoStreams = 97,  // could not set up a standard stream or a descriptor it reads
  kChildThrew = 96,      // the body given to runInChild threw
  kChildNoExec = 95,     // runTool could not start the program
  kChildNoUser = 94,     // could not become the ordinary user (becomeOrdinaryUser)
  kChildNoFilter = 93,   // could not install a system call filter the test needs
};

}  // namespace testsupport
