// BMP reader without a GL context: row padding, colour order and row order,
// short pixel data, the header-only size read, the row flip, and every fatal end
// (run in a child process, ERROR.txt read back); the memory a reading child takes
// for headers that claim more than the file holds and for a large picture, and
// pictures read through a pipe; the decoder on bytes in memory, which answers
// with a status under the limits it is given.
#include "gfx/bmp_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gfx/bmp_fixtures.h"
#include "tests/gfx/memory_fixtures.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using bmpfixtures::Picture;
using bmpfixtures::readPicture;
using memoryfixtures::kMiB;
using memoryfixtures::runMeasured;
using picturefixtures::bmpHeader;
using picturefixtures::Bytes;
using testsupport::ChildEnd;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

class BmpReaderTest : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const std::string& bytes) {
    writeFile(dir.file(name), bytes);
    return dir.file(name);
  }
  TempDir dir;
};

// Rows written by hand with pad bytes of 0xEE: a wrong pad count shifts the
// second row and lets the pad bytes into the picture.
TEST_F(BmpReaderTest, SkipsThePadBytesOfEachRow) {
  struct Case {
    int32_t width;
    int pad;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 0}}) {
    SCOPED_TRACE(c.width);
    std::string file = bmpHeader(c.width, 2);
    Bytes expectedTopFirst(6 * c.width);
    for (int fileRow = 0; fileRow < 2; ++fileRow) {
      for (int x = 0; x < c.width; ++x) {
        unsigned char value = static_cast<unsigned char>(10 * fileRow + x + 1);
        file += std::string{char(value), char(value + 100), char(value + 50)};  // B, G, R
        unsigned char* out = &expectedTopFirst[3 * ((1 - fileRow) * c.width + x)];
        out[0] = value + 50;
        out[1] = value + 100;
        out[2] = value;
      }
      file += std::string(c.pad, '\xEE');
    }
    ASSERT_EQ(file.size(), 54u + 2 * (3 * c.width + c.pad));
    Picture picture = readPicture(put("pad.bmp", file));
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.rgb, expectedTopFirst);
  }
}

TEST_F(BmpReaderTest, TwoByTwoComesOutTopRowFirstInRedGreenBlue) {
  // File rows: bottom blue, green; top red, white; blue-green-red bytes.
  std::string file = bmpHeader(2, 2);
  const unsigned char fileRows[] = {255, 0, 0,   0,   255, 0,   0, 0,   // blue, green, pad
                                    0,   0, 255, 255, 255, 255, 0, 0};  // red, white, pad
  file.append(reinterpret_cast<const char*>(fileRows), sizeof fileRows);
  Picture picture = readPicture(put("two.bmp", file));
  Bytes redWhiteBlueGreen = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
  EXPECT_EQ(picture.rgb, redWhiteBlueGreen);
}

// Leaves a freed block of the buffer's size full of 0xAB, so that a reader that
// does not zero missing rows hands the stale bytes back.
void dirtyFreedBlock(size_t size) {
  void* block = std::malloc(size);
  std::memset(block, 0xAB, size);
  std::free(block);
}

TEST_F(BmpReaderTest, RowsMissingFromTheFileComeOutBlack) {
  const int32_t width = 2, height = 4;
  const int stride = 8;  // 6 bytes of pixels, 2 of padding
  Bytes rgb(3 * width * height);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i + 1);
  const std::string whole = picturefixtures::bmpFile(width, height, rgb);
  // Cut after: no data, a row without its padding, a row and its padding, half a row.
  for (size_t cut : {54u, 54u + 6, 54u + 8, 54u + 11}) {
    SCOPED_TRACE(cut);
    Bytes expected(rgb.size(), 0);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
      for (int x = 0; x < width; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          size_t at = 54 + fileRow * stride + 3 * x + (2 - channel);
          if (at < cut) expected[3 * ((height - 1 - fileRow) * width + x) + channel] = whole[at];
        }
      }
    }
    std::string path = put("short.bmp", whole.substr(0, cut));
    dirtyFreedBlock(rgb.size());
    EXPECT_EQ(readPicture(path).rgb, expected);
  }
}

TEST_F(BmpReaderTest, LargestSideWithoutContextIsAcceptedAndBlack) {
  ASSERT_EQ(largestBmpSide(), 16384);
  Picture picture = readPicture(put("wide.bmp", bmpHeader(16384, 1)));
  EXPECT_EQ(picture.width, 16384);
  EXPECT_EQ(picture.rgb, Bytes(3 * 16384, 0));
}

