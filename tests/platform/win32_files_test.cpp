// Folder calls and wildcard searches of the platform layer, on real folders.
#include "platform/win32_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using testsupport::TempDir;
using Names = std::vector<std::string>;

namespace {

class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"a.txt", "ab.txt", "abc.txt", "A.B.txt", "a.txt.bak", "readme", "x.bmp", "Y.BMP"}) {
      testsupport::writeFile(folder.file(name), "");
    }
    mkdir(folder.file("sub.d").c_str(), 0700);
  }

  // Every name FindFirstFileA / FindNextFileA give for the pattern, in order.
  Names find(const std::string& pattern) {
    Names names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    EXPECT_EQ(FindNextFileA(search, &data), 0);  // stays at its end
    EXPECT_NE(FindClose(search), 0);
    return names;
  }

  TempDir folder;
};

TEST_F(FindFiles, MatchesLikeTheDesktopPlatformInUpperCasedNameOrder) {
  const Names everything = {".",       "..",     "A.B.txt", "a.txt", "a.txt.bak", "ab.txt",
                            "abc.txt", "readme", "sub.d",   "x.bmp", "Y.BMP"};
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*", everything},
      {"*.*", everything},  // names without a dot too
      {"*.txt", {"A.B.txt", "a.txt", "ab.txt", "abc.txt"}},
      {"*.bmp", {"x.bmp", "Y.BMP"}},    // case-insensitive
      {"a?.txt", {"a.txt", "ab.txt"}},  // '?' may stand for nothing before a dot
      {"*.", {".", "..", "readme"}},    // names without an extension: '*' keeps the last dot
      {"readme.*", {"readme"}},         // ".*" also matches the end of a name
      {"A.TXT", {"a.txt"}},
      {"nothing*", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(folder.file(c.pattern)), c.expected) << c.pattern;
  }
}

TEST_F(FindFiles, FoldersCarryTheFolderBitAndBothSeparatorsWork) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder.path() + "\\sub.?").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "sub.d");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
  EXPECT_EQ(find(folder.path() + "\\x.*"), Names{"x.bmp"});
  search = FindFirstFileA(folder.file("readme").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  FindClose(search);
}

TEST_F(FindFiles, NoSearchForAMissingFolderOrAnEmptyName) {
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA(folder.file("missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA((folder.path() + "/").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA("", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindClose(INVALID_HANDLE_VALUE), 0);
  EXPECT_EQ(FindNextFileA(INVALID_HANDLE_VALUE, &data), 0);
}

std::string repeated(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Thousands of stars and as many letters: the matcher answers right, and since it
// takes one pass over the name per pattern character, quickly enough for the test
// program's time limit (a matcher that retries every split would not finish).
TEST(Wildcards, ThousandsOfStarsOnLongNames) {
  const size_t n = 8000;
  const std::string letters(n, 'a');
  struct Case {
    std::string pattern, name;
    bool matches;
  } cases[] = {
      {repeated("*a", n) + "*b", letters, false},
      {repeated("*a", n) + "*b", letters + "b", true},
      {repeated("*a", n), letters, true},
      {repeated("*a", n + 1), letters, false},
      {repeated("*", n) + ".txt", letters + ".txt", true},  // the last '*' stops at the dot
      {repeated("*", n) + ".txt", letters + ".txb", false},
      {repeated("?", n), letters, true},
      {repeated("?", n), letters + "a", false},
      {repeated("*?", n / 2) + "*.", letters, true},  // '.' at the end stands for nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.matches)
        << c.pattern.substr(0, 8) << "... (" << c.pattern.size() << " bytes) on " << c.name.size()
        << " bytes";
  }
}

TEST(Folders, CreateAndRemoveWithEitherSeparator) {
  TempDir folder;
  std::string made = folder.path() + "\\made";
  EXPECT_NE(CreateDirectoryA(made.c_str(), nullptr), 0);
  EXPECT_TRUE(testsupport::fileIsThere(folder.file("made")));
  EXPECT_EQ(CreateDirectoryA(made.c_str(), nullptr), 0);  // already there
  testsupport::writeFile(folder.file("made/f"), "x");
  EXPECT_EQ(RemoveDirectoryA(made.c_str()), 0);  // not empty
  unlink(folder.file("made/f").c_str());
  EXPECT_NE(RemoveDirectoryA(made.c_str()), 0);
  EXPECT_EQ(RemoveDirectoryA(made.c_str()), 0);  // gone
}

TEST(Folders, CurrentFolderReportsTheSizeNeededWhenItDoesNotFit) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  uint32_t length = static_cast<uint32_t>(std::string(here).size());
  char buffer[4096];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), length);
  EXPECT_STREQ(buffer, here);
  std::fill(buffer, buffer + sizeof buffer, 'k');
  EXPECT_EQ(GetCurrentDirectoryA(length, buffer), length + 1);  // one byte short
  EXPECT_EQ(buffer[0], 'k');
  EXPECT_EQ(GetCurrentDirectoryA(length + 1, buffer), length);  // exactly enough
}

}  // namespace
