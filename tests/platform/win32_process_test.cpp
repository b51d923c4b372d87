// Process start of the platform layer: real processes started in a temporary folder
// (their output files are polled for), batch files and shell scripts among them.
#include "platform/win32_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/file_waiting.h"
#include "tests/support/test_support.h"

using testsupport::physicalPath;
using testsupport::TempDir;
using testsupport::waitForFileText;

namespace {

// Each test runs in a fresh temporary folder as its current folder.
class StartProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    mkdir("work", 0700);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

  // CreateProcessA with the runner's arguments; the result and the record.
  int start(std::string commandLine, const char* currentDirectory, bool inherit = false) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    info = {};
    return CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, inherit, 0, nullptr,
                          currentDirectory, &startup, &info);
  }

  char previous[4096];
  TempDir folder;
  PROCESS_INFORMATION info = {};
};

TEST_F(StartProcess, RunsInTheGivenFolderWithTheSplitArguments) {
  std::string line =
      "/bin/sh -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" \\\"$(pwd -P)\\\" > o.tmp && mv o.tmp "
      "o.txt\" \"a b\" c\\\"d";
  ASSERT_NE(start(line, "work\\"), 0);
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_EQ(waitForFileText("work/o.txt"), "a b|c\"d|" + physicalPath("work") + "|");
}

TEST_F(StartProcess, ARelativeProgramIsTakenFromTheCallersFolder) {
  mkdir("tools", 0700);
  testsupport::writeFile("tools/where.sh", "#!/bin/sh\npwd -P > w.tmp && mv w.tmp w.txt\n");
  chmod("tools/where.sh", 0700);
  ASSERT_NE(start("tools\\where.sh", "work/"), 0);
  EXPECT_EQ(waitForFileText("work/w.txt"), physicalPath("work") + "\n");
}

TEST_F(StartProcess, ABatchFileRunsItsLinesThroughTheShell) {
  testsupport::writeFile(
      "job.BAT", "@echo 50%% caf\x82 > b.tmp\r\nmv b.tmp b.txt\r\n@GetKey-not-installed\r\n");
  ASSERT_NE(start("job.BAT", "work"), 0);
  EXPECT_EQ(waitForFileText("work/b.txt"), "50% caf\xE9\n");
}

TEST_F(StartProcess, AShellScriptRunsWithItsArgumentsAndNothingElse) {
  ASSERT_NE(startShellScript("printf '%s|' \"$0\" \"$1\" > s.tmp && mv s.tmp s.txt\n",
                             {"job.bat", "a b"}, "work", &info),
            0);
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_EQ(waitForFileText("work/s.txt"), "job.bat|a b|");
  // The toolkit's own letters reach the shell as they are, '%' included.
  ASSERT_NE(
      startBatchText("t.bat", "@echo 50% caf\xE9 > t.tmp\r\nmv t.tmp t.txt\r\n", "work", &info), 0);
  EXPECT_EQ(waitForFileText("work/t.txt"), "50% caf\xE9\n");
  // A zero byte cannot be carried whole: refused, nothing started.
  EXPECT_EQ(startShellScript(std::string("touch z.txt\n\0echo\n", 17), {"z.bat"}, "work", &info),
            0);
}

TEST_F(StartProcess, FailsWhenNothingCanBeStarted) {
  testsupport::writeFile("plain.txt", "not a program");
  chmod("plain.txt", 0600);
  EXPECT_EQ(start("no-such-program-zentrova", "work"), 0);
  EXPECT_EQ(start("./plain.txt", "work"), 0);  // not executable
  EXPECT_EQ(start("missing.bat", "work"), 0);  // no batch file
  ASSERT_EQ(mkfifo("pipe.bat", 0600), 0);
  alarm(30);  // a batch "file" that is a named pipe must not be waited on
  EXPECT_EQ(start("pipe.bat", "work"), 0);
  alarm(0);
  EXPECT_EQ(start("/bin/true", "no-such-folder"), 0);
  EXPECT_EQ(start("", nullptr), 0);
  char line[] = "/bin/true";
  STARTUPINFOA startup = {};
  EXPECT_EQ(
      CreateProcessA("/bin/true", line, nullptr, nullptr, 0, 0, nullptr, nullptr, &startup, &info),
      0);  // application names are not supported here
}

TEST_F(StartProcess, OpenFilesReachTheNewProcessOnlyWithInheritance) {
  int held = open("held.txt", O_CREAT | O_WRONLY, 0600);  // not close-on-exec
  ASSERT_GE(held, 0);
  ASSERT_EQ(dup2(held, 57), 57);
  // Each probe writes through its own temporary name: the two run side by side.
  const char* probe =
      "/bin/sh -c \"if [ -e /dev/fd/57 ]; then echo held; else echo closed; fi > %s.tmp && mv "
      "%s.tmp %s.txt\"";
  char line[256];
  std::snprintf(line, sizeof line, probe, "without", "without", "without");
  ASSERT_NE(start(line, "work"), 0);
  std::snprintf(line, sizeof line, probe, "with", "with", "with");
  ASSERT_NE(start(line, "work", true), 0);
  EXPECT_EQ(waitForFileText("work/without.txt"), "closed\n");
  EXPECT_EQ(waitForFileText("work/with.txt"), "held\n");
  close(57);
  close(held);
}

}  // namespace
