// File operations, listings, console conversion and the command runner on real
// files in a temporary folder, which is the current folder during each test.
// Started processes are waited for by polling for the files they write; fatal
// ends run in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_waiting.h"
#include "tests/support/hostile_rig.h"
#include "tests/support/large_files.h"
#include "tests/support/test_support.h"
#include "tests/util/full_disk.h"
#include "util/file_tools.h"

using testsupport::bytesAt;
using testsupport::ChildEnd;
using testsupport::fileIsThere;
using testsupport::kGiB;
using testsupport::lengthOf;
using testsupport::makeSparseFile;
using testsupport::Mark;
using testsupport::readFile;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::waitForFileText;
using testsupport::writeFile;
using Names = std::vector<std::string>;

namespace {

// Exercises the fileTools calls against real files, pipes, links and devices, with each test
// starting in a fresh temporary folder so that plain relative names land there. Checks that may
// hang, end the process, cap memory or change user run in a child process, and its end carries the
// verdict. A body that returns normally gives exit status 99, and a fatal error gives 0 with its
// text in the report, so the two cannot be confused. Some bodies call _exit themselves to hand
// back a result. Commands started through execute or runCommands outlive the call, so their last
// step renames or creates the file that the test then waits for.
const char kPauseBanner[] =
    "@echo ------------------------- Press Any Key ------------------------------";

// Base fixture, also extended by Listings. SetUp must move into the folder before a test names any
// file, because the tests use relative paths throughout.
class FileOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
  }
  // Leaves the temporary folder while it still exists: the fixture's members, and so the TempDir,
  // are destroyed after TearDown.
  void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

  // Works on its own copy and is used where the order of a listing is not under test. The
  // listFiles results are compared unsorted, so there the order counts too.
  static Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // How body ends in a child process in the test folder.
  ChildEnd inChild(const std::function<void()>& body) { return runInChild(folder.path(), body); }
  // The same with a deadline: a hang ends the child and fails the test.
  ChildEnd inChildWithin(unsigned seconds, const std::function<void()>& body) {
    // The limit is passed on to runInChild. The tests that use it put timedOut in their failure
    // message, which tells a hang from a wrong result.
    return runInChild(folder.path(), body, seconds);
  }

  // Filled by SetUp and needed by TearDown to get back.
  char previous[4096];
  TempDir folder;
};

// --- whole files -------------------------------------------------------------