TEST_F(BmpReaderTest, SizeReadTakesTheHeaderAsItIs) {
  int32_t width = 0, height = 0;
  readBmpSize(put("neg.bmp", bmpHeader(-5, 70000)), width, height);
  EXPECT_EQ(width, -5);
  EXPECT_EQ(height, 70000);
  // Only the first 20 header bytes: the low half of the width, no height.
  readBmpSize(put("cut.bmp", bmpHeader(0x10003, 4).substr(0, 20)), width, height);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 0);
}

TEST(FlipRows, ReversesRowOrderInPlace) {
  // 2 rows of 1 pixel of 4 bytes, then 3 rows of 2 pixels of 1 byte.
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(8));
  unsigned char* const original = buffer;
  std::memcpy(buffer, "abcdWXYZ", 8);
  unsigned char* returned = flipRows(buffer, 1, 2, 4);
  EXPECT_EQ(returned, buffer);
  EXPECT_EQ(buffer, original);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "WXYZabcd");
  std::memcpy(buffer, "ab12XY", 6);
  flipRows(buffer, 2, 3, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "XY12ab");
  std::free(buffer);
}

TEST(FlipRows, NonPositiveSizeLeavesTheBuffer) {
  unsigned char bytes[4] = {1, 2, 3, 4};
  unsigned char* buffer = bytes;
  EXPECT_EQ(flipRows(buffer, 0, 2, 3), bytes);
  EXPECT_EQ(flipRows(buffer, 2, -1, 3), bytes);
  EXPECT_EQ(buffer, bytes);
}

// Every fatal end: exit status 0 and exactly the message in ERROR.txt.
TEST_F(BmpReaderTest, MalformedFilesEndTheProgramWithTheirMessage) {
  struct Case {
    const char* name;
    std::string bytes;  // not written when empty
    std::string message;
  };
  const std::string missing = dir.file("missing.bmp");
  const std::vector<Case> cases = {
      {"missing.bmp", "", missing},
      {"twenty.bmp", std::string(20, 'B'), "Oups ! BMP != 54... I did it again!"},
      {"fifty3.bmp", bmpHeader(1, 1).substr(0, 53), "Oups ! BMP != 54... I did it again!"},
      {"zerowide.bmp", bmpHeader(0, 5), "FOUTAGE DE GUEULE !!!!!"},
      {"zerohigh.bmp", bmpHeader(5, 0), "FOUTAGE DE GUEULE !!!!!"},
      {"zeroneg.bmp", bmpHeader(0, -5), "FOUTAGE DE GUEULE !!!!!"},
      {"negwide.bmp", bmpHeader(-1, 5), "BMP with a negative width or height: "},
      {"bothneg.bmp", bmpHeader(-3, -3), "BMP with a negative width or height: "},
      {"wide.bmp", bmpHeader(16385, 1), "BMP too large for a texture: "},
      {"tall.bmp", bmpHeader(1, 100000), "BMP too large for a texture: "},
      {"huge.bmp", bmpHeader(0x7FFFFFFF, 0x7FFFFFFF), "BMP too large for a texture: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    if (!c.bytes.empty()) writeFile(path, c.bytes);
    std::string expected = c.message;
    if (expected.back() == ' ') expected += path;  // the size messages name the file
    ChildEnd end = runInChild(dir.path(), [&] {
      unsigned char* pixels = nullptr;
      int32_t width = 0, height = 0;
      readBmp(path, pixels, width, height, 3);
    });
    EXPECT_TRUE(end.exitedNormally);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.report, expected);
  }
}

TEST_F(BmpReaderTest, OtherFatalEnds) {
  const std::string good = put("good.bmp", picturefixtures::bmpFile(1, 1, {1, 2, 3}));
  ChildEnd wrongPixelSize = runInChild(dir.path(), [&] {
    unsigned char* pixels = nullptr;
    int32_t width = 0, height = 0;
    readBmp(good, pixels, width, height, 4);
  });
  EXPECT_EQ(wrongPixelSize.exitStatus, 0);
  EXPECT_EQ(wrongPixelSize.report, "readBmp: bytesPerPixel must be 3");

  const std::string missing = dir.file("nope.bmp");
  ChildEnd sizeOfMissing = runInChild(dir.path(), [&] {
    int32_t width = 0, height = 0;
    readBmpSize(missing, width, height);
  });
  EXPECT_EQ(sizeOfMissing.exitStatus, 0);
  EXPECT_EQ(sizeOfMissing.report, missing);
}

