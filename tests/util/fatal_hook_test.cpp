// The program's own fatal policy through setFatalErrorHook: a hook that throws
// carries on without a report, one that returns leaves the default report, and
// removing the hook brings the default back (ERROR.txt, status 0).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/test_support.h"
#include "util/fatal_error.h"

namespace {

using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;

std::string seen;

void throwIt(const std::string& message) { throw std::runtime_error(message); }
void remember(const std::string& message) { seen = message; }

TEST(FatalHook, ThrowingHookLetsTheProgramCarryOn) {
  TempDir dir;
  ChildEnd end = runInChild(dir.path(), [] {
    setFatalErrorHook(throwIt);
    try {
      fatalError("Images/A1.bmp");
    } catch (const std::runtime_error& error) {
      if (std::string(error.what()) == "Images/A1.bmp") std::exit(7);
    }
  });
  EXPECT_EQ(end.exitStatus, 7);
  EXPECT_FALSE(end.reportWritten);
}

TEST(FatalHook, ReturningOrRemovedHookLeavesTheDefaultReport) {
  TempDir dir;
  const std::string message =
      "Error FMOD mal cod\xE9 - CodeBlocks \xE7"
      "a pue.";
  ChildEnd returned = runInChild(dir.path(), [&] {
    setFatalErrorHook(remember);
    fatalError(message);
  });
  EXPECT_EQ(returned.exitStatus, 0);
  EXPECT_EQ(returned.report, message);

  ChildEnd removed = runInChild(dir.path(), [&] {
    setFatalErrorHook(throwIt);
    setFatalErrorHook(nullptr);
    fatalError(message);
  });
  EXPECT_EQ(removed.exitStatus, 0);
  EXPECT_EQ(removed.report, message);
}

}  // namespace