TEST_F(FileOperations, CopyFileCopiesEveryByteAndTruncatesTheDestination) {
  // The length is given because the text holds a zero byte, which would otherwise end the string
  // after "a". The other bytes are ones a text-mode copy could change or stop at: CR, LF, 0x1A and
  // 0xFF.
  const std::string bytes("a\0\r\n\x1A\xFF z", 8);
  writeFile("source.bin", bytes);
  // Longer than the 8 bytes copied over it, so a destination that was not truncated would keep a
  // visible tail.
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

// Files past what 32 bits hold, made sparse: every byte is copied, in chunks.
TEST_F(FileOperations, CopyFileCopiesFilesLargerThan32BitSizes) {
  // 3000000000 is past the signed 32-bit limit of 2147483647 but still fits unsigned. 4 GiB + 10
  // is past both, and cut to 32 bits it would be just 10.
  for (off_t length : {off_t{3000000000}, 4 * kGiB + 10}) {
    // The two middle marks straddle the 2 GiB and 4 GiB borders, so a wrong offset on either side
    // of a border breaks them. At 4 GiB + 10, "across4G" ends at 4 GiB + 4 and "tail" begins at 4
    // GiB + 6, so they do not overlap.
    const std::vector<Mark> marks = {
        {0, "head"}, {2 * kGiB - 2, "across2G"}, {4 * kGiB - 4, "across4G"}, {length - 4, "tail"}};
    std::vector<Mark> inside;
    for (const Mark& mark : marks) {
      // Keeps the marks that fit completely. For 3000000000 bytes "across4G" lies past the end and
      // is dropped, leaving three.
      if (mark.offset + static_cast<off_t>(mark.bytes.size()) <= length) inside.push_back(mark);
    }
    if (!makeSparseFile("big.bin", length, inside)) GTEST_SKIP() << "no large sparse files here";
    ChildEnd end =
        inChildWithin(120, [] { _exit(fileTools.copyFile("big.bin", "copy.bin") ? 0 : 1); });
    EXPECT_EQ(end.exitStatus, 0) << "length " << length << (end.timedOut ? ", timed out" : "");
    EXPECT_EQ(lengthOf("copy.bin"), length);
    for (const Mark& mark : inside) {
      EXPECT_EQ(bytesAt("copy.bin", mark.offset, mark.bytes.size()), mark.bytes) << mark.offset;
    }
    // No mark lies at 1 GiB, so this is a hole in the source and has to read as zeros in the copy.
    EXPECT_EQ(bytesAt("copy.bin", kGiB, 4), std::string(4, '\0'));
    // Both files go before the next length, so the two rounds do not need disk space at the same
    // time.
    unlink("big.bin");
    unlink("copy.bin");
  }
}

TEST_F(FileOperations, CopyFileIsFalseForWhatIsNoFileOrCannotTakeEveryByte) {
  writeFile("source", "some bytes");
  // Opening a pipe normally blocks until the other end is opened too, which is why the cases below
  // run with a deadline.
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  struct Case {
    const char* source;
    const char* destination;
  } cases[] = {
      {"pipe", "copy"},         // never opened: no hang, nothing written
      {"dangling", "copy"},     // no file behind the link
      {"/dev/zero", "copy"},    // a device is not a file either
      {"source", "pipe"},       // a pipe nobody reads: no hang
      {"source", "/dev/full"},  // every write fails: never reported as a copy
  };
  for (const Case& c : cases) {
    // The exit codes are the reverse of the large-file test: 0 means that copyFile returned false,
    // as every case here expects.
    ChildEnd end =
        inChildWithin(10, [&] { _exit(fileTools.copyFile(c.source, c.destination) ? 1 : 0); });
    EXPECT_EQ(end.exitStatus, 0) << c.source << " -> " << c.destination
                                 << (end.timedOut ? ": timed out" : "");
    EXPECT_FALSE(fileIsThere("copy")) << c.source;
  }
}

TEST_F(FileOperations, CopyFileOntoItselfKeepsTheFile) {
  writeFile("self", "kept bytes");
  // A hard link is a second name for the same file, so comparing path texts would not notice it.
  // Truncating the destination before reading would empty the source as well.
  ASSERT_EQ(link("self", "other-name"), 0);
  EXPECT_TRUE(fileTools.copyFile("self", "self"));
  EXPECT_TRUE(fileTools.copyFile("self", "other-name"));
  EXPECT_TRUE(fileTools.copyFile("self", ".\\self"));
  EXPECT_EQ(readFile("self"), "kept bytes");
}

// A copy that cannot complete on a full disk leaves the old destination as it was,
// and nothing beside it: through a temporary file (a folder that takes one) and
// written over in place (a folder that takes none, as an ordinary user).
TEST_F(FileOperations, ACopyThatFailsLeavesTheOldDestination) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
    testsupport::FullDisk disk;
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    TempDir sources;  // one an ordinary user may read
    ASSERT_EQ(chmod(sources.path().c_str(), 0755), 0);
    const std::string source = sources.file("source.bin");
    writeFile(source, std::string(64 * 1024, 's'));
    ASSERT_EQ(chmod(source.c_str(), 0644), 0);
    const std::string destination = disk.file("destination.bin");
    writeFile(destination, "the old content");
    ASSERT_EQ(chmod(destination.c_str(), 0666), 0);
    disk.fill();
    ChildEnd end = inChildWithin(10, [&] {
      if (inPlace) testsupport::becomeOrdinaryUser();  // may not make a file in the folder
      _exit(fileTools.copyFile(source, destination) ? 1 : 0);
    });
    EXPECT_EQ(end.exitStatus, 0) << "the copy was reported as done";
    EXPECT_TRUE(readFile(destination) == "the old content") << "the old destination changed";
    Names left;
    fileTools.listFiles(disk.path() + "/*", left, false, false);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Names{"destination.bin", "filler"}));
  }
}

