// File writer and reader records: the exact bytes written (CR LF, number text,
// sized and fixed records), the round trip, and the limits of both formats.
#include "util/file_records.h"

#include <gtest/gtest.h>

#include "tests/support/large_files.h"
#include "tests/support/test_support.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Googletest builds a new fixture for each test, so a test starts with its own folder and a writer
// that has not been opened; a test that writes must open it first. The writer is declared after
// the folder and so is destroyed before it.
class FileRecordsTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.file("records.bin"); }
  // Bytes of the file after the writer has closed it.
  std::string written() {
    // The close must come first: bytes still held in the writer's buffer would be missing from
    // what is read back.
    writer.close();
    return readFile(path());
  }
  TempDir dir;
  FileWriter writer;
};

TEST_F(FileRecordsTest, TextLinesAndNumbers) {
  ASSERT_TRUE(writer.open(path()));
  EXPECT_TRUE(writer.writeText("ab", false));
  EXPECT_TRUE(writer.writeText("c", true));
  // A count of 2 adds two blank lines after "abc", while -1 writes nothing and still counts as
  // success.
  EXPECT_TRUE(writer.writeLineEnds(2));
  EXPECT_TRUE(writer.writeLineEnds(-1));
  EXPECT_TRUE(writer.writeLines({"x", "", "y"}));
  EXPECT_TRUE(writer.writeInt(-5, true));
  EXPECT_TRUE(writer.writeInt(7, false));
  EXPECT_EQ(written(), "abc\r\n\r\n\r\nx\r\n\r\ny\r\n-5\r\n7");
}

TEST_F(FileRecordsTest, Floats) {
  const float values[] = {1.5f, 2.0f};
  ASSERT_TRUE(writer.open(path()));
  // The third argument picks the number text, two decimals for false and six for true; the fourth
  // adds the line end. A single space stands between values and none after the last, so a count of
  // 0 leaves just CR LF.
  EXPECT_TRUE(writer.writeFloats(values, 2, false, true));
  EXPECT_TRUE(writer.writeFloats(values, 0, false, true));
  EXPECT_TRUE(writer.writeFloats(values, 2, true, false));
  EXPECT_EQ(written(), "1.50 2.00\r\n\r\n1.500000 2.000000");
}

TEST_F(FileRecordsTest, SizedAndFixedRecordBytes) {
  ASSERT_TRUE(writer.open(path()));
  EXPECT_TRUE(writer.writeSizedText("abc"));
  EXPECT_TRUE(writer.writeFixedText("abc"));
  EXPECT_TRUE(writer.writeSizedText(""));
  std::string bytes = written();
  // The sum is a length of 4 bytes plus "abc", one fixed record of 100, and the bare length of the
  // empty text. It is asserted because substr throws when its start lies past the end.
  ASSERT_EQ(bytes.size(), 7u + 100u + 4u);
  // The length is stored low byte first. The explicit 4 keeps the zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x03\x00\x00\x00", 4) + "abc");
  EXPECT_EQ(bytes.substr(7, 100), "abc" + std::string(97, '\0'));
  EXPECT_EQ(bytes.substr(107), std::string(4, '\0'));
}

TEST_F(FileRecordsTest, RecordsRoundTrip) {
  // 999 and 99 are the longest texts the sized and fixed formats keep uncut.
  std::string longest(999, 'q');
  ASSERT_TRUE(writer.open(path()));
  writer.writeFixedText("abc");
  writer.writeSizedText("hello\xE9");
  writer.writeSizedText(longest);
  writer.writeFixedText(std::string(99, 'f'));
  writer.close();

  FileReader reader;
  ASSERT_TRUE(reader.open(path()));
  std::string text;
  // Nothing in the file tells a fixed record from a sized one, so the reads must follow the order
  // of the writes.
  EXPECT_TRUE(reader.readFixedText(text));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(reader.readSizedText(text));
  EXPECT_EQ(text, "hello\xE9");
  EXPECT_TRUE(reader.readSizedText(text));
  EXPECT_EQ(text, longest);
  EXPECT_TRUE(reader.readFixedText(text));
  EXPECT_EQ(text, std::string(99, 'f'));
}

TEST_F(FileRecordsTest, WriterCutsTextsBeyondTheFormats) {
  ASSERT_TRUE(writer.open(path()));
  writer.writeFixedText(std::string(150, 'x'));
  writer.writeSizedText(std::string(1200, 'y'));
  std::string bytes = written();
  // The fixed text is cut to 99 so that its hundredth byte stays zero. The sized text is cut to
  // 999 and its stored length is the cut one, 0x3E7, since a length of 1200 would make a reader
  // run on into the next record.
  ASSERT_EQ(bytes.size(), 100u + 4u + 999u);
  EXPECT_EQ(bytes.substr(0, 100), std::string(99, 'x') + '\0');
  EXPECT_EQ(bytes.substr(100, 4), std::string("\xE7\x03\x00\x00", 4));  // 999
}

