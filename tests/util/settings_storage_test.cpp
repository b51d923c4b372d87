// How setValue stores a settings file on a real machine: never torn and never an
// orphan temporary file however often the writer is killed, the owner and the
// permissions kept, a folder that takes no new file (rewritten in place), a
// file that can be written nowhere (fatal, never a silent no-op), hard links,
// and a file too large to be read whole (fatal, never rewritten as empty).
// Read-only cases run as the user nobody when the tests run as root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tests/support/hostile_rig.h"
#include "tests/support/large_files.h"
#include "tests/support/test_support.h"
#include "util/settings_file.h"

using testsupport::becomeOrdinaryUser;
using testsupport::ChildEnd;
using testsupport::kNobody;
using testsupport::kNoGroup;
using testsupport::LockedFolder;
using testsupport::readFile;
using testsupport::runBounded;
using testsupport::runningAsRoot;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Names of the folder's entries.
std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// "settings.txt.<writer>.tmp": a temporary file of a writer of settings.txt.
bool isTemporaryOfSettings(const std::string& name) {
  const std::string head = "settings.txt.", tail = ".tmp";
  return name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

struct stat statOf(const std::string& path) {
  struct stat info = {};
  stat(path.c_str(), &info);
  return info;
}

// A settings text of many lines, so that a torn file cannot pass for a whole one.
std::string settingsText(const std::string& value) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "key" + std::to_string(i) + "= " + (i == 150 ? value : std::to_string(i)) + "\r\n";
  }
  return text;
}

TEST(SettingsStorage, KilledWritersNeverTearTheFileAndLeaveNoOrphans) {
  TempDir dir;
  const std::string path = dir.file("settings.txt");
  writeFile(path, settingsText("start"));
  const std::set<std::string> whole = {settingsText("start"), settingsText("one"),
                                       settingsText("two")};
  std::mt19937 random(12345);
  const int kills = 120;
  for (int round = 0; round < kills; ++round) {
    std::fflush(nullptr);
    pid_t writer = fork();
    if (writer == 0) {
      alarm(30);
      for (int i = 0;; ++i) settingsTools.setValue(path, "key150", i % 2 ? "one" : "two");
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(whole.count(readFile(path)), 1u) << "torn after kill " << round;
    // At most the one temporary file of the killed writer beside the file.
    std::set<std::string> names = entriesOf(dir.path());
    int temporaries = 0;
    for (auto name = names.begin(); name != names.end();) {
      bool temporary = isTemporaryOfSettings(*name);
      temporaries += temporary;
      name = temporary ? names.erase(name) : std::next(name);
    }
    ASSERT_LE(temporaries, 1) << "after kill " << round;
    ASSERT_EQ(names, std::set<std::string>({"settings.txt"})) << "after kill " << round;
  }
  // The next write replaces whatever an interrupted one left.
  settingsTools.setValue(path, "key150", "last");
  EXPECT_EQ(readFile(path), settingsText("last"));
  EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt"}));
}

TEST(SettingsStorage, AStaleTemporaryFileOrLinkIsReplacedNotFollowed) {
  TempDir dir;
  const std::string path = dir.file("settings.txt");
  const std::string bystander = dir.file("bystander.txt");
  writeFile(path, "a = 1\r\n");
  writeFile(bystander, "untouched");
  // A link planted under the temporary name must not lead the write elsewhere.
  ASSERT_EQ(symlink(bystander.c_str(), (path + ".tmp").c_str()), 0);
  settingsTools.setValue(path, "a", "2");
  EXPECT_EQ(readFile(path), "a = 2\r\n");
  EXPECT_EQ(readFile(bystander), "untouched");
  EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt", "bystander.txt"}));
}

// The replacement file gets the old one's permission bits (any umask notwithstanding)
// and, where the tests run as root, its owner and group.
TEST(SettingsStorage, OwnerGroupAndPermissionsAreKept) {
  const mode_t modes[] = {0640, 0604, 0600, 0664};
  for (mode_t mode : modes) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const std::string path = dir.file("settings.txt");
    writeFile(path, "a = 1\r\n");
    if (runningAsRoot()) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    struct stat before = statOf(path);
    settingsTools.setValue(path, "a", "2");
    EXPECT_EQ(readFile(path), "a = 2\r\n");
    struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not rewritten in place
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, mode);
  }
}

TEST(SettingsStorage, AnOwnerThatCannotBeGivenAwayIsKeptByRewritingInPlace) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs a file of another user";
  // The folder lets nobody create files, but the file belongs to root: a new file
  // would belong to nobody, so the file is rewritten where it is.
  TempDir dir;
  const std::string path = dir.file("settings.txt");
  writeFile(path, "a = 1\r\nb = 2\r\n");
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ChildEnd end = runBounded(dir.path(), [&] {
    becomeOrdinaryUser();
    settingsTools.setValue(path, "a", "3");
  });
  EXPECT_EQ(end.exitStatus, 99);  // returned normally
  EXPECT_EQ(readFile(path), "a = 3\r\nb = 2\r\n");
  EXPECT_EQ(statOf(path).st_uid, 0u);
  EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt"}));
}