// Where the folder takes no new file the copy is written over the old destination:
// every byte of it, zeros included, and nothing of the longer old content after it.
TEST_F(FileOperations, ACopyIntoAFolderThatTakesNoNewFileReplacesTheWholeContent) {
  TempDir box;
  const std::string source = box.file("source.bin");
  const std::string destination = box.file("destination.bin");
  const std::string bytes = std::string(3 << 20, '\0') + "end";  // whole chunks of zeros
  writeFile(source, bytes);
  writeFile(destination, std::string(5 << 20, 'x'));
  ASSERT_EQ(chmod(source.c_str(), 0644), 0);
  ASSERT_EQ(chmod(destination.c_str(), 0666), 0);
  if (testsupport::runningAsRoot()) {
    ASSERT_EQ(chown(box.path().c_str(), testsupport::kNobody, testsupport::kNoGroup), 0);
  }
  ASSERT_EQ(chmod(box.path().c_str(), 0555), 0);
  struct stat before, after;
  ASSERT_EQ(lstat(destination.c_str(), &before), 0);
  ChildEnd end = inChildWithin(30, [&] {
    testsupport::becomeOrdinaryUser();
    _exit(fileTools.copyFile(source, destination) ? 0 : 1);
  });
  chmod(box.path().c_str(), 0755);
  EXPECT_EQ(end.exitStatus, 0);
  ASSERT_EQ(lstat(destination.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_TRUE(readFile(destination) == bytes);
}

TEST_F(FileOperations, RenameAndDeleteWorkWithEitherSeparator) {
  mkdir("sub", 0700);
  writeFile("sub/a", "content");
  // Source and destination use different separators on purpose; both have to lead to the same
  // folder.
  fileTools.renameFile("sub\\a", "sub/b");
  EXPECT_FALSE(fileIsThere("sub/a"));
  EXPECT_EQ(readFile("sub/b"), "content");
  fileTools.deleteFile("sub\\b");
  EXPECT_FALSE(fileIsThere("sub/b"));
}

// The report repeats the name as the caller wrote it, backslash included, although the path is
// also understood with a slash.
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
    // Status 0 means the fatal end was reached; had the call simply returned, the child would end
    // with 99.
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
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned);
  EXPECT_FALSE(end.reportWritten);
}

// A pattern with a folder part: the entries are listed in that folder and deleted
// there, never in the folder above.
TEST_F(FileOperations, DeleteMatchingDeletesInThePatternsFolder) {
  for (const char* pattern : {"sub\\*.tmp", "sub/*.tmp"}) {
    SCOPED_TRACE(pattern);
    mkdir("f", 0700);
    mkdir("f/sub", 0700);
    for (const char* name : {"f/x.tmp", "f/sub/x.tmp", "f/sub/y.tmp", "f/sub/keep.txt"}) {
      writeFile(name, "");
    }
    ChildEnd end = inChildWithin(10, [&] { fileTools.deleteMatching("f", pattern); });
    EXPECT_EQ(end.exitStatus, testsupport::kChildReturned) << end.report;
    EXPECT_TRUE(fileIsThere("f/x.tmp"));
    EXPECT_FALSE(fileIsThere("f/sub/x.tmp"));
    EXPECT_FALSE(fileIsThere("f/sub/y.tmp"));
    EXPECT_TRUE(fileIsThere("f/sub/keep.txt"));
    std::system("rm -rf f");
  }
}

// The listing's names are deleted by those very names, whatever entry they are.
TEST_F(FileOperations, DeleteMatchingDeletesWhatItsListingFoundAndNothingElse) {
  mkdir("box", 0700);
  mkdir("box/sub", 0700);
  writeFile("box/sub/x.txt", "a real file in a folder");
  writeFile("box/sub\\x.txt", "a name with a backslash");
  writeFile("box/keep.dat", "");
  ASSERT_EQ(symlink("nowhere", "box/dangling.txt"), 0);
  ASSERT_EQ(symlink("sub/x.txt", "box/link.txt"), 0);  // the link goes, its file stays
  ASSERT_EQ(mkfifo("box/pipe.txt", 0600), 0);
  // A device node (only where this test may make one): removed, never opened.
  bool device = mknod("box/device.txt", S_IFCHR | 0600, makedev(1, 3)) == 0;

  ChildEnd end = inChildWithin(10, [] { fileTools.deleteMatching("box", "sub?x.txt"); });
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned)
      << (end.timedOut ? "timed out" : end.report);
  EXPECT_FALSE(fileIsThere("box/sub\\x.txt"));
  EXPECT_EQ(readFile("box/sub/x.txt"), "a real file in a folder");

  end = inChildWithin(10, [] { fileTools.deleteMatching("box", "*.txt"); });
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned)
      << (end.timedOut ? "timed out" : end.report);
  EXPECT_FALSE(end.reportWritten);
  Names left;
  fileTools.listFiles("box/*", left, true, false);
  EXPECT_EQ(left, (Names{".", "..", "keep.dat", "sub"}));
  EXPECT_EQ(readFile("box/sub/x.txt"), "a real file in a folder");
  if (!device) std::printf("no device node made here: that case did not run\n");
}