// The decoder on bytes in memory gives the file reader's picture, and refuses with a
// status, in this process, what the file reader ends the program for; the limits
// are the caller's.
TEST_F(BmpReaderTest, DecodingFromMemoryAnswersWithAStatusUnderTheGivenLimits) {
  const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::string good = picturefixtures::bmpFile(3, 2, rgb);
  const BmpLimits roomy{16384, kBmpMostMissingBytes};
  struct Case {
    const char* name;
    std::string bytes;
    BmpLimits limits;
    BmpStatus status;
  };
  const Case cases[] = {
      {"whole", good, roomy, BmpStatus::ok},
      {"padding missing", good.substr(0, good.size() - 3), {16384, 0}, BmpStatus::ok},
      {"a pixel byte missing, none may be",
       good.substr(0, good.size() - 4),
       {16384, 0},
       BmpStatus::missingData},
      {"last row missing, one row may be", good.substr(0, 54 + 12), {16384, 9}, BmpStatus::ok},
      {"nothing", "", roomy, BmpStatus::shortHeader},
      {"53 bytes", good.substr(0, 53), roomy, BmpStatus::shortHeader},
      {"empty", bmpHeader(0, 7), roomy, BmpStatus::emptyPicture},
      {"top-down", bmpHeader(3, -2), roomy, BmpStatus::ok},
      {"negative width", bmpHeader(-3, 2), roomy, BmpStatus::negativeSize},
      {"wider than the limit", good, {2, kBmpMostMissingBytes}, BmpStatus::tooLarge},
      {"claims far more", bmpHeader(4096, 4096), roomy, BmpStatus::missingData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char* pixels = nullptr;
    int32_t width = 0, height = 0;
    const BmpStatus status = decodeBmp(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                       c.bytes.size(), c.limits, pixels, width, height);
    EXPECT_EQ(status, c.status);
    if (status != BmpStatus::ok) {
      EXPECT_EQ(pixels, nullptr);
      continue;
    }
    const Picture fromFile = readPicture(put("same.bmp", c.bytes));
    EXPECT_EQ(width, fromFile.width);
    EXPECT_EQ(height, fromFile.height);
    EXPECT_EQ(Bytes(pixels, pixels + 3 * width * height), fromFile.rgb);
    std::free(pixels);
  }
  int32_t width = 0, height = 0;
  const std::string cut = bmpHeader(0x10003, 4).substr(0, 20);
  decodeBmpSize(reinterpret_cast<const unsigned char*>(cut.data()), cut.size(), width, height);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 0);
}

const char kMissingDataMessage[] = "BMP pixel data missing from the file: ";

// The descriptor a child reads a pipe through, and the path that opens it.
const int kPipeDescriptor = 100;
const char kPipePath[] = "/dev/fd/100";

// In a child: puts bytes into a pipe whose write end is then closed, so the
// reader meets the end of the data; they must fit the pipe's buffer.
void fillPipe(const std::string& bytes) {
  int ends[2];
  if (pipe(ends) != 0 || dup2(ends[0], kPipeDescriptor) < 0) _exit(testsupport::kChildNoStreams);
  if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    _exit(testsupport::kChildNoStreams);
  }
  close(ends[1]);
  close(ends[0]);
}

// A file (or pipe) of N bytes never makes the reader take much more than N: a
// header that claims far more is refused, naming the file, before the memory is
// taken (without the check each of these would fill 48 MiB to 768 MiB with zeros).
TEST_F(BmpReaderTest, HeadersClaimingFarMoreThanTheFileHoldsEndWithoutTakingTheMemory) {
  struct Case {
    const char* name;
    int32_t side;
    size_t dataBytes;
    bool throughPipe;
  };
  // A pipe is not a regular file: it is refused like a missing file, before
  // anything is read from it.
  const Case cases[] = {
      {"huge.bmp", 16384, 0, false},  // 54 bytes claiming 768 MiB
      {"huge through a pipe", 16384, 0, true},
      {"cut.bmp", 4096, 1000000, false},  // about 1 MB of 48 MiB
      {"cut through a pipe", 4096, 60000, true},
  };
  const long baseline = runMeasured(dir.path(), [] {}).peakBytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = bmpHeader(c.side, c.side) + std::string(c.dataBytes, '\x5A');
    const std::string path = c.throughPipe ? kPipePath : dir.file(c.name);
    if (!c.throughPipe) writeFile(path, bytes);
    memoryfixtures::MeasuredEnd measured = runMeasured(dir.path(), [&] {
      if (c.throughPipe) fillPipe(bytes);
      unsigned char* pixels = nullptr;
      int32_t width = 0, height = 0;
      readBmp(path, pixels, width, height, 3);
    });
    EXPECT_TRUE(measured.end.exitedNormally);
    EXPECT_EQ(measured.end.exitStatus, 0);
    EXPECT_EQ(measured.end.report, c.throughPipe ? path : kMissingDataMessage + path);
    EXPECT_LT(measured.peakBytes - baseline, 16 * kMiB);
  }
}

