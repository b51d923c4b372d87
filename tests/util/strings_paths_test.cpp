// String and path operations: both folder separators, the extension dot, case
// folding of ASCII only, replace-all that does not re-scan its insertions,
// hexadecimal parsing, the bounded buffer copies and the byte fill.
#include <gtest/gtest.h>

#include <cstring>

#include "util/path_tools.h"
#include "util/text_tools.h"

namespace {

// Checks path and text helpers by exact results, calling them through the pathTools and textTools
// objects or as free functions. Path cases come from a table whose rows pair one path with four
// expected parts, and a loop compares them. Text cases pass literals directly. The buffer cases
// first fill memory with a marker, so the byte after the copy shows where writing stopped. The
// tests share no state and can run in any order.
struct PathCase {
  const char* path;
  const char* fileName;
  const char* folder;  // without the separator
  // The path cut at its last dot, wherever that is, but left whole when the dot is the first
  // character.
  const char* stripped;
  // The file name of the stripped path: "dir.d/file" is cut to "dir" first, so the result is "dir"
  // and not "file".
  const char* baseName;
};

TEST(PathTools, TakesPathsApart) {
  const PathCase cases[] = {
      {"a/b\\c.txt", "c.txt", "a/b", "a/b\\c", "c"},
      {"a\\b/c.txt", "c.txt", "a\\b", "a\\b/c", "c"},
      {"c.txt", "c.txt", "", "c", "c"},
      {"dir/file.txt", "file.txt", "dir", "dir/file", "file"},
      {"dir.d/file", "file", "dir.d", "dir", "dir"},  // the folder's dot is taken
      {"archive.tar.gz", "archive.tar.gz", "", "archive.tar", "archive.tar"},
      {"a.", "a.", "", "a", "a"},
      {".profile", ".profile", "", ".profile", ".profile"},
      {"dir/", "", "dir", "dir/", ""},
      {"/x", "x", "", "/x", "x"},
      {"", "", "", "", ""},
  };
  for (const PathCase& c : cases) {
    // Names the failing row, since the rows share the same assertions.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pathTools.fileNameOf(c.path), c.fileName);
    EXPECT_EQ(pathTools.folderOf(c.path, false), c.folder);
    EXPECT_EQ(pathTools.stripExtension(c.path), c.stripped);
    EXPECT_EQ(pathTools.baseNameOf(c.path), c.baseName);
  }
}

TEST(PathTools, FolderWithSeparatorEndsInABackslash) {
  EXPECT_EQ(pathTools.folderOf("a/b\\c.txt", true), "a/b\\");
  // The last separator is replaced, not kept: "a/b/" becomes "a/b\", while the earlier slash
  // stays.
  EXPECT_EQ(pathTools.folderOf("a/b/c.txt", true), "a/b\\");
  EXPECT_EQ(pathTools.folderOf("c.txt", true), "");
}

TEST(TextStrings, CaseFolding) {
  EXPECT_EQ(textTools.toLowerCase("ABC xyz-Z@[\xC9\xE9"), "abc xyz-z@[\xC9\xE9");
  EXPECT_EQ(toLowerChar('A'), 'a');
  EXPECT_EQ(toLowerChar('Z'), 'z');
  EXPECT_EQ(toLowerChar('@'), '@');
  EXPECT_EQ(toLowerChar('['), '[');
  EXPECT_EQ(toLowerChar('\xC9'), '\xC9');
  EXPECT_EQ(toChar(65), 'A');
  // Only the low eight bits count: 322 - 256 = 66, which is 'B'.
  EXPECT_EQ(toChar(256 + 66), 'B');
  EXPECT_EQ(toChar(0xE9), '\xE9');
}

TEST(TextStrings, ContainsAndSharesPrefix) {
  EXPECT_TRUE(textTools.contains('b', "abc"));
  EXPECT_FALSE(textTools.contains('d', "abc"));
  EXPECT_FALSE(textTools.contains('a', ""));
  // Only the length of the shorter text is compared, so the argument order does not matter and an
  // empty text matches anything.
  EXPECT_TRUE(textTools.sharesPrefix("", "anything"));
  EXPECT_TRUE(textTools.sharesPrefix("abc", "ab"));
  EXPECT_TRUE(textTools.sharesPrefix("ab", "abc"));
  EXPECT_FALSE(textTools.sharesPrefix("abc", "abd"));
  EXPECT_FALSE(textTools.sharesPrefix("b", "abc"));
}

TEST(TextStrings, ReplaceAll) {
  EXPECT_EQ(textTools.replaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(textTools.replaceAll("a.b.c", ".", ""), "abc");
  // The result contains a new "ab" in its middle; scanning again would change it further.
  EXPECT_EQ(textTools.replaceAll("abab", "ab", "ba"), "baba");
  EXPECT_EQ(textTools.replaceAll("xyz", "q", "r"), "xyz");
  // Matches do not overlap: two pairs give two letters.
  EXPECT_EQ(textTools.replaceAll("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(textTools.replaceAll("abc", "", "x"), "abc");  // nothing to look for
}

TEST(TextStrings, ParseHex) {
  EXPECT_EQ(textTools.parseHex("ff"), 255u);
  EXPECT_EQ(textTools.parseHex("FF"), 255u);
  EXPECT_EQ(textTools.parseHex("aB09"), 0xAB09u);
  EXPECT_EQ(textTools.parseHex(""), 0u);
  EXPECT_EQ(textTools.parseHex("FFFFFFFF"), 0xFFFFFFFFu);
  // One invalid character makes the whole result 0xFFFFFFFF, which is also the value of the valid
  // text "FFFFFFFF", so the result alone cannot tell them apart.
  EXPECT_EQ(textTools.parseHex("0x1"), 0xFFFFFFFFu);
  EXPECT_EQ(textTools.parseHex("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(textTools.parseHex("g"), 0xFFFFFFFFu);
  // The ninth digit pushes the first out of the 32 bits, with no error reported.
  EXPECT_EQ(textTools.parseHex("123456789"), textTools.parseHex("23456789"));
  EXPECT_EQ(textTools.parseHex("123456789"), 0x23456789u);
}

TEST(TextStrings, VectorText) {
  // Two decimals, and a space after the last number too.
  EXPECT_EQ(textTools.vectorText(1.0f, 2.5f, -3.0f), "1.00 2.50 -3.00 ");
}

TEST(TextStrings, BufferCopies) {
  // The explicit length keeps the inner zero; without it the string would end at "ab".
  const std::string text("ab\0cd", 5);
  char buffer[8];

  std::memset(buffer, '#', sizeof buffer);
  textTools.copyToBuffer(text, buffer);
  EXPECT_EQ(std::string(buffer, 4), std::string("ab\0#", 4));

  std::memset(buffer, '#', sizeof buffer);
  textTools.copyAllToBuffer(text, buffer);
  EXPECT_EQ(std::string(buffer, 7), std::string("ab\0cd\0#", 7));

  // Safe forms: never more than the buffer's size, always ended with a zero.
  std::memset(buffer, '#', sizeof buffer);
  // Size 4 leaves room for three characters and the zero.
  textTools.copyToBuffer("abcdefghij", buffer, 4);
  EXPECT_EQ(std::string(buffer, 5), std::string("abc\0#", 5));

  std::memset(buffer, '#', sizeof buffer);
  // The first three bytes are 'a', 'b' and the inner zero, then the closing zero follows.
  textTools.copyAllToBuffer(text, buffer, 4);
  EXPECT_EQ(std::string(buffer, 5), std::string("ab\0\0#", 5));

  std::memset(buffer, '#', sizeof buffer);
  textTools.copyToBuffer(text, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, 4), std::string("ab\0#", 4));

  std::memset(buffer, '#', sizeof buffer);
  textTools.copyAllToBuffer(text, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, 7), std::string("ab\0cd\0#", 7));

  std::memset(buffer, '#', sizeof buffer);
  // With size 0 there is no room even for the closing zero, so nothing is written.
  textTools.copyToBuffer("abc", buffer, 0);
  textTools.copyAllToBuffer("abc", buffer, 0);
  EXPECT_EQ(buffer[0], '#');
  textTools.copyToBuffer("abc", buffer, 1);
  EXPECT_EQ(std::string(buffer, 2), std::string("\0#", 2));
}

TEST(FillBytes, WritesCountBytesAndNothingForCountsBelowOne) {
  unsigned char buffer[4] = {1, 1, 1, 1};
  fillBytes(buffer, -3, 7);
  fillBytes(buffer, 0, 7);
  EXPECT_EQ(buffer[0], 1);
  // Count 3 writes indexes 0 to 2; index 3 keeps its 1.
  fillBytes(buffer, 3, 7);
  EXPECT_EQ(buffer[2], 7);
  EXPECT_EQ(buffer[3], 1);
}

TEST(CaseFolding, OnlyAsciiLettersChange) {
  // Neighbours of the letter ranges and Windows-1252 letters stay as they are.
  const std::string mixed = "X.PNG @AZ[ `az{ 09 \xC9\xE9";
  std::string lower = mixed;
  makeLowerCase(lower);
  EXPECT_EQ(lower, "x.png @az[ `az{ 09 \xC9\xE9");
  std::string upper = mixed;
  makeUpperCase(upper);
  EXPECT_EQ(upper, "X.PNG @AZ[ `AZ{ 09 \xC9\xE9");
}

}  // namespace