// --- folders -------------------------------------------------------------------

TEST_F(FileOperations, CreateAndRemoveFolders) {
  EXPECT_TRUE(fileTools.createFolder("made"));
  EXPECT_FALSE(fileTools.createFolder("made"));
  EXPECT_TRUE(fileTools.createFolder("made\\inner"));
  // Removal is not recursive: made has to lose inner before it can go itself.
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
  // Each round adds 101 bytes, so starting below 400 the parent ends between 400 and 500. The last
  // name then has 54 to 154 bytes, within the usual limit of 255 for one name. From 20 bytes the
  // parent reaches 424, and 424 + 1 + 130 gives 555.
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
  // One byte more and the result is empty, not a shortened path that would name some other folder.
  end = runInChild(tooLong, [] { _exit(fileTools.currentFolder().empty() ? 0 : 1); });
  EXPECT_EQ(end.exitStatus, 0);
}

// --- listings ------------------------------------------------------------------

class Listings : public FileOperations {
 protected:
  // The base SetUp has to come first, otherwise these relative names would be made in the folder
  // the tests were started from. sub.bmp is a folder with a picture's extension, so a listing that
  // tells files from folders by name would be caught.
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
    // An entry already in the list shows that listFiles adds to it and does not clear it, even
    // when the folder is missing.
    Names out = {"kept"};
    fileTools.listFiles(c.pattern, out, c.includeFolders, c.fullPaths);
    Names expected = {"kept"};  // appended to
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.pattern << " " << c.includeFolders << c.fullPaths;
  }
}

// The choice goes by name and not by kind: the file plain is listed and the folder dir.d is not.
// The last argument adds the names that start with a dot, including "." and "..".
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
  // The list is deliberately not cleared here, so the five names from the call before must still
  // be there and nothing may be added.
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
    // Makes a difference just when extension is empty: with "bmp" both settings give b.bmp alone.
    // An empty extension with false lists the names that have one, and with true every entry, "."
    // and ".." included.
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
  // The letters and the console bytes correspond by position: 0xFC becomes 0x81, 0xE9 becomes
  // 0x82, and so on to 0xF9, which becomes 0x97.
  const std::string letters = "\xFC\xE9\xE2\xE4\xE0\xE7\xEA\xEB\xE8\xEF\xEE\xF4\xF6\xFB\xF9";
  const std::string console = "\x81\x82\x83\x84\x85\x87\x88\x89\x8A\x8B\x8C\x93\x94\x96\x97";
  // The length is given because of the zero byte. 0xC9 is a capital accented letter, and it stays
  // although its small form 0xE9 is converted.
  const std::string others("A\0\xC9\x80\r\n", 6);  // kept as they are
  // A single percent sign and a pair: each sign is doubled by itself, so the pair becomes four and
  // is not taken as already doubled.
  writeFile("in.txt", letters + "%" + others + "%%");
  fileTools.convertToConsole("in.txt", "out.txt");
  EXPECT_EQ(readFile("out.txt"), console + "%%" + others + "%%%%");
  // Source and destination are one file here, so the input has to be read before the output
  // replaces it. in.txt is still unconverted, so the result must equal out.txt.
  fileTools.convertToConsole("in.txt", "in.txt");  // in place
  EXPECT_EQ(readFile("in.txt"), readFile("out.txt"));
}

TEST_F(FileOperations, ConvertToConsoleWritesNothingWithoutASource) {
  writeFile("out.txt", "untouched");
  fileTools.convertToConsole("missing.txt", "out.txt");
  EXPECT_EQ(readFile("out.txt"), "untouched");
}

TEST_F(FileOperations, ConvertToConsoleTakesFilesLargerThan32BitSizes) {
  const off_t length = 3000000000;
  if (!makeSparseFile("big.txt", length, {{0, "caf\xE9 50%"}, {length - 4, "end%"}})) {
    GTEST_SKIP() << "no large sparse files here";
  }
  ChildEnd end = inChildWithin(120, [] { fileTools.convertToConsole("big.txt", "out.txt"); });
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned)
      << (end.timedOut ? "timed out" : end.report);
  EXPECT_EQ(lengthOf("out.txt"), length + 2);  // two '%' doubled
  EXPECT_EQ(bytesAt("out.txt", 0, 9), "caf\x82 50%%");
  EXPECT_EQ(bytesAt("out.txt", length - 3, 5), "end%%");
  unlink("out.txt");

  // In place the whole file is held in memory: refused when it cannot be.
  if (!testsupport::memoryCanBeCapped()) GTEST_SKIP() << "no memory cap under this build";
  end = inChildWithin(120, [] {
    testsupport::capMemory(kGiB);
    fileTools.convertToConsole("big.txt", "big.txt");
  });
  EXPECT_EQ(end.exitStatus, 0) << (end.timedOut ? "timed out" : "");
  EXPECT_EQ(end.report, "Not enough memory for big.txt");
  EXPECT_EQ(lengthOf("big.txt"), length);  // untouched
  EXPECT_EQ(bytesAt("big.txt", 0, 8), "caf\xE9 50%");
}