TEST_F(FileRecordsTest, ReaderRefusesLengthsBeyondTheFormat) {
  struct Case {
    std::string bytes;
    bool accepted;
    std::string text;
    long nextByte;  // where the stream stands afterwards
  };
  // A refused length leaves the stream at 4, just behind the length, with "rest" unread. Accepted
  // records consume their full length even when the text stops earlier: "ab" ends at the zero
  // byte, yet the stream moves to 4 + 5 = 9. A length of 9 with three bytes present is still
  // accepted and ends at 7.
  const Case cases[] = {
      {std::string("\xE8\x03\x00\x00", 4) + "rest", false, "", 4},  // 1000
      {std::string("\xFF\xFF\xFF\xFF", 4) + "rest", false, "", 4},  // -1
      {std::string("\x00\x00\x00\x80", 4), false, "", 4},           // INT_MIN
      {std::string("\x05\x00\x00\x00", 4) + std::string("ab\0cd", 5), true, "ab", 9},
      {std::string("\x09\x00\x00\x00", 4) + "abc", true, "abc", 7},  // truncated
  };
  for (const Case& c : cases) {
    writeFile(path(), c.bytes);
    FileReader reader;
    ASSERT_TRUE(reader.open(path()));
    // The old text shows that a refused read empties the result instead of leaving the previous
    // record in it.
    std::string text = "old";
    EXPECT_EQ(reader.readSizedText(text), c.accepted) << c.bytes.size();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(std::ftell(reader.file), c.nextByte);
  }
}

TEST_F(FileRecordsTest, FixedRecordWithoutZeroGivesItsHundredBytes) {
  // 130 bytes make one full record and a remainder of 30. Without a zero the first read gives all
  // 100 bytes, one more than the writer puts into a fixed record.
  writeFile(path(), std::string(130, 'z'));
  FileReader reader;
  ASSERT_TRUE(reader.open(path()));
  std::string text;
  EXPECT_TRUE(reader.readFixedText(text));
  EXPECT_EQ(text, std::string(100, 'z'));
  EXPECT_TRUE(reader.readFixedText(text));  // short read: what is there
  EXPECT_EQ(text, std::string(30, 'z'));
}

TEST_F(FileRecordsTest, WithoutAStream) {
  const float one = 1.0f;
  EXPECT_FALSE(writer.writeText("a", true));
  EXPECT_FALSE(writer.writeLineEnds(1));
  EXPECT_FALSE(writer.writeLines({"a"}));
  // Unlike the three calls above, the number and record writers answer true without a stream, so
  // their result does not tell a caller that bytes were stored.
  EXPECT_TRUE(writer.writeInt(1, true));
  EXPECT_TRUE(writer.writeFloats(&one, 1, true, true));
  EXPECT_TRUE(writer.writeSizedText("a"));
  EXPECT_TRUE(writer.writeFixedText("a"));
  EXPECT_EQ(writer.close(), 0);

  FileReader reader;
  std::string text = "old";
  EXPECT_FALSE(reader.readFixedText(text));
  EXPECT_FALSE(reader.readSizedText(text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(reader.close(), 0);
  EXPECT_FALSE(writer.open(dir.file("missing/folder/x")));
  EXPECT_FALSE(reader.open(dir.file("missing")));
  EXPECT_FALSE(reader.readAll(dir.file("missing")));
}

TEST_F(FileRecordsTest, OpenTruncatesAndCloseTwiceIsHarmless) {
  writeFile(path(), "old content");
  ASSERT_TRUE(writer.open(path()));
  EXPECT_EQ(writer.close(), 0);
  // The cleared pointer marks the stream as closed; closing the same stdio stream twice would be
  // undefined.
  EXPECT_EQ(writer.file, nullptr);
  EXPECT_EQ(writer.close(), 0);
  EXPECT_EQ(readFile(path()), "");
}

TEST_F(FileRecordsTest, ReadAll) {
  FileReader reader;
  writeFile(path(), "");
  EXPECT_TRUE(reader.readAll(path()));
  // An empty file is a success with a buffer, which sets it apart from a failed read.
  EXPECT_NE(reader.buffer, nullptr);
  EXPECT_EQ(reader.file, nullptr);

  std::string bytes("a\r\nb\0c\xFF", 7);
  writeFile(path(), bytes);
  EXPECT_TRUE(reader.readAll(path()));  // replaces the earlier buffer
  // The bytes hold a zero, so the comparison needs the known length; as a C string the buffer
  // would end after "b".
  EXPECT_EQ(std::string(reader.buffer, bytes.size()), bytes);
  EXPECT_EQ(reader.file, nullptr);
}

// A file past what 32 bits hold is read whole or not at all: where it cannot be held
// in memory, false and no buffer, never its first bytes as the whole file.
TEST_F(FileRecordsTest, ReadAllOfAFileLargerThan32BitSizesIsWholeOrFalse) {
  // Cut to 32 bits this length becomes 10, so a reader that wraps it would take ten bytes for the
  // whole file.
  const off_t length = 4 * testsupport::kGiB + 10;
  if (!testsupport::makeSparseFile(path(), length, {{length - 10, "ten bytes!"}})) {
    GTEST_SKIP() << "no large sparse files here";
  }
  if (!testsupport::memoryCanBeCapped()) GTEST_SKIP() << "no memory cap under this build";
  testsupport::ChildEnd end = testsupport::runInChild(
      dir.path(),
      [this] {
        // The cap lies far below the file's length, so the read has to fail. It is set in the
        // child so that the tests that follow keep their memory.
        testsupport::capMemory(testsupport::kGiB);
        FileReader reader;
        // Status 0 needs both the refusal and the null buffer. _exit skips destructors and exit
        // handlers, which belong to the parent's run of the tests.
        _exit(!reader.readAll(path()) && reader.buffer == nullptr ? 0 : 1);
      },
      60);
  EXPECT_EQ(end.exitStatus, 0) << (end.timedOut ? "timed out" : "");
}

}  // namespace
