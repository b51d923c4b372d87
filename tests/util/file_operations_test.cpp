// File operations, listings, console conversion and the command runner on real
// files in a temporary folder, which is the current folder during each test.
// Started processes are waited for by polling for the files they write; fatal
// ends run in a child process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_waiting.h"
#include "tests/support/test_support.h"
#include "util/file_tools.h"

using testsupport::ChildEnd;
using testsupport::fileIsThere;
using testsupport::readFile;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::waitForFileText;
using testsupport::writeFile;
using Names = std::vector<std::string>;

namespace {

const char kPauseBanner[] =
    "@echo ------------------------- Press Any Key ------------------------------";

class FileOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

  static Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // How body ends in a child process in the test folder.
  ChildEnd inChild(const std::function<void()>& body) { return runInChild(folder.path(), body); }

  char previous[4096];
  TempDir folder;
};

// --- whole files -------------------------------------------------------------

TEST_F(FileOperations, CopyFileCopiesEveryByteAndTruncatesTheDestination) {
  const std::string bytes("a\0\r\n\x1A\xFF z", 8);
  writeFile("source.bin", bytes);
  writeFile("old.bin", "a much longer earlier content");
  EXPECT_TRUE(fileTools.copyFile("source.bin", "old.bin"));
  EXPECT_EQ(readFile("old.bin"), bytes);
  mkdir("sub", 0700);
  EXPECT_TRUE(fileTools.copyFile("source.bin", "sub\\copy.bin"));  // either separator
  EXPECT_EQ(readFile("sub/copy.bin"), bytes);
  writeFile("empty", "");
  EXPECT_TRUE(fileTools.copyFile("empty", "empty.copy"));
  EXPECT_EQ(readFile("empty.copy"), "");
}

TEST_F(FileOperations, CopyFileIsFalseWithoutSourceOrDestination) {
  EXPECT_FALSE(fileTools.copyFile("missing", "copy"));
  EXPECT_FALSE(fileIsThere("copy"));  // nothing written
  writeFile("source", "x");
  EXPECT_FALSE(fileTools.copyFile("source", "no-such-folder/copy"));
}

TEST_F(FileOperations, RenameAndDeleteWorkWithEitherSeparator) {
  mkdir("sub", 0700);
  writeFile("sub/a", "content");
  fileTools.renameFile("sub\\a", "sub/b");
  EXPECT_FALSE(fileIsThere("sub/a"));
  EXPECT_EQ(readFile("sub/b"), "content");
  fileTools.deleteFile("sub\\b");
  EXPECT_FALSE(fileIsThere("sub/b"));
}

TEST_F(FileOperations, RenamingOrDeletingAMissingFileIsFatal) {
  mkdir("folder", 0700);
  struct Case {
    std::function<void()> body;
    const char* report;
  } cases[] = {
      {[] { fileTools.renameFile("gone\\x.txt", "y.txt"); }, "Error renaming gone\\x.txt"},
      {[] { fileTools.deleteFile("gone.txt"); }, "Error deleting gone.txt"},
      {[] { fileTools.deleteFile("folder"); }, "Error deleting folder"},  // not a file
  };
  for (const Case& c : cases) {
    ChildEnd end = inChild(c.body);
    EXPECT_EQ(end.exitStatus, 0) << c.report;
    EXPECT_EQ(end.report, c.report);
  }
}

TEST_F(FileOperations, DeleteMatchingDeletesOnlyMatchingFiles) {
  mkdir("box", 0700);
  mkdir("box/dir.tmp", 0700);
  for (const char* name : {"box/x1.tmp", "box/X2.TMP", "box/keep.txt", "box/x.tmp.keep"}) {
    writeFile(name, "");
  }
  fileTools.deleteMatching("box", "*.tmp");
  Names left;
  fileTools.listFiles("box/*", left, true, false);
  EXPECT_EQ(left, (Names{".", "..", "dir.tmp", "keep.txt", "x.tmp.keep"}));

  ChildEnd end = inChild([] { fileTools.deleteMatching("box", "*.none"); });
  EXPECT_EQ(end.exitStatus, 99);  // returned normally
  EXPECT_FALSE(end.reportWritten);
}

// --- folders -------------------------------------------------------------------

TEST_F(FileOperations, CreateAndRemoveFolders) {
  EXPECT_TRUE(fileTools.createFolder("made"));
  EXPECT_FALSE(fileTools.createFolder("made"));
  EXPECT_TRUE(fileTools.createFolder("made\\inner"));
  EXPECT_FALSE(fileTools.removeFolder("made"));  // not empty
  EXPECT_TRUE(fileTools.removeFolder("made/inner"));
  EXPECT_TRUE(fileTools.removeFolder("made"));
  EXPECT_FALSE(fileTools.removeFolder("made"));
  EXPECT_FALSE(fileTools.createFolder("no/such/parent"));
}