TEST_F(FileOperations, ConvertToConsoleNeverOpensAPipe) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  writeFile("out.txt", "untouched");
  ChildEnd end = inChildWithin(10, [] { fileTools.convertToConsole("pipe", "out.txt"); });
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned) << (end.timedOut ? "timed out" : "");
  EXPECT_EQ(readFile("out.txt"), "untouched");
}

// --- starting processes ----------------------------------------------------------

const char kWhereCommand[] = "/bin/sh -c \"pwd -P > where.tmp && mv where.tmp where.txt\"";

// execute changes the caller's folder text in place: it appends a backslash where no separator
// ends the text, keeps one that is there, and turns an empty text into "./".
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
    // The command writes where.tmp and then renames it, so where.txt appears with its text
    // complete.
    EXPECT_EQ(waitForFileText(where), testsupport::physicalPath(c.ranIn) + "\n") << c.folder;
    // Three of the cases run in work; a where.txt left behind would satisfy the wait of the next
    // one before its command had run.
    unlink(where.c_str());
  }
}

TEST_F(FileOperations, ExecuteTakesCommandLinesUpTo299Bytes) {
  std::string longest = kWhereCommand;
  // Trailing blanks bring the line to exactly 299 bytes without changing what the shell does.
  longest.resize(299, ' ');
  std::string here = "";
  fileTools.execute(here, longest);
  EXPECT_EQ(waitForFileText("where.txt"), testsupport::physicalPath(".") + "\n");
}

TEST_F(FileOperations, ExecuteIsFatalWhenNothingCanBeStartedOrTextsDoNotFit) {
  // The first 300 bytes of this are used below: a command that would work, one byte longer than
  // the longest accepted line, so length is the sole reason to refuse it.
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
      // execute modifies the folder text it is given and the cases are const, so each run gets its
      // own copy.
      std::string folderText = c.folder;
      fileTools.execute(folderText, c.commandLine);
    });
    EXPECT_EQ(end.exitStatus, 0) << c.commandLine;
    EXPECT_EQ(end.report, "Pb execution " + c.commandLine);
  }
}

TEST_F(FileOperations, RunCommandsWritesTheBatchFileWithPauseLines) {
  mkdir("work", 0700);
  // The commands of this first call must be gone from the batch file afterwards; a file that was
  // appended to would still begin with them.
  fileTools.runCommands("work", {"echo a long first command line", "echo two"}, false);
  fileTools.runCommands("work", {"echo 50%", "dir"}, true);  // overwrites the first
  EXPECT_EQ(readFile("LastCommand.bat"),
            std::string("echo 50%%\r\ndir\r\n") + kPauseBanner + "\r\n@GetKey\r\n");
  // The batch file belongs to the folder the caller is in, even when the commands run in another
  // one.
  EXPECT_FALSE(fileIsThere("work/LastCommand.bat"));
}

TEST_F(FileOperations, RunCommandRunsTheCommandInTheFolderFromTheConvertedBatch) {
  mkdir("work", 0700);
  fileTools.runCommand("work", "echo 50% caf\xE9 > run.tmp && mv run.tmp run.txt", false);
  // The batch file holds the converted text, yet the command's own output below has the single
  // percent sign and the byte 0xE9 again. Conversion therefore affects the file and not what the
  // command receives.
  EXPECT_EQ(readFile("LastCommand.bat"), "echo 50%% caf\x82 > run.tmp && mv run.tmp run.txt\r\n");
  EXPECT_EQ(waitForFileText("work/run.txt"), "50% caf\xE9\n");

  fileTools.runCommands("", {"@echo quiet > q.tmp", "mv q.tmp q.txt"}, true);
  EXPECT_EQ(waitForFileText("q.txt"), "quiet\n");  // ran in the current folder; '@' dropped
}

