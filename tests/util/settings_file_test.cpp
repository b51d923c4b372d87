// Line files and key = value settings: how bytes become lines, the settings
// line rules (comments, later lines win, blank values, the tab), the text
// operations they are built from, and setValue's rewrite of the file.
#include "util/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/large_files.h"
#include "tests/support/test_support.h"
#include "util/text_tools.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using Lines = std::vector<std::string>;

namespace {

// Checks settings loading, lookup and rewriting against exact bytes. The fixture owns a temporary
// folder and one path in it. A test writes bytes there, then either loads them through
// SettingsFile and compares lines and values, or calls settingsTools and compares what the file
// holds afterwards. Calls that may end the process run in a child, whose exit status and report
// are compared instead. The text operations at the end need no file, so they use plain TEST.
class SettingsTest : public ::testing::Test {
 protected:
  // Returns the path so that a call can sit directly inside loadLines.
  std::string settingsWith(const std::string& bytes) {
    writeFile(path, bytes);
    return path;
  }
  TempDir dir;
  // Members are initialized in declaration order, so dir must stay above path.
  std::string path = dir.file("settings.ini");
};

TEST_F(SettingsTest, LoadLinesSplitsAtSeparatorBytes) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // A "\r\n" pair is one separator, so three pairs in a row leave two empty lines between "a" and
  // "b". A separator at the very end closes its line without opening another: "a\n\n" gives "a"
  // and one empty line.
  const Case cases[] = {
      {"", {}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\n\r\nb", {"a", "", "", "b"}},
      {"\na", {"", "a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"key\t= 1", {"key", "= 1"}},                          // a tab splits the line
      {"cl\xE9 = \xE0\xFF", {"cl\xE9 = \xE0\xFF"}},          // Windows-1252 letters stay
      {std::string("a\0b\x0E\x0F", 5), {"a", "b", "\x0F"}},  // 0 and 14 separate, 15 not
  };
  for (const Case& c : cases) {
    SettingsFile settings;
    // The stale entry proves that loading replaces earlier lines instead of adding to them.
    settings.lines = {"stale"};
    settings.loadLines(settingsWith(c.bytes), false);
    EXPECT_EQ(settings.lines, c.lines) << testing::PrintToString(c.bytes);
    // With false as second argument no values are collected and empty lines stay in the list.
    EXPECT_TRUE(settings.values.empty());
    // The same bytes held in memory make the same lines.
    SettingsFile fromText;
    fromText.lines = {"stale"};
    EXPECT_TRUE(fromText.loadText(c.bytes, false));
    EXPECT_EQ(fromText.lines, c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST_F(SettingsTest, ParsedLinesAndValues) {
  // With parsing on, comments are cut first and lines left empty are dropped, so "// only a
  // comment" disappears. A line gives a value only when it splits at '=' into exactly two pieces:
  // "c==5" does, "x=y=z" makes three, and "=skipped" and "= 4" make one.
  const std::string text =
      "a = 1 // one\r\n\r\nb=2\r\n// only a comment\r\n"
      "a=3\r\nname =   \r\ndir = C:/data//old\r\n"
      "tab\t= 4\r\n=skipped\r\nx=y=z\r\nempty=\r\nc==5\r\n";
  SettingsFile settings;
  settings.loadLines(settingsWith(text), true);
  EXPECT_EQ(settings.lines, Lines({"a = 1 ", "b=2", "a=3", "name =   ", "dir = C:/data", "tab",
                                   "= 4", "=skipped", "x=y=z", "empty=", "c==5"}));
  const std::map<std::string, std::string> expected = {
      {"a", "3"}, {"b", "2"}, {"name", "   "}, {"dir", "C:/data"}, {"empty", ""}, {"c", "5"}};
  EXPECT_EQ(settings.values, expected);
  SettingsFile fromText;
  EXPECT_TRUE(fromText.loadText(text, true));
  EXPECT_EQ(fromText.lines, settings.lines);
  EXPECT_EQ(fromText.values, expected);
}

TEST_F(SettingsTest, Accessors) {
  // The comma in "2,5" is read as a decimal point, while in the integer list it parts two numbers.
  // The ';' after the 2 accounts for the extra 0 at the end of the list.
  settingsWith("a = 1 // one\n\nb=2\na=3\nspeed = 2,5\nlist = 1, 2;\nname =   \n");
  EXPECT_EQ(settingsTools.getInt(path, "a"), 3);
  EXPECT_EQ(settingsTools.getInt(path, "b"), 2);
  EXPECT_EQ(settingsTools.getInt(path, "c"), 0);
  EXPECT_EQ(settingsTools.getValue(path, "c"), "");
  EXPECT_EQ(settingsTools.getValue(path, "name"), "   ");
  EXPECT_EQ(settingsTools.getFloat(path, "speed"), 2.5f);
  EXPECT_EQ(settingsTools.getFloat(path, "missing"), 0.0f);
  std::vector<int> list = {9};
  settingsTools.getIntList(path, "list", list);
  EXPECT_EQ(list, std::vector<int>({1, 2, 0}));
}

TEST_F(SettingsTest, SetValueRewritesTheFile) {
  // Every line with the key is changed, not just the last, and "speedy" does not match "speed".
  // What stands before the '=' keeps its spacing, then come one space and the new value. Comments
  // and empty lines are lost, but the line of two blanks is not empty and stays.
  settingsWith("// header\nspeed=3\n\nspeed = 3 // again\nlevel= 2\r\nx=y=z\n  \nspeedy=1");
  settingsTools.setValue(path, "speed", "5");
  EXPECT_EQ(readFile(path), "speed= 5\r\nspeed = 5\r\nlevel= 2\r\nx=y=z\r\n  \r\nspeedy=1\r\n");
  // An absent key adds nothing, but the file is written all the same.
  settingsWith("a=1 // c\n\n\nb = 2");
  settingsTools.setValue(path, "missing", "7");
  EXPECT_EQ(readFile(path), "a=1 \r\nb = 2\r\n");
  // A line that starts with '=' keeps its key.
  settingsWith("=key=old\nkey==x\n");
  settingsTools.setValue(path, "key", "new");
  EXPECT_EQ(readFile(path), "=key= new\r\nkey= new\r\n");
  EXPECT_EQ(settingsTools.getValue(path, "key"), "new");
  // An empty value leaves the one space.
  settingsWith("a=1 \nb = 2\n");
  settingsTools.setValue(path, "b", "");
  EXPECT_EQ(readFile(path), "a=1 \r\nb = \r\n");
}

// A value is one line: whatever follows a byte the loader reads as a line end is
// never written, so a value cannot add a line or a key.
TEST_F(SettingsTest, AValueWithALineEndNeverAddsALineOrAKey) {
  // The explicit length 13 is needed because a plain literal would end at the zero byte.
  const std::string values[] = {"Bob\r\nadmin = 1", "Bob\nadmin = 1",
                                "Bob\radmin = 1",   "Bob\tadmin = 1",
                                "Bob\vadmin = 1",   std::string("Bob\0admin = 1", 13)};
  for (const std::string& value : values) {
    SCOPED_TRACE(testing::PrintToString(value));
    settingsWith("name = x\r\nadmin = 0\r\n");
    settingsTools.setValue(path, "name", value);
    // Later lines win, so an added "admin = 1" above the old line would still read back as 0. Only
    // this comparison of the whole file would show it.
    EXPECT_EQ(readFile(path), "name = Bob\r\nadmin = 0\r\n");
    EXPECT_EQ(settingsTools.getValue(path, "admin"), "0");
  }
}

TEST_F(SettingsTest, SetValueReplacesTheFileWhole) {
  settingsWith("a = 1\n");
  chmod(path.c_str(), 0640);
  std::string linkPath = dir.file("link.ini");
  std::filesystem::create_symlink(path, linkPath);

  // Writing through the link must reach its target; replacing the path as given would turn the
  // link into a regular file.
  settingsTools.setValue(linkPath, "a", "2");
  EXPECT_EQ(readFile(path), "a = 2\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(linkPath));  // the link still points at the file
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  // The two entries are settings.ini and link.ini.
  EXPECT_EQ(entries, 2);
}

// A file past what 32 bits hold is read whole, or refused through the fatal report
// when it cannot be held in memory: never a length error.
TEST_F(SettingsTest, LoadLinesTakesFilesLargerThan32BitSizes) {
  // This is above the signed 32-bit maximum of 2147483647. The hole reads as zero bytes, which are
  // separators, so the lines between the two keys are empty and dropped. The last text is 10 bytes
  // long and ends exactly at the file's end.
  const off_t length = 3000000000;
  if (!testsupport::makeSparseFile(path, length,
                                   {{0, "first = 1\n"}, {length - 10, "\nlast = 2\n"}})) {
    GTEST_SKIP() << "no large sparse files here";
  }
  testsupport::ChildEnd end = testsupport::runInChild(
      dir.path(),
      [] {
        SettingsFile settings;
        settings.loadLines("settings.ini", true);
        const std::map<std::string, std::string> expected = {{"first", "1"}, {"last", "2"}};
        _exit(settings.values == expected ? 0 : 1);
      },
      120);
  // The fatal report also exits with 0, so this accepts both a complete read and a refusal.
  EXPECT_EQ(end.exitStatus, 0) << (end.timedOut ? "timed out" : end.report);

  if (!testsupport::memoryCanBeCapped()) GTEST_SKIP() << "no memory cap under this build";
  end = testsupport::runInChild(
      dir.path(),
      [] {
        // A cap of 1 GiB is well below the file's 3000000000 bytes, so here the refusal is
        // certain.
        testsupport::capMemory(testsupport::kGiB);
        settingsTools.getValue("settings.ini", "first");
      },
      120);
  EXPECT_EQ(end.exitStatus, 0) << (end.timedOut ? "timed out" : "");
  EXPECT_EQ(end.report, "Not enough memory for settings.ini");
}

TEST_F(SettingsTest, MissingFileEndsWithItsPath) {
  const std::function<void()> bodies[] = {
      [] { settingsTools.getValue("absent.ini", "a"); },
      [] { settingsTools.setValue("absent.ini", "a", "1"); },
      [] {
        SettingsFile settings;
        settings.loadLines("absent.ini", false);
      },
  };
  for (const auto& body : bodies) {
    testsupport::ChildEnd end = testsupport::runInChild(dir.path(), body);
    EXPECT_TRUE(end.exitedNormally);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, "absent.ini");
  }
  // setValue must not create a file that was missing.
  EXPECT_FALSE(testsupport::fileIsThere(dir.file("absent.ini")));
}

TEST(SettingsText, Split) {
  struct Case {
    const char* text;
    const char* separator;
    Lines pieces;
  };
  // A separator where a piece would begin is passed over, so "=b" and "a==b" give no empty piece
  // there. The rest after the last separator is added even when empty, as in "a=". An empty
  // separator leaves the text whole.
  const Case cases[] = {
      {"a=b", "=", {"a", "b"}},
      {"a=", "=", {"a", ""}},
      {"=b", "=", {"b"}},
      {"a==b", "=", {"a", "b"}},
      {"a=b=c", "=", {"a", "b", "c"}},
      {"abc", "=", {"abc"}},
      {"", "=", {""}},
      {"=", "=", {""}},
      {"a::b::", "::", {"a", "b", ""}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    // Split appends, so the entry already in the list must survive.
    Lines out = {"kept"};
    textTools.split(c.text, c.separator, out);
    Lines expected = {"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, expected) << "'" << c.text << "' at '" << c.separator << "'";
  }
}

TEST(SettingsText, TrimAndStripComment) {
  // Spaces and line ends go from both ends, tabs stay, and a text made only of such characters is
  // left unchanged.
  const std::pair<std::string, std::string> trims[] = {
      {"  a b \r\n", "a b"}, {"\r\n x", "x"}, {"\tx\t", "\tx\t"},
      {"   ", "   "},        {"", ""},        {"\r\n", "\r\n"},
  };
  for (const auto& [text, expected] : trims) {
    std::string changed = text;
    textTools.trim(changed);
    EXPECT_EQ(changed, expected) << testing::PrintToString(text);
  }
  const std::pair<std::string, std::string> comments[] = {
      {"a // b // c", "a "}, {"//x", ""}, {"/", "/"}, {"a/b", "a/b"}, {"", ""},
  };
  for (const auto& [line, expected] : comments) {
    std::string changed = line;
    textTools.stripComment(changed);
    EXPECT_EQ(changed, expected);
  }
}

TEST(SettingsText, NumberLists) {
  std::vector<int> ints = {42};
  std::string text = "1, 2;";
  textTools.parseIntList(text, ints);
  EXPECT_EQ(text, "1, 2 ");  // the caller's text is changed
  EXPECT_EQ(ints, std::vector<int>({1, 2, 0}));

  // An empty text gives a single 0, not an empty list.
  text = "";
  textTools.parseIntList(text, ints);
  EXPECT_EQ(ints, std::vector<int>({0}));

  // A text that ends right after its last number gets no extra 0, unlike "1, 2;" above.
  text = "x-3  12.7";
  textTools.parseIntList(text, ints);
  EXPECT_EQ(ints, std::vector<int>({-3, 12}));

  std::vector<float> floats = {9.0f};
  text = "1,5 2,25";
  textTools.parseFloatList(text, floats);
  EXPECT_EQ(floats, std::vector<float>({1.5f, 2.25f}));

  text = "(1.5; -2)";
  textTools.parseFloatList(text, floats);
  EXPECT_EQ(floats, std::vector<float>({1.5f, -2.0f, 0.0f}));

  // Unlike parseIntList, parseIntsBy adds to the list, so the 7 stays. The empty piece after the
  // last ';' gives no number, while the piece holding one blank gives 0.
  ints = {7};
  textTools.parseIntsBy(" 1 ; ;2;;-3 ;", ";", ints);
  EXPECT_EQ(ints, std::vector<int>({7, 1, 0, 2, -3}));  // ' ' stays ' ' when trimmed
}

}  // namespace
