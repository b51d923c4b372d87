// Checks on a built tool run as a user would (testsupport::runTool: no shell,
// its own working folder, standard output and error captured, a deadline).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace tooltest {

using testsupport::ChildEnd;
using testsupport::kDejaVuSans;
using testsupport::runTool;

// A fatal end as the tools print it: exited with status, errors on standard error,
// nothing on standard output and no ERROR.txt left in dir.
inline void expectPrintedFailure(const ChildEnd& end, const std::string& errors, int status,
                                 const testsupport::TempDir& dir) {
  EXPECT_TRUE(end.exitedNormally) << "signal " << end.signal;
  EXPECT_EQ(end.exitStatus, status);
  EXPECT_EQ(end.errors, errors);
  EXPECT_EQ(end.output, "");
  EXPECT_FALSE(testsupport::fileIsThere(dir.file("ERROR.txt")));
}

}  // namespace tooltest