TEST_F(FileOperations, RunCommandsIsFatalWhenTheBatchFileCannotBeWritten) {
  // A folder of that name cannot be opened for writing, even by root, so no special permissions
  // are needed for this case.
  mkdir("LastCommand.bat", 0700);  // a folder in its place: neither written nor started
  ChildEnd end = inChild([] { fileTools.runCommand("", "true", false); });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "Pb execution LastCommand.bat");
}

// Whatever stands at "LastCommand.bat" (a link to another file, a hard link, a
// link to nowhere) gives way to a new file of the runner's: nothing is written
// through it.
TEST_F(FileOperations, ALinkPlantedAtTheBatchFileIsReplacedNeverWrittenThrough) {
  mkdir("elsewhere", 0700);
  writeFile("victim.txt", "precious");
  for (const auto& plant :
       testsupport::linksPlantedAt("LastCommand.bat", "victim.txt", "elsewhere/made.txt")) {
    ASSERT_EQ(plant(), 0);
    fileTools.runCommand("", "echo caf\xE9 > out.tmp & mv out.tmp out.txt", false);
    EXPECT_EQ(waitForFileText("out.txt"), "caf\xE9\n");
    struct stat info;
    ASSERT_EQ(lstat("LastCommand.bat", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(readFile("LastCommand.bat"), "echo caf\x82 > out.tmp & mv out.tmp out.txt\r\n");
    EXPECT_EQ(readFile("victim.txt"), "precious");
    EXPECT_FALSE(fileIsThere("elsewhere/made.txt"));
    unlink("LastCommand.bat");
    unlink("out.txt");
  }
}

// Another process swaps its own batch file in at the name again and again while
// the runner runs: what runs is always the caller's text.
TEST_F(FileOperations, ABatchFileSwappedInBeforeTheStartNeverRuns) {
  const int kRuns = 30;
  std::fflush(nullptr);
  pid_t swapper = fork();
  if (swapper == 0) {
    alarm(60);
    for (;;) {
      FILE* planted = std::fopen("swap.tmp", "wb");
      if (planted != nullptr) {
        std::fputs("touch PWNED\r\n", planted);
        std::fclose(planted);
        std::rename("swap.tmp", "LastCommand.bat");
      }
    }
  }
  ChildEnd end = inChildWithin(60, [] {
    for (int run = 0; run < kRuns; ++run) {
      std::string name = "run" + std::to_string(run);
      fileTools.runCommand(
          "", "echo " + name + " > " + name + ".tmp & mv " + name + ".tmp " + name + ".txt", false);
    }
  });
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned) << end.report;
  if (end.exitStatus ==
      testsupport::kChildReturned) {  // every run was started: each one ran the caller's text
    for (int run = 0; run < kRuns; ++run) {
      std::string name = "run" + std::to_string(run);
      EXPECT_EQ(waitForFileText(name + ".txt"), name + "\n");
    }
  }
  testsupport::waitForFile("PWNED", 300);  // whatever the swapped file started had time
  EXPECT_FALSE(fileIsThere("PWNED"));
}

// The batch language's own reading of a line: '^' escapes, paths with backslashes
// for the program and the redirections, echo printing its text as it is, "nul".
TEST_F(FileOperations, BatchLinesActAsTheBatchLanguageReadsThem) {
  mkdir("work", 0700);
  mkdir("work/tools", 0700);
  mkdir("work/out", 0700);
  writeFile("work/tools/prog.sh", "#!/bin/sh\necho ran > prog.txt\n");
  chmod("work/tools/prog.sh", 0700);
  fileTools.runCommands(
      "work",
      {"echo Tom ^& touch PWNED > caret.txt", "echo a ^| b ^< c ^> d ^^ e > escapes.txt",
       "tools\\prog.sh", "echo x > out\\log.txt", "echo C:\\new\\temp -n a\\cb > echo.txt",
       "echo -n > dash.txt", "echo gone > nul", "ls no-such-file 2> NUL", "echo off > off.txt",
       "echo *.txt > stars.out", "(echo grouped > group.txt)", "echo after > after.txt",
       "echo done > done.tmp", "mv done.tmp done.txt"},
      false);
  EXPECT_EQ(waitForFileText("work/done.txt"), "done\n");
  EXPECT_EQ(readFile("work/caret.txt"), "Tom & touch PWNED\n");
  EXPECT_FALSE(fileIsThere("work/PWNED"));
  EXPECT_EQ(readFile("work/escapes.txt"), "a | b < c > d ^ e\n");
  EXPECT_EQ(readFile("work/prog.txt"), "ran\n");
  EXPECT_EQ(readFile("work/out/log.txt"), "x\n");
  EXPECT_FALSE(fileIsThere("work/out\\log.txt"));
  EXPECT_EQ(readFile("work/echo.txt"), "C:\\new\\temp -n a\\cb\n");
  EXPECT_EQ(readFile("work/dash.txt"), "-n\n");
  EXPECT_EQ(readFile("work/off.txt"), "");
  EXPECT_EQ(readFile("work/stars.out"), "*.txt\n");    // echo expands no wildcard
  EXPECT_EQ(readFile("work/group.txt"), "grouped\n");  // ')' closes the group after the file
  EXPECT_EQ(readFile("work/after.txt"), "after\n");
  EXPECT_FALSE(fileIsThere("work/nul"));
  EXPECT_FALSE(fileIsThere("work/NUL"));
}

// A zero byte in one command: nothing runs, and the runner ends through its failure.
TEST_F(FileOperations, ACommandWithAZeroByteIsRefusedAndNothingRuns) {
  ChildEnd end = inChildWithin(10, [] {
    fileTools.runCommands("", {"touch first.txt", std::string("echo a\0b", 8), "touch last.txt"},
                          false);
  });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "Pb execution LastCommand.bat");
  testsupport::waitForFile("first.txt", 300);  // whatever would have run had time to
  EXPECT_FALSE(fileIsThere("first.txt"));
  EXPECT_FALSE(fileIsThere("last.txt"));
}