TEST(SettingsStorage, AFolderThatTakesNoNewFileGetsTheFileRewrittenInPlace) {
  struct Case {
    const char* name;
    bool anotherUsersFolder;  // a root folder and the child as nobody (root only)
  };
  std::string skipped;
  for (const Case& c : {Case{"another user's folder", true}, Case{"locked folder", false}}) {
    SCOPED_TRACE(c.name);
    if (c.anotherUsersFolder && !runningAsRoot()) continue;  // the locked folder covers it
    TempDir dir;
    const std::string path = dir.file("settings.txt");
    writeFile(path, "// speed of the ship\r\nspeed = 3\r\nlevel = 2\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    std::string linkPath = dir.file("linked.txt");
    ASSERT_EQ(link(path.c_str(), linkPath.c_str()), 0);
    ino_t inode = statOf(path).st_ino;
    ChildEnd end;
    if (c.anotherUsersFolder) {
      ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
      end = runBounded(dir.path(), [&] {
        becomeOrdinaryUser();
        settingsTools.setValue(path, "speed", "5");
      });
      chmod(dir.path().c_str(), 0700);
    } else {
      LockedFolder locked(dir.path());
      if (!locked.locked()) {
        skipped = testsupport::kNoImmutableFlag;
        continue;
      }
      end = runBounded(dir.path(), [&] { settingsTools.setValue(path, "speed", "5"); });
    }
    EXPECT_EQ(end.exitStatus, 99) << end.report;  // returned normally
    EXPECT_EQ(readFile(path), "speed = 5\r\nlevel = 2\r\n");
    // The same file: its hard link sees the new content, owner and mode stay.
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(readFile(linkPath), "speed = 5\r\nlevel = 2\r\n");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0666u);
    EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt", "linked.txt"}));
  }
  if (!skipped.empty()) GTEST_SKIP() << "locked folder: " << skipped;
}

TEST(SettingsStorage, AFileThatCanBeWrittenNowhereEndsThroughTheFatalReport) {
  TempDir dir;
  TempDir reports;  // ERROR.txt goes where it can be written
  const std::string path = dir.file("settings.txt");
  writeFile(path, "speed = 3\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  ASSERT_EQ(chmod(reports.path().c_str(), 0777), 0);
  ChildEnd end = runBounded(reports.path(), [&] {
    becomeOrdinaryUser();
    settingsTools.setValue(path, "speed", "5");
  });
  chmod(dir.path().c_str(), 0700);
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "Error writing " + path);
  EXPECT_EQ(readFile(path), "speed = 3\r\n");
}

TEST(SettingsStorage, AHardLinkKeepsTheOldContentWhenTheFileIsReplaced) {
  TempDir dir;
  const std::string path = dir.file("settings.txt");
  const std::string linkPath = dir.file("linked.txt");
  writeFile(path, "a = 1\r\n");
  ASSERT_EQ(link(path.c_str(), linkPath.c_str()), 0);
  settingsTools.setValue(path, "a", "2");
  EXPECT_EQ(readFile(path), "a = 2\r\n");
  EXPECT_EQ(readFile(linkPath), "a = 1\r\n");
}

// A file that cannot be held in memory (here under a 1 GiB cap) ends through the
// fatal report and is never rewritten, whatever its length past 32 bits.
TEST(SettingsStorage, AFileTooLargeToReadWholeIsNeverTakenForEmpty) {
  if (!testsupport::memoryCanBeCapped()) GTEST_SKIP() << "no memory cap under this build";
  const off_t lengths[] = {(off_t{1} << 32) - 1, (off_t{1} << 32) + 10, off_t{3000000000}};
  for (off_t length : lengths) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string path = dir.file("settings.txt");
    if (!testsupport::makeSparseFile(path, length)) GTEST_SKIP() << "no sparse files here";
    const std::function<void()> bodies[] = {
        [&] {
          testsupport::capMemory(testsupport::kGiB);
          settingsTools.setValue(path, "a", "1");
        },
        [&] {
          testsupport::capMemory(testsupport::kGiB);
          settingsTools.getValue(path, "a");
        },
    };
    for (const auto& body : bodies) {
      ChildEnd end = runBounded(dir.path(), body, 60);
      EXPECT_TRUE(end.exitedNormally);
      EXPECT_EQ(end.exitStatus, 0);
      EXPECT_EQ(end.report, "Not enough memory for " + path);
      EXPECT_EQ(statOf(path).st_size, length);
      EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt", "ERROR.txt"}));
    }
  }
}

}  // namespace