TEST_F(FileOperations, CurrentFolderFitsIn556BytesOrIsEmpty) {
  EXPECT_EQ(fileTools.currentFolder(), testsupport::physicalPath("."));
  // Nested folders whose full paths are 555 bytes (fits with its zero) and 556 (does not).
  std::string parent = testsupport::physicalPath(".");
  while (parent.size() < 400) {
    parent += "/" + std::string(100, 'd');
    mkdir(parent.c_str(), 0700);
  }
  std::string fits = parent + "/" + std::string(555 - parent.size() - 1, 'f');
  std::string tooLong = fits + "x";
  ASSERT_EQ(mkdir(fits.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(tooLong.c_str(), 0700), 0);
  ChildEnd end = runInChild(fits, [&] { _exit(fileTools.currentFolder() == fits ? 0 : 1); });
  EXPECT_EQ(end.exitStatus, 0);
  end = runInChild(tooLong, [] { _exit(fileTools.currentFolder().empty() ? 0 : 1); });
  EXPECT_EQ(end.exitStatus, 0);
}

// --- listings ------------------------------------------------------------------

class Listings : public FileOperations {
 protected:
  void SetUp() override {
    FileOperations::SetUp();
    mkdir("pics", 0700);
    mkdir("pics/sub.bmp", 0700);
    for (const char* name : {"pics/a.bmp", "pics/b.bmp", "pics/c.txt", "top.bmp"}) {
      writeFile(name, "");
    }
  }
};

TEST_F(Listings, ListFilesPrefixesTheFolderWithABackslashWhicheverSeparator) {
  struct Case {
    const char* pattern;
    bool includeFolders, fullPaths;
    Names expected;
  } cases[] = {
      {"pics/*.bmp", false, true, {"pics\\a.bmp", "pics\\b.bmp"}},
      {"pics\\*.bmp", false, true, {"pics\\a.bmp", "pics\\b.bmp"}},
      {"pics/*.bmp", false, false, {"a.bmp", "b.bmp"}},
      {"pics/*.bmp", true, true, {"pics\\a.bmp", "pics\\b.bmp", "pics\\sub.bmp"}},
      {"pics/*", true, false, {".", "..", "a.bmp", "b.bmp", "c.txt", "sub.bmp"}},
      {"*.bmp", false, true, {"top.bmp"}},  // no folder part, no prefix
      {"pics/*.png", true, true, {}},
      {"missing/*", true, true, {}},
  };
  for (const Case& c : cases) {
    Names out = {"kept"};
    fileTools.listFiles(c.pattern, out, c.includeFolders, c.fullPaths);
    Names expected = {"kept"};  // appended to
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.pattern << " " << c.includeFolders << c.fullPaths;
  }
}

TEST_F(Listings, ListFoldersTakesNamesWithoutAnExtension) {
  mkdir("box", 0700);
  mkdir("box/sub", 0700);
  mkdir("box/dir.d", 0700);
  for (const char* name : {"box/plain", "box/notes.txt", "box/.hidden"}) writeFile(name, "");
  Names out;
  fileTools.listFolders("box", out, false);
  EXPECT_EQ(sorted(out), (Names{"plain", "sub"}));  // by name: a file, not "dir.d"
  out.clear();
  fileTools.listFolders("box\\", out, true);
  EXPECT_EQ(sorted(out), (Names{".", "..", ".hidden", "plain", "sub"}));
  fileTools.listFolders("missing", out, true);
  EXPECT_EQ(out.size(), 5u);
}

TEST_F(Listings, ListByExtensionComparesExactlyAndCaseSensitively) {
  mkdir("box", 0700);
  for (const char* name : {"box/A.BMP", "box/b.bmp", "box/c.txt", "box/noext", "box/.bmp"}) {
    writeFile(name, "");
  }
  struct Case {
    const char* extension;
    bool includeNoExtension;
    Names expected;
  } cases[] = {
      {"bmp", false, {"b.bmp"}},
      {"bmp", true, {"b.bmp"}},
      {"bm", false, {}},
      {"", false, {"A.BMP", "b.bmp", "c.txt"}},
      {"", true, {".", "..", ".bmp", "A.BMP", "b.bmp", "c.txt", "noext"}},
  };
  for (const Case& c : cases) {
    Names out;
    fileTools.listByExtension("box", out, c.extension, c.includeNoExtension);
    EXPECT_EQ(sorted(out), c.expected) << c.extension << " " << c.includeNoExtension;
  }
  Names out;
  fileTools.listByExtension("missing", out, "", true);
  EXPECT_TRUE(out.empty());
}

// --- console conversion ----------------------------------------------------------

TEST_F(FileOperations, ConvertToConsoleMapsTheLettersAndDoublesPercent) {
  const std::string letters = "\xFC\xE9\xE2\xE4\xE0\xE7\xEA\xEB\xE8\xEF\xEE\xF4\xF6\xFB\xF9";
  const std::string console = "\x81\x82\x83\x84\x85\x87\x88\x89\x8A\x8B\x8C\x93\x94\x96\x97";
  const std::string others("A\0\xC9\x80\r\n", 6);  // kept as they are
  writeFile("in.txt", letters + "%" + others + "%%");
  fileTools.convertToConsole("in.txt", "out.txt");
  EXPECT_EQ(readFile("out.txt"), console + "%%" + others + "%%%%");
  fileTools.convertToConsole("in.txt", "in.txt");  // in place
  EXPECT_EQ(readFile("in.txt"), readFile("out.txt"));
}

TEST_F(FileOperations, ConvertToConsoleWritesNothingWithoutASource) {
  writeFile("out.txt", "untouched");
  fileTools.convertToConsole("missing.txt", "out.txt");
  EXPECT_EQ(readFile("out.txt"), "untouched");
}

// --- starting processes ----------------------------------------------------------

const char kWhereCommand[] = "/bin/sh -c \"pwd -P > where.tmp && mv where.tmp where.txt\"";

TEST_F(FileOperations, ExecuteEndsTheFolderWithASeparatorAndRunsThere) {
  mkdir("work", 0700);
  struct Case {
    const char* folder;
    const char* adjusted;
    const char* ranIn;
  } cases[] = {
      {"work", "work\\", "work"},
      {"work/", "work/", "work"},
      {"work\\", "work\\", "work"},
      {"", "./", "."},
  };
  for (const Case& c : cases) {
    std::string folderText = c.folder;
    fileTools.execute(folderText, kWhereCommand);
    EXPECT_EQ(folderText, c.adjusted);
    std::string where = std::string(c.ranIn) + "/where.txt";
    EXPECT_EQ(waitForFileText(where), testsupport::physicalPath(c.ranIn) + "\n") << c.folder;
    unlink(where.c_str());
  }
}

TEST_F(FileOperations, ExecuteTakesCommandLinesUpTo299Bytes) {
  std::string longest = kWhereCommand;
  longest.resize(299, ' ');
  std::string here = "";
  fileTools.execute(here, longest);
  EXPECT_EQ(waitForFileText("where.txt"), testsupport::physicalPath(".") + "\n");
}

TEST_F(FileOperations, ExecuteIsFatalWhenNothingCanBeStartedOrTextsDoNotFit) {
  const std::string tooLongLine = std::string(kWhereCommand) + std::string(300, ' ');
  const std::string longFolder(299, 'f');  // 300 bytes once the backslash is added
  struct Case {
    std::string folder, commandLine;
  } cases[] = {
      {"", "no-such-program-zentrova -x"},
      {"no-such-folder", "/bin/true"},
      {"", tooLongLine.substr(0, 300)},
      {longFolder, "/bin/true"},
  };
  for (const Case& c : cases) {
    ChildEnd end = inChild([&] {
      std::string folderText = c.folder;
      fileTools.execute(folderText, c.commandLine);
    });
    EXPECT_EQ(end.exitStatus, 0) << c.commandLine;
    EXPECT_EQ(end.report, "Pb execution " + c.commandLine);
  }
}

TEST_F(FileOperations, RunCommandsWritesTheBatchFileWithPauseLines) {
  mkdir("work", 0700);
  fileTools.runCommands("work", {"echo a long first command line", "echo two"}, false);
  fileTools.runCommands("work", {"echo 50%", "dir"}, true);  // overwrites the first
  EXPECT_EQ(readFile("LastCommand.bat"),
            std::string("echo 50%%\r\ndir\r\n") + kPauseBanner + "\r\n@GetKey\r\n");
  EXPECT_FALSE(fileIsThere("work/LastCommand.bat"));
}

TEST_F(FileOperations, RunCommandRunsTheCommandInTheFolderFromTheConvertedBatch) {
  mkdir("work", 0700);
  fileTools.runCommand("work", "echo 50% caf\xE9 > run.tmp && mv run.tmp run.txt", false);
  EXPECT_EQ(readFile("LastCommand.bat"), "echo 50%% caf\x82 > run.tmp && mv run.tmp run.txt\r\n");
  EXPECT_EQ(waitForFileText("work/run.txt"), "50% caf\xE9\n");

  fileTools.runCommands("", {"@echo quiet > q.tmp", "mv q.tmp q.txt"}, true);
  EXPECT_EQ(waitForFileText("q.txt"), "quiet\n");  // ran in the current folder; '@' dropped
}

TEST_F(FileOperations, RunCommandsIsFatalWhenTheBatchFileCannotBeWritten) {
  mkdir("LastCommand.bat", 0700);  // a folder in its place: neither written nor started
  ChildEnd end = inChild([] { fileTools.runCommand("", "true", false); });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "Pb execution LastCommand.bat");
}

}  // namespace
