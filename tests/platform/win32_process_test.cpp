// Process start of the platform layer: command-line splitting, batch reading and
// real processes started in a temporary folder (their output files are polled for).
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
using Words = std::vector<std::string>;

namespace {

TEST(SplitCommandLine, FollowsTheDesktopPlatformsRules) {
  struct Case {
    const char* line;
    Words expected;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog \t a   b  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"a b\" c", {"C:\\Program Files\\x.exe", "a b", "c"}},
      {"\"C:\\dir\\\" next", {"C:\\dir\\", "next"}},  // no escapes in the program name
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},            // backslashes alone are literal
      {"p a\\\"b", {"p", "a\"b"}},                    // \" is a quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},            // \\" is a backslash, then quoting
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},              // \\\" is a backslash and a quote
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},         // "" inside quotes
      {"p \"\" x", {"p", "", "x"}},                   // an empty argument
      {"p x\"y z\"w", {"p", "xy zw"}},                // quotes inside a word
      {"p \"open end", {"p", "open end"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.expected) << c.line;
}

TEST(BatchToShellScript, ReadsLinesAsTheCommandInterpreterDoes) {
  EXPECT_EQ(batchToShellScript("@p 50%%\r\n  @dir\r\np caf\x82\r\nlast"),
            "'p' '50%'\n'dir'\n'p' 'caf\xE9'\n'last'\n");
  EXPECT_EQ(batchToShellScript("a %% b %%% c %\n"), "'a' '%' 'b' '%%' 'c' '%'\n");
  EXPECT_EQ(batchToShellScript(""), "");
}

// Only what the batch language means acts; everything else reaches the shell in
// single quotes, where nothing acts.
TEST(BatchToShellScript, QuotesEverythingButSeparatorsRedirectionsAndWildcards) {
  struct Case {
    const char* line;
    const char* shell;
  } cases[] = {
      {"p \"$(touch X)\" \"`touch X`\" $HOME a;b x\\y",
       "'p' '$(touch X)' '`touch X`' '$HOME' 'a;b' 'x\\y'"},
      {"p \"a;touch X\" \"it's\" ~ !x #c", "'p' 'a;touch X' 'it'\\''s' '~' '!x' '#c'"},
      {"p \"a & b\" \"c > d\" \"(e)\"", "'p' 'a & b' 'c > d' '(e)'"},
      {"a & b", "'a' ; 'b'"},
      {"a&&b||c|d", "'a' && 'b' || 'c' | 'd'"},
      {"p x > \"out file.txt\" 2>&1", "'p' 'x' >'out file.txt' 2>&1"},
      {"p x >>log 2> err <in", "'p' 'x' >>'log' 2>'err' <'in'"},
      {"p x > \"$(touch X)\"", "'p' 'x' >'$(touch X)'"},
      {"p x > $(touch X)", "'p' 'x' 'X)' >'$(touch'"},  // a blank ends the file
      {"p a2>x b", "'p' 'a2' 'b' >'x'"},                // a handle digit only standing alone
      {"p x >&2", "'p' 'x' >&2"},
      {"rm *.tmp \"*.keep\" x?y", "'rm' *'.tmp' '*.keep' 'x'?'y'"},
      {"\"*\" x", "'*' 'x'"},  // the program never
      {"(a & b) > out", "( 'a' ; 'b' ) >'out'"},
      {"p (x) y)", "'p' '(x)' 'y)'"},  // parentheses inside a command are text
      {"p a\\\"b \"\" \"c\"\"d\"", "'p' 'a\"b' '' 'c\"d'"},
      {"\"prog name\" arg", "'prog name' 'arg'"},
      {"p a &&", "'p' 'a' && ;"},  // never joined to the next line
      {"p a |", "'p' 'a' | ;"},
      {"p a >", "'p' 'a' > ;"},
      {"p a &", "'p' 'a' ;"},
      {"   ", ""},
      // '^' makes the next byte text outside quotes; one that ends the line goes.
      {"p Tom ^& touch X", "'p' 'Tom' '&' 'touch' 'X'"},
      {"p ^| ^< ^> ^^ ^(a^) \"^&\" ^", "'p' '|' '<' '>' '^' '(a)' '^&'"},
      {"p x > a^&b 2>^>c", "'p' 'x' >'a&b' 2>'>c'"},
      // The program and the redirections' files are paths; "nul" discards.
      {"tools\\prog a\\b > out\\log.txt 2> NUL < nul",
       "'tools/prog' 'a\\b' >'out/log.txt' 2>'/dev/null' <'/dev/null'"},
      // echo prints its words as they are: no option, no escape.
      {"ECHO C:\\new\\temp -n a\\cb *.md > o",
       "( set -- 'C:\\new\\temp' '-n' 'a\\cb' *'.md'; IFS=' '; printf '%s\\n' \"$*\" ) >'o'"},
      {"echo", "( set --; IFS=' '; printf '%s\\n' \"$*\" )"},
      {"echo off & echo On", ": ; :"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batchToShellScript(c.line), std::string(c.shell) + "\n") << c.line;
  }
  EXPECT_EQ(batchToShellScript("(\r\np a\r\n) > o\r\n"), "(\n'p' 'a'\n) >'o'\n");
}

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
