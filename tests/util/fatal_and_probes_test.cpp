// The fatal report (in child processes) and the small probes and number texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "tests/support/hostile_rig.h"
#include "tests/support/test_support.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/path_tools.h"
#include "util/text_tools.h"

using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;

namespace {

TEST(FatalError, WritesExactlyTheMessageAndExitsWithZero) {
  const std::string messages[] = {"x", "Images/A1.bmp",
                                  "Error FMOD mal cod\xE9 - CodeBlocks \xE7"
                                  "a pue."};
  for (const std::string& message : messages) {
    TempDir folder;
    testsupport::writeFile(folder.file("ERROR.txt"), "an older, longer report");
    ChildEnd end = runInChild(folder.path(), [&] { fatalError(message); });
    EXPECT_TRUE(end.exitedNormally);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, message);  // overwritten, no line end
  }
}

TEST(FatalError, UnwritableFolderStillEndsWithZero) {
  TempDir folder;
  chmod(folder.path().c_str(), 0500);
  ChildEnd end = runInChild(folder.path(), [] { fatalError("lost"); });
  chmod(folder.path().c_str(), 0700);
  EXPECT_EQ(end.exitStatus, 0);
  if (geteuid() != 0) {
    EXPECT_FALSE(end.reportWritten);  // root writes anyway
  }
}

// Where ERROR.txt cannot be written the same bytes reach standard error, followed
// by a line feed; where it can, standard error stays empty. Read-only cases run
// as the user nobody when the tests run as root (root ignores permissions).
TEST(FatalError, AReportThatCannotBeWrittenGoesToStandardErrorAsWell) {
  const std::string message =
      "Error FMOD mal cod\xE9 - CodeBlocks \xE7"
      "a pue.";
  struct Case {
    const char* name;
    bool rootOnly;        // needs a second user to make the folder another user's
    bool ordinaryUser;    // the child runs as nobody when the tests run as root
    bool lockedFolder;    // no new file in the folder (immutable for root)
    const char* inPlace;  // what stands at ERROR.txt: "", "folder" or "read-only file"
    bool written;         // the report can be written after all
  };
  const Case cases[] = {
      {"writable folder", false, false, false, "", true},
      {"folder of another user", true, true, false, "", false},
      {"locked folder", false, false, true, "", false},
      {"ERROR.txt is a folder", false, false, false, "folder", false},
      {"ERROR.txt is a read-only file", false, true, false, "read-only file", false},
  };
  std::string skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rootOnly && !testsupport::runningAsRoot()) continue;
    TempDir folder;
    TempDir capture;
    const std::string errors = capture.file("stderr.txt");
    if (std::string(c.inPlace) == "folder") mkdir(folder.file("ERROR.txt").c_str(), 0755);
    if (std::string(c.inPlace) == "read-only file") {
      testsupport::writeFile(folder.file("ERROR.txt"), "old");
      chmod(folder.file("ERROR.txt").c_str(), 0444);
    }
    chmod(folder.path().c_str(), 0755);
    std::optional<testsupport::LockedFolder> locked;
    if (c.lockedFolder && !locked.emplace(folder.path()).locked()) {
      skipped = testsupport::kNoImmutableFlag;
      continue;
    }
    ChildEnd end = testsupport::runBounded(folder.path(), [&] {
      testsupport::sendStandardErrorTo(errors);
      if (c.ordinaryUser) testsupport::becomeOrdinaryUser();
      fatalError(message);
    });
    locked.reset();
    EXPECT_TRUE(end.exitedNormally);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(testsupport::readFile(errors), c.written ? "" : message + "\n");
    if (c.written) {
      EXPECT_EQ(end.report, message);
    } else {
      EXPECT_NE(end.report, message);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "locked folder: " << skipped;
}

// Whatever stands at "ERROR.txt" (a link to another file, a hard link, a link to
// nowhere) gives way to a new report: nothing is written through it.
TEST(FatalError, ALinkPlantedAtTheReportIsReplacedNeverWrittenThrough) {
  TempDir folder;
  const std::string report = folder.file("ERROR.txt");
  const std::string victim = folder.file("victim.txt");
  const std::string nowhere = folder.file("elsewhere/made.txt");
  ASSERT_EQ(mkdir(folder.file("elsewhere").c_str(), 0700), 0);
  testsupport::writeFile(victim, "precious");
  for (const auto& plant : testsupport::linksPlantedAt(report, victim, nowhere)) {
    ASSERT_EQ(plant(), 0);
    ChildEnd end = runInChild(
        folder.path(), [] { fatalError("the reason"); }, 10);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, "the reason");
    struct stat info;
    ASSERT_EQ(lstat(report.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(testsupport::readFile(victim), "precious");
    EXPECT_FALSE(testsupport::fileIsThere(nowhere));
    unlink(report.c_str());
  }
}

TEST(FileTools, ExistenceAndSize) {
  TempDir folder;
  testsupport::writeFile(folder.file("five"), "a\r\nbc");
  testsupport::writeFile(folder.file("empty"), "");
  EXPECT_TRUE(fileTools.fileExists(folder.file("five")));
  EXPECT_TRUE(fileTools.fileExists(folder.file("empty")));
  EXPECT_FALSE(fileTools.fileExists(folder.file("missing")));
  EXPECT_FALSE(fileTools.fileExists(folder.path()));  // a directory is not a file
  EXPECT_EQ(fileTools.fileSize(folder.file("five")), 5);
  EXPECT_EQ(fileTools.fileSize(folder.file("empty")), 0);
  EXPECT_EQ(fileTools.fileSize(folder.file("missing")), 0);
  EXPECT_EQ(fileTools.fileSize(folder.path()), 0);
}

TEST(PathTools, ExtensionOf) {
  struct Case {
    const char* path;
    const char* extension;
  } cases[] = {
      {"a.bmp", "bmp"},
      {"archive.tar.gz", "gz"},
      {"a.", ""},
      {"a", ""},
      {"", ""},
      {".bmp", ""},
      {"x.BMP", "BMP"},
      {"dir.d/file", "d/file"},
      {"Images/V.png", "png"},
  };
  for (const Case& c : cases) EXPECT_EQ(pathTools.extensionOf(c.path), c.extension) << c.path;
}

TEST(TextTools, NumberTexts) {
  EXPECT_EQ(textTools.formatInt(-5), "-5");
  EXPECT_EQ(textTools.formatInt(3360), "3360");
  EXPECT_EQ(textTools.formatFloat(2.5f), "2.500000");
  EXPECT_EQ(textTools.formatFloat2(2.5f), "2.50");
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(0.005f));
  EXPECT_EQ(textTools.formatFloat2(0.005f), expected);
  std::string widest = textTools.formatFloat(-3.4028235e38f);  // still fits the buffer
  EXPECT_EQ(widest.substr(0, 11), "-3402823466");
  EXPECT_EQ(widest.substr(widest.size() - 7), ".000000");
  EXPECT_EQ(textTools.parseInt("  -42abc"), -42);
  EXPECT_EQ(textTools.parseInt("x1"), 0);
}

}  // namespace
