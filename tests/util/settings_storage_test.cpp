// How setValue stores a settings file on a real machine: never torn and never an
// orphan temporary file however often the writer is killed, the owner and the
// permissions kept, a folder that takes no new file (rewritten in place), a
// file that can be written nowhere (fatal, never a silent no-op), hard links,
// a file too large to be read whole or one whose reads fail (fatal, never
// rewritten as empty), writers racing on one file, a file its caller may not
// write, and a full disk. Read-only cases run as the user nobody when the tests
// run as root.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tests/support/hostile_rig.h"
#include "tests/support/large_files.h"
#include "tests/support/test_support.h"
#include "tests/util/full_disk.h"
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

// "settings.txt.tmp" or "settings.txt.<writer>.tmp": a writer's temporary file.
bool isTemporaryOfSettings(const std::string& name) {
  const std::string head = "settings.txt", tail = ".tmp";
  return name.size() >= head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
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
  EXPECT_EQ(end.exitStatus, testsupport::kChildReturned);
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
    EXPECT_EQ(end.exitStatus, testsupport::kChildReturned) << end.report;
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

#if defined(__x86_64__)
const unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
const unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
const unsigned kAuditArch = 0;
#endif

// In a child: from now on every read of a descriptor from 3 on fails with EIO, as
// on a failing disk (a seccomp filter; the standard descriptors still work). False
// where no such filter can be installed.
bool failEveryFileRead() {
  if (kAuditArch == 0) return false;
  struct sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pread64, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_readv, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                              program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

TEST(SettingsStorage, AFileWhoseReadsFailIsNeverRewritten) {
  const std::string text = "a = 1\r\nb = 2\r\nc = 3\r\n";
  const std::function<void(const std::string&)> calls[] = {
      [](const std::string& path) { settingsTools.setValue(path, "a", "9"); },
      [](const std::string& path) { settingsTools.getValue(path, "a"); },
  };
  for (const auto& call : calls) {
    TempDir dir;
    const std::string path = dir.file("settings.txt");
    writeFile(path, text);
    ChildEnd end = runBounded(dir.path(), [&] {
      if (!failEveryFileRead()) _exit(testsupport::kChildNoFilter);
      call(path);
    });
    if (end.exitStatus == testsupport::kChildNoFilter)
      GTEST_SKIP() << "no seccomp filter can be installed here";
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, "Error reading " + path);
    EXPECT_EQ(readFile(path), text);
    EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt", "ERROR.txt"}));
  }
}

// Processes that set keys of one file at once: every write of every key lands, the
// last one of each key wins, and a reader meanwhile always finds the whole file with
// its permissions.
TEST(SettingsStorage, ConcurrentWritersNeverLoseALineOrTheFile) {
  const int kWrites = 15;
  struct Round {
    int writers, trials;
  };
  for (const Round& round : {Round{4, 10}, Round{10, 3}}) {
    for (int trial = 0; trial < round.trials; ++trial) {
      SCOPED_TRACE(std::to_string(round.writers) + " writers, trial " + std::to_string(trial));
      TempDir dir;
      const std::string path = dir.file("settings.txt");
      std::string text;
      for (int w = 0; w < round.writers; ++w) text += "k" + std::to_string(w) + " = 0\r\n";
      writeFile(path, text);
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
      std::fflush(nullptr);
      std::vector<pid_t> writers;
      for (int w = 0; w < round.writers; ++w) {
        pid_t writer = fork();
        if (writer == 0) {
          alarm(60);
          for (int i = 1; i <= kWrites; ++i) {
            settingsTools.setValue(path, "k" + std::to_string(w), std::to_string(i));
          }
          _exit(0);
        }
        writers.push_back(writer);
      }
      // A reader beside them: never an empty, torn or re-permissioned file.
      int running = round.writers;
      while (running > 0) {
        std::string seen = readFile(path);
        int lines = 0;
        for (size_t at = seen.find("\r\n"); at != std::string::npos; at = seen.find("\r\n", at + 2))
          ++lines;
        ASSERT_EQ(lines, round.writers) << seen;
        ASSERT_EQ(statOf(path).st_mode & 07777, 0644u);
        running = 0;
        for (pid_t writer : writers) running += waitpid(writer, nullptr, WNOHANG) == 0;
      }
      for (pid_t writer : writers) waitpid(writer, nullptr, 0);
      for (int w = 0; w < round.writers; ++w) {
        EXPECT_EQ(settingsTools.getValue(path, "k" + std::to_string(w)), std::to_string(kWrites));
      }
      EXPECT_EQ(statOf(path).st_mode & 07777, 0644u);
      EXPECT_EQ(entriesOf(dir.path()), std::set<std::string>({"settings.txt"}));
    }
  }
}

// A write-protected file of the caller's own, in a folder the caller may write: left
// as it is, and the call ends as a failed write does.
TEST(SettingsStorage, AFileTheCallerMayNotWriteStaysAsItIs) {
  TempDir dir;
  const std::string path = dir.file("settings.txt");
  writeFile(path, "speed = 3\r\n");
  if (runningAsRoot()) {
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNoGroup), 0);
    ASSERT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0);
  }
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const ino_t inode = statOf(path).st_ino;
  ChildEnd end = runBounded(dir.path(), [&] {
    becomeOrdinaryUser();
    settingsTools.setValue(path, "speed", "5");
  });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "Error writing " + path);
  EXPECT_EQ(readFile(path), "speed = 3\r\n");
  EXPECT_EQ(statOf(path).st_ino, inode);
  EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
}

// On a full disk, through the temporary file (a folder that takes one) and in place
// (a folder that takes none, so the caller rewrites the file where it is): the
// rewrite cannot complete, the call ends with "Error writing", the old content
// stays whole and nothing is left beside it.
TEST(SettingsStorage, ARewriteThatCannotCompleteKeepsTheOldContentWhole) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
    testsupport::FullDisk disk;
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    TempDir reports;  // ERROR.txt goes where there is room
    ASSERT_EQ(chmod(reports.path().c_str(), 0777), 0);
    const std::string path = disk.file("settings.txt");
    const std::string text = settingsText("start");
    writeFile(path, text);  // one block of the disk
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    disk.fill();
    ChildEnd end = runBounded(reports.path(), [&] {
      if (inPlace) becomeOrdinaryUser();  // may not make a file in the folder
      settingsTools.setValue(path, "key150", std::string(3000, 'v'));  // needs a second
    });
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, "Error writing " + path);
    EXPECT_TRUE(readFile(path) == text) << "the file changed";
    EXPECT_EQ(entriesOf(disk.path()), std::set<std::string>({"settings.txt", "filler"}));
  }
}

}  // namespace