// Names a listing may give, each with bytes that a shell would act on.
const char* const kHostileNames[] = {
    "$(touch X)",  "`touch X`", "$HOME", "a;touch X", "x\\y",       "it's",
    "a & touch X", "a|touch X", "> X",   "~",         "*",          "$((1+1))",
    "!!",          "#c",        "50%",   "%PATH%",    "\\\\server",
};

TEST_F(FileOperations, QuotedTextReachesTheCommandLiterally) {
  mkdir("work", 0700);
  for (const char* name : kHostileNames) {
    if (std::strchr(name, '/') == nullptr) writeFile(std::string("work/") + name, "");
  }
  Names listed;
  fileTools.listFiles("work/*", listed, false, false);
  // None of the names has a slash, so the filter above drops none and every one has to come back
  // from the listing.
  ASSERT_EQ(listed.size(), std::size(kHostileNames));
  std::vector<std::string> commands;
  std::string expected;
  for (const std::string& name : listed) {
    // The name is an argument to printf and not its format, so "50%" and backslashes come out
    // unchanged. Appending one line for each command keeps the order of the listing, in which
    // expected is built too.
    commands.push_back("printf \"%s\\n\" \"" + name + "\" >> names.tmp");
    expected += name + "\n";
  }
  commands.push_back("mv names.tmp names.txt");
  fileTools.runCommands("work", commands, false);
  EXPECT_EQ(waitForFileText("work/names.txt"), expected);
  // Several names would create X if a shell acted on them, by "touch X" or by "> X". Both the
  // folder of the commands and the current one are checked.
  EXPECT_FALSE(fileIsThere("work/X"));
  EXPECT_FALSE(fileIsThere("X"));
}

TEST_F(FileOperations, SeparatorsAndRedirectionsOfTheCallerStillAct) {
  mkdir("work", 0700);
  writeFile("work/p1.md", "");
  writeFile("work/p2.md", "");
  fileTools.runCommands(
      "work",
      {"echo one > a.txt & echo two > b.txt", "false || echo three >> a.txt",
       "true && echo four | cat >> b.txt", "ls no-such-file 2> err.txt",
       "(echo five & echo six) > c.txt", "cat < a.txt > d.txt 2>&1", "echo *.md \"*.md\" > e.txt",
       "ls *.md \"*.md\" > f.txt 2> g.txt", "mv a.txt done.txt"},
      false);
  EXPECT_EQ(waitForFileText("work/done.txt"), "one\nthree\n");
  EXPECT_EQ(readFile("work/b.txt"), "two\nfour\n");
  EXPECT_FALSE(readFile("work/err.txt").empty());
  EXPECT_EQ(readFile("work/c.txt"), "five\nsix\n");
  EXPECT_EQ(readFile("work/d.txt"), "one\nthree\n");
  EXPECT_EQ(readFile("work/e.txt"), "*.md *.md\n");     // echo prints its words as they are
  EXPECT_EQ(readFile("work/f.txt"), "p1.md\np2.md\n");  // a program gets the names
  EXPECT_FALSE(readFile("work/g.txt").empty());         // and "*.md" itself, quoted
}