// Up to 4 MiB of a picture may be missing from the file and comes out black; one
// byte more and the picture is refused. 1024 x 1366 holds 1366 rows of 3072 bytes.
TEST_F(BmpReaderTest, AShortFileIsZeroFilledUpToFourMebibytes) {
  const int32_t width = 1024, height = 1366;
  const size_t rowBytes = 3 * width;
  const size_t pictureBytes = rowBytes * height;
  const size_t allowed = 4 * kMiB;
  for (size_t dataBytes : {pictureBytes - allowed, pictureBytes - allowed - 1}) {
    SCOPED_TRACE(dataBytes);
    std::string data(dataBytes, '\0');
    for (size_t i = 0; i < dataBytes; ++i) data[i] = static_cast<char>(i % 251 + 1);
    const std::string path = put("short.bmp", bmpHeader(width, height) + data);
    if (dataBytes == pictureBytes - allowed) {
      Picture picture = readPicture(path);
      ASSERT_EQ(picture.rgb.size(), pictureBytes);
      // The file's bytes make the start of the bottom row, colours swapped; the rest is black.
      Bytes expected(pictureBytes, 0);
      unsigned char* bottom = &expected[(height - 1) * rowBytes];
      for (size_t i = 0; i < dataBytes; ++i) bottom[i - i % 3 + 2 - i % 3] = data[i];
      EXPECT_TRUE(picture.rgb == expected);
    } else {
      ChildEnd end = runInChild(dir.path(), [&] {
        unsigned char* pixels = nullptr;
        int32_t w = 0, h = 0;
        readBmp(path, pixels, w, h, 3);
      });
      EXPECT_EQ(end.exitStatus, 0);
      EXPECT_EQ(end.report, kMissingDataMessage + path);
    }
  }
}

// A complete 4096 x 4096 picture (48 MiB) loads, every pixel in its place, while
// the reader holds it once (a separate flip buffer would double the peak).
TEST_F(BmpReaderTest, ALargeCompletePictureLoadsHeldOnce) {
  const int side = 4096;
  const std::string path = dir.file("large.bmp");
  ASSERT_TRUE(memoryfixtures::writePatternBmp(path, side, side));
  const long pictureBytes = 3L * side * side;
  const long baseline = runMeasured(dir.path(), [] {}).peakBytes;
  memoryfixtures::MeasuredEnd measured = runMeasured(dir.path(), [&] {
    unsigned char* pixels = nullptr;
    int32_t width = 0, height = 0;
    readBmp(path, pixels, width, height, 3);
    bool same = width == side && height == side;
    for (int y = 0; y < side && same; ++y) {
      for (int x = 0; x < side && same; ++x) {
        unsigned char expected[3];
        memoryfixtures::patternPixel(x, y, expected);
        same = std::memcmp(pixels + 3 * (static_cast<size_t>(y) * side + x), expected, 3) == 0;
      }
    }
    std::free(pixels);
    _exit(same ? 42 : 1);
  });
  EXPECT_EQ(measured.end.exitStatus, 42) << "pixels differ from the pattern";
  EXPECT_LT(measured.peakBytes - baseline, pictureBytes + pictureBytes / 4);
}

// A pipe holding a complete picture is still not a regular file: it ends like a
// missing file (the path alone), without waiting on the pipe.
TEST_F(BmpReaderTest, APictureThroughAPipeEndsLikeAMissingFile) {
  const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const std::string file = picturefixtures::bmpFile(3, 2, rgb);
  ChildEnd end = runInChild(dir.path(), [&] {
    fillPipe(file);
    unsigned char* pixels = nullptr;
    int32_t width = 0, height = 0;
    readBmp(kPipePath, pixels, width, height, 3);
    _exit(42);
  });
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, kPipePath);
}

}  // namespace
