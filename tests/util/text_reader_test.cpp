// Text reader and decimal parser: the readers at blanks, line ends, zero bytes
// and the length limits, the same bytes opened from memory, and parseFloat's
// eight steps on a table of texts.
#include "util/text_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/hostile_rig.h"
#include "tests/support/test_support.h"
#include "util/text_tools.h"

using testsupport::TempDir;

namespace {

class TextReaderTest : public ::testing::Test {
 protected:
  // Opens a reader on a file holding exactly these bytes.
  void load(const std::string& bytes) {
    testsupport::writeFile(dir.file("input.txt"), bytes);
    ASSERT_TRUE(reader.open(dir.file("input.txt")));
  }
  long offset() const { return reader.cursor - reader.data; }

  TempDir dir;
  TextReader reader;
};

TEST_F(TextReaderTest, OpenKeepsTheBytesAndAddsAZero) {
  load(std::string("ab\0c", 4));
  EXPECT_EQ(reader.size, 4);
  EXPECT_EQ(std::string(reader.data, 5), std::string("ab\0c\0", 5));
  EXPECT_EQ(reader.cursor, reader.data);
  EXPECT_EQ(reader.file, nullptr);
}

// Bytes held in memory are copied into a buffer of the reader's own, zero added,
// and read exactly as the same bytes in a file.
TEST_F(TextReaderTest, BytesInMemoryReadAsTheFileDoes) {
  const std::string bytes("w = 1,5\r\nab cd\0e", 16);
  load(bytes);
  TextReader memory;
  ASSERT_TRUE(memory.openBytes(bytes.data(), bytes.size()));
  ASSERT_EQ(memory.size, 16);
  EXPECT_NE(memory.data, bytes.data());
  EXPECT_EQ(std::string(memory.data, 17), bytes + '\0');
  EXPECT_EQ(memory.cursor, memory.data);
  EXPECT_EQ(memory.readValueFloat(), reader.readValueFloat());
  EXPECT_EQ(memory.readLine(), reader.readLine());
  EXPECT_EQ(memory.readToken(), reader.readToken());
  EXPECT_EQ(memory.readLine(), reader.readLine());
  EXPECT_EQ(memory.cursor - memory.data, offset());
  memory.close();
  ASSERT_TRUE(memory.openBytes(nullptr, 0));
  EXPECT_EQ(memory.size, 0);
  EXPECT_TRUE(memory.atEnd());
}

TEST_F(TextReaderTest, ValueReadersPassOverLineEndsAndKeys) {
  load("a = 12\r\nb = 3,5\r\n");
  EXPECT_EQ(reader.readValueInt(), 12);
  EXPECT_EQ(reader.readValueFloat(), 3.5f);
  // No further '=': the cursor goes to the end and the value is empty.
  EXPECT_EQ(reader.readValueToken(), "");
  EXPECT_EQ(offset(), reader.size);
  EXPECT_EQ(reader.readValueInt(), 0);
  EXPECT_EQ(offset(), reader.size);
}

TEST_F(TextReaderTest, ValueLineAndValueToken) {
  load("name =  hello world\r\n\r\nnext = x");
  EXPECT_EQ(reader.readValueLine(), "hello world");
  EXPECT_EQ(reader.peekLine(), "next = x");
  EXPECT_EQ(reader.readValueToken(), "x");
  EXPECT_EQ(offset(), reader.size);
}

TEST_F(TextReaderTest, WordStaysAtABlankWhereTokenStepsOver) {
  load(" ab \t\r\n cd");
  EXPECT_EQ(reader.readWord(), "");
  EXPECT_EQ(offset(), 0);
  EXPECT_EQ(reader.readToken(), "");  // empty, but the blank is passed
  EXPECT_EQ(offset(), 1);
  EXPECT_EQ(reader.readWord(), "ab");
  EXPECT_EQ(offset(), 3);
  EXPECT_EQ(reader.readToken(), "");
  EXPECT_EQ(reader.readToken(), "cd");
  EXPECT_EQ(offset(), reader.size);
}

TEST_F(TextReaderTest, LineSkipsEveryFollowingLineEnd) {
  load("x\n\n\ny\r\n\r\nz");
  EXPECT_EQ(reader.peekLine(), "x");
  EXPECT_EQ(reader.peekLine(), "x");
  EXPECT_EQ(reader.readLine(), "x");
  EXPECT_EQ(*reader.cursor, 'y');
  EXPECT_EQ(reader.readLine(), "y");
  EXPECT_EQ(reader.readLine(), "z");
  EXPECT_EQ(reader.readLine(), "");
  EXPECT_EQ(offset(), reader.size);
}

TEST_F(TextReaderTest, ZeroByteEndsEveryScan) {
  load(std::string("ab\0 cd = 5", 10));
  EXPECT_EQ(reader.peekLine(), "ab");
  EXPECT_EQ(reader.readToken(), "ab");
  EXPECT_EQ(offset(), 2);  // a zero byte is not a blank
  EXPECT_EQ(reader.readLine(), "");
  EXPECT_EQ(offset(), 2);
  // skipToValue stops on the zero byte and steps over it, then over the blank.
  reader.skipToValue();
  EXPECT_EQ(offset(), 4);
}

TEST_F(TextReaderTest, NumberRuns) {
  load("+-12x-7 1.5  7 2,5");
  EXPECT_EQ(reader.readInt(), 0);  // atoi of "+-12"
  EXPECT_EQ(offset(), 4);
  EXPECT_EQ(reader.readInt(), 0);  // 'x' starts no run
  EXPECT_EQ(offset(), 4);
  ++reader.cursor;
  EXPECT_EQ(reader.readInt(), -7);
  ++reader.cursor;
  EXPECT_EQ(reader.readFloatNoSkip(), 1.5f);
  EXPECT_EQ(*reader.cursor, ' ');
  ++reader.cursor;
  EXPECT_EQ(reader.readFloat(), 0.0f);  // at a blank: empty run, but blanks skipped
  EXPECT_EQ(reader.readFloat(), 7.0f);
  EXPECT_EQ(reader.readFloat(), 2.0f);  // ',' is not in a float run
  EXPECT_EQ(*reader.cursor, ',');
}

TEST_F(TextReaderTest, LongRunsAreCutAtTheirLimits) {
  std::string letters(1500, 'w');
  std::string digits(150, '1');
  load(letters + " " + std::string(1200, 'l') + "\nnext\n" + digits + " " + "2" + digits);
  // A word stops after 1000 letters and leaves the rest unread.
  EXPECT_EQ(reader.readWord(), std::string(1000, 'w'));
  EXPECT_EQ(offset(), 1000);
  EXPECT_EQ(reader.readToken(), std::string(500, 'w'));
  // A line keeps 1000 characters and passes over the rest of the line.
  EXPECT_EQ(reader.peekLine(), std::string(1000, 'l'));
  EXPECT_EQ(reader.readLine(), std::string(1000, 'l'));
  EXPECT_EQ(reader.readLine(), "next");
  // Number runs are consumed whole, whatever their length.
  reader.readInt();
  EXPECT_EQ(*reader.cursor, ' ');
  ++reader.cursor;
  reader.readFloat();
  EXPECT_EQ(offset(), reader.size);
}

TEST_F(TextReaderTest, EmptyFileGivesEmptyResults) {
  load("");
  EXPECT_EQ(reader.size, 0);
  EXPECT_EQ(reader.data[0], '\0');
  EXPECT_EQ(reader.peekLine(), "");
  EXPECT_EQ(reader.readWord(), "");
  EXPECT_EQ(reader.readToken(), "");
  EXPECT_EQ(reader.readLine(), "");
  EXPECT_EQ(reader.readInt(), 0);
  EXPECT_EQ(reader.readFloat(), 0.0f);
  EXPECT_EQ(reader.readValueLine(), "");
  EXPECT_EQ(reader.readValueFloat(), 0.0f);
  EXPECT_EQ(reader.cursor, reader.data);
}

TEST_F(TextReaderTest, UnopenedReaderGivesEmptyResults) {
  EXPECT_EQ(reader.readWord(), "");
  EXPECT_EQ(reader.readLine(), "");
  EXPECT_EQ(reader.readValueInt(), 0);
  EXPECT_EQ(reader.cursor, nullptr);
}

TEST_F(TextReaderTest, SecondOpenReplacesTheBuffer) {
  load("first");
  load("second file");
  EXPECT_EQ(reader.size, 11);
  EXPECT_EQ(reader.readWord(), "second");
}

// The earlier buffer belongs to the caller once open is called again: open never
// frees it (a caller that freed it first, as the contract asks, would see a double
// free abort the process), and close() releases the current one. In a child, so an
// abort fails the test without ending the run.
TEST(TextReaderBuffers, OpenNeverFreesTheCallersBufferAndCloseReleasesIt) {
  TempDir dir;
  const std::string first = "the first file, longer than a heap chunk's header";
  testsupport::writeFile(dir.file("first.txt"), first);
  testsupport::writeFile(dir.file("second.txt"), "second file");
  testsupport::ChildEnd end = testsupport::runBounded(dir.path(), [&] {
    TextReader reader;
    reader.open("first.txt");
    std::free(reader.data);  // the caller frees first, leaving the pointer as it is
    reader.open("second.txt");
    if (reader.readWord() != "second") _exit(1);
    // Not freed by the caller: still the caller's, with its bytes intact after the open.
    char* earlier = reader.data;
    reader.open("first.txt");
    if (std::string(earlier) != "second file") _exit(2);
    std::free(earlier);
    if (std::string(reader.data) != first) _exit(3);
    reader.close();
    if (reader.data != nullptr || reader.cursor != nullptr || reader.size != 0) _exit(4);
    if (reader.readWord() != "" || reader.readValueInt() != 0) _exit(5);
    reader.close();  // harmless twice
    int status = 0;
    {
      TextReader last;  // opened, then freed by its destructor
      last.open("second.txt");
      reader.open("second.txt");  // open again after close
      status = reader.readLine() == "second file" && last.readLine() == "second file" ? 0 : 6;
      reader.close();
    }
    _exit(status);
  });
  EXPECT_TRUE(end.exitedNormally) << "a signal ended it: a buffer was freed twice";
  EXPECT_EQ(end.exitStatus, 0) << "check " << end.exitStatus << " failed";
}

TEST(TextReaderFatal, MissingFileEndsWithItsPath) {
  TempDir dir;
  testsupport::ChildEnd end = testsupport::runInChild(dir.path(), [] {
    TextReader reader;
    reader.open("no/such/file.txt");
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "no/such/file.txt");
}

struct ParseCase {
  const char* text;
  float expected;
};

TEST(ParseFloat, Examples) {
  const ParseCase cases[] = {
      {"12", 12.0f},
      {"-2.5", -2.5f},
      {"3,25", 3.25f},
      {"1.05", 1.05f},  // one leading zero: scale 0.1, fraction 0.5
      {"1.50", 1.5f},
      {"+7", 7.0f},
      {"1e5", 1.0f},
      {".5", 5.0f},
      {"-.5", -5.0f},
      {"x-5", 5.0f},
      {"1.2.3", 1.2f},
      {"5-3", 5.0f},
      {"2.123456789", 2.12345678f},
      {"0.123456789", 0.12345678f},  // here the ninth digit would change the float
      // Two leading zeros: the scale is 0.1f * 0.1f rounded, so the result is the
      // float next above 0.005f, not 0.005f itself.
      {"0.005", 0.005000000353902578f},
      {"-0,25", -0.25f},
      {"", 0.0f},
      {"abc", 0.0f},
      {"-", 0.0f},
      {"  42", 42.0f},
      {"7.", 7.0f},
      {"99999.5", 99999.5f},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(textTools.parseFloat(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(ParseFloat, LongIntegerPartIsCutAndConsumed) {
  // Digits past the 19th are dropped, and the fraction after them still counts.
  std::string longInteger = std::string(19, '0') + "12345" + ".5";
  EXPECT_EQ(textTools.parseFloat(longInteger), 0.5f);
}

TEST(ParseFloat, StopsAtAZeroByte) {
  EXPECT_EQ(textTools.parseFloat(std::string("1.5") + '\0' + "7"), 1.5f);
  EXPECT_EQ(textTools.parseFloat(std::string(1, '\0') + "9"), 0.0f);
}

}  // namespace