// Every byte but the line ends and the quote itself, in a quoted argument: the
// command gets exactly these bytes, whatever the batch file holds for them.
TEST_F(FileOperations, EveryByteReachesTheCommandAsTheCallerGaveIt) {
  std::string bytes;
  // Starts at 1 because an argument ends at a zero byte. Without the quote, CR and LF, 252 bytes
  // remain.
  for (int b = 1; b < 256; ++b) {
    if (b != '"' && b != '\r' && b != '\n') bytes += static_cast<char>(b);
  }
  // UTF-8 bytes can equal letters of the conversion: 0xE2 is one of them, while 0xC3 and 0xA9 are
  // not.
  const std::string euro = "prix\xE2\x82\xAC \xC3\xA9t\xC3\xA9.txt";  // UTF-8 text
  // Single quotes are text in the batch language: the name holds them.
  const std::string unquoted = "prix\xE2\x82\xAC.txt";
  fileTools.runCommands("",
                        {"printf %s \"" + bytes + "\" > bytes.tmp", "touch \"" + euro + "\"",
                         "touch '" + unquoted + "'", "mv bytes.tmp bytes.txt"},
                        false);
  EXPECT_EQ(waitForFileText("bytes.txt"), bytes);
  EXPECT_TRUE(fileIsThere(euro));
  EXPECT_TRUE(fileIsThere("'" + unquoted + "'"));
  // The batch file still holds the console form: letters converted, '%' doubled.
  std::string batch = readFile("LastCommand.bat");
  // Twelve bytes, because the percent sign of the 11-byte original is doubled.
  EXPECT_EQ(batch.substr(0, 12), "printf %%s \"");
  // 0xE2 became 0x83, while 0x82 was there from the start. As 0x82 is also what 0xE9 turns into,
  // the caller's bytes cannot be recovered from the batch file alone.
  EXPECT_NE(batch.find("prix\x83\x82\xAC \xC3\xA9t\xC3\xA9.txt"), std::string::npos);
}

// An old batch file that cannot be replaced is never started: the fatal report names it.
TEST_F(FileOperations, ABatchFileThatCannotBeWrittenIsNeverRun) {
  // If this old content were started, it would leave ran.txt behind, which the end of the test
  // looks for.
  const char kOldBatch[] = "touch ran.txt\r\n";
  const std::string report = "Pb execution LastCommand.bat";
  // As root: an immutable file, where the file system has the flag.
  if (testsupport::runningAsRoot()) {
    writeFile("LastCommand.bat", kOldBatch);
    if (testsupport::setImmutable("LastCommand.bat", true)) {
      ChildEnd end = inChildWithin(10, [] { fileTools.runCommand("", "echo new", false); });
      EXPECT_EQ(end.exitStatus, 0);
      EXPECT_EQ(end.report, report);
      // The flag has to be cleared first: an immutable file cannot be deleted, neither here nor
      // when the temporary folder is cleaned up.
      testsupport::setImmutable("LastCommand.bat", false);
    } else {
      std::printf("no immutable flag here: that case did not run\n");
    }
    unlink("LastCommand.bat");
    unlink("ERROR.txt");
  }
  // A read-only old file, as an ordinary user (root would write it anyway).
  chmod(folder.path().c_str(), 0755);  // the ordinary user may pass through
  mkdir("shared", 0777);
  // The mode given to mkdir is reduced by the umask, so it is set again. The ordinary user needs
  // to write here for ERROR.txt, which leaves the read-only batch file as the one obstacle.
  chmod("shared", 0777);
  writeFile("shared/LastCommand.bat", kOldBatch);
  chmod("shared/LastCommand.bat", 0444);
  ChildEnd end = runInChild(
      folder.file("shared"),
      [] {
        // Done inside the child, so the change of user ends with it and the test process keeps its
        // own rights.
        testsupport::becomeOrdinaryUser();
        fileTools.runCommand("", "echo new", false);
      },
      10);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, report);
  EXPECT_EQ(readFile("shared/LastCommand.bat"), kOldBatch);
  // Whatever would have run had time to: nothing did.
  testsupport::waitForFile("ran.txt", 300);
  EXPECT_FALSE(fileIsThere("ran.txt"));
  EXPECT_FALSE(fileIsThere("shared/ran.txt"));
}

}  // namespace
