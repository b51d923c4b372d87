// File conveniences: the program's own folder from wherever it starts, settings
// read with a default (missing file, missing key, a named pipe in its place),
// and writes that add a missing key at the end, keep the rest of the file, and
// refuse what a settings line cannot carry.
#include "util/program_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"
#include "util/settings_file.h"

namespace {

using testsupport::ChildEnd;
using testsupport::readFile;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(ProgramFolder, IsTheFolderOfTheTestProgramFromAnyWorkingFolder) {
  const std::string expected = testsupport::physicalPath(testsupport::buildPath("tests")) + "/";
  EXPECT_EQ(programFolder(), expected);
  TempDir dir;
  ChildEnd end = runInChild(dir.path(), [&] { std::exit(programFolder() == expected ? 5 : 6); });
  EXPECT_EQ(end.exitStatus, 5);
}

TEST(ReadSetting, FallsBackForMissingFilesKeysAndNonFiles) {
  TempDir dir;
  const std::string path = dir.file("game.cfg");
  writeFile(path, "// options\r\nvolume = 7\r\nspeed = 1.5\r\nname = Zed the third\r\n");
  EXPECT_EQ(readSetting(path, "name", "nobody"), "Zed the third");
  EXPECT_EQ(readSetting(path, "missing", "nobody"), "nobody");
  EXPECT_EQ(readSettingInt(path, "volume", 3), 7);
  EXPECT_EQ(readSettingInt(path, "lives", 3), 3);
  EXPECT_FLOAT_EQ(readSettingFloat(path, "speed", 2), 1.5f);
  EXPECT_FLOAT_EQ(readSettingFloat(path, "gravity", 9.5f), 9.5f);
  EXPECT_EQ(readSetting(dir.file("none.cfg"), "volume", "5"), "5");

  const std::string pipe = dir.file("pipe.cfg");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.file("gone.cfg").c_str(), dir.file("dangling.cfg").c_str()), 0);
  ChildEnd end = runInChild(
      dir.path(),
      [&] {
        const bool fellBack = readSetting(pipe, "volume", "5") == "5" &&
                              readSetting(dir.file("dangling.cfg"), "volume", "5") == "5";
        std::exit(fellBack ? 5 : 6);
      },
      20);
  EXPECT_FALSE(end.timedOut) << "waited on the named pipe";
  EXPECT_EQ(end.exitStatus, 5);
}

TEST(WriteSetting, AddsMissingKeysAndSetsPresentOnes) {
  TempDir dir;
  const std::string path = dir.file("game.cfg");
  writeSetting(path, "volume", "7");  // no file yet
  EXPECT_EQ(readFile(path), "volume = 7\r\n");

  writeFile(path, "// options\r\nvolume = 7\r\nspeed = 1.5");  // the last line has no end
  writeSetting(path, "name", "Zed");
  EXPECT_EQ(readFile(path), "// options\r\nvolume = 7\r\nspeed = 1.5\r\nname = Zed\r\n");
  EXPECT_EQ(settingsTools.getValue(path, "name"), "Zed");
  EXPECT_FALSE(testsupport::fileIsThere(path + ".tmp"));

  writeSetting(path, "volume", "9");  // present: rewritten by setValue
  EXPECT_EQ(settingsTools.getValue(path, "volume"), "9");
  EXPECT_EQ(settingsTools.getValue(path, "name"), "Zed");
  EXPECT_EQ(settingsTools.getValue(path, "speed"), "1.5");
}

// A link planted at the old fixed temporary name is never written through: the
// file it points to keeps its bytes, and the setting still lands.
TEST(WriteSetting, AddingAKeyNeverWritesThroughALinkBesideTheFile) {
  TempDir dir;
  const std::string path = dir.file("game.cfg");
  writeFile(path, "volume = 7\r\n");
  writeFile(dir.file("victim.txt"), "precious");
  ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), (path + ".tmp").c_str()), 0);
  writeSetting(path, "name", "Zed");
  EXPECT_EQ(readFile(dir.file("victim.txt")), "precious");
  EXPECT_EQ(readFile(path), "volume = 7\r\nname = Zed\r\n");
}

// A key added to a file reached through a link lands in the file behind it, which
// keeps its mode; the link stays a link.
TEST(WriteSetting, AddingAKeyKeepsTheLinkAndTheFileBehindIt) {
  TempDir dir;
  const std::string real = dir.file("real.cfg"), link = dir.file("link.cfg");
  writeFile(real, "volume = 7\r\n");
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  writeSetting(link, "name", "Zed");
  EXPECT_EQ(readFile(real), "volume = 7\r\nname = Zed\r\n");
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(WriteSetting, RefusesWhatALineCannotCarry) {
  const std::pair<const char*, const char*> refused[] = {
      {"a=b", "1"},  {"key", "x = y"},   {"key", "two\r\nlines"}, {"", "1"},
      {" key", "1"}, {"key", "1 // no"}, {"key", " 1"},           {"key", ""},
      {"key", "   "},
  };
  for (const auto& setting : refused) {
    EXPECT_FALSE(settingFits(setting.first, setting.second)) << setting.first << setting.second;
  }
  EXPECT_TRUE(settingFits("player name", "Zed the third"));

  TempDir dir;
  ChildEnd end = runInChild(dir.path(), [&] { writeSetting(dir.file("x.cfg"), "a=b", "1"); });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report.find("The setting \"a=b\" cannot be written to " + dir.file("x.cfg")), 0u);
  EXPECT_FALSE(testsupport::fileIsThere(dir.file("x.cfg")));
}

}  // namespace
