// Every reader and writer of the toolkit against the paths it forms itself (a
// backslash between folders) and against files a real machine holds in place of
// the expected one: named pipes, links to them, dangling links, folders, devices,
// sparse files past the 32-bit sizes. Each case runs in a child process bounded
// by an alarm, so a reader that waits on a pipe fails the test instead of
// blocking the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bmp_reader.h"
#include "gfx/texture_loader.h"
#include "platform/native_path.h"
#include "platform/sound_decoder.h"
#include "sound/sound_system.h"
#include "tests/sound/sound_fixtures.h"
#include "tests/support/hostile_rig.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/test_support.h"
#include "text/font.h"
#include "util/fatal_error.h"
#include "util/file_records.h"
#include "util/file_tools.h"
#include "util/settings_file.h"
#include "util/text_reader.h"

using testsupport::ChildEnd;
using testsupport::fileIsThere;
using testsupport::makeSparseFile;
using testsupport::readFile;
using testsupport::runBounded;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const char kFontMessage[] = "FT_New_Face failed (there is probably a problem with your font file)";

// --- readers against what is not a regular file ------------------------------

// How a reader ends on a missing file: it answers as for a missing file (the
// check returns true and the child exits with 1), or it ends through the fatal
// report with the path as the message.
enum class Ending { answersMissing, fatalWithPath };

struct Reader {
  const char* name;
  Ending ending;
  std::function<bool(const std::string& path)> answersMissing;  // unused for fatal ones
};

bool fontFailsToOpen(const std::string& path) {
  Font font;
  try {
    createFont(font, path, 12);
  } catch (const std::runtime_error& error) {
    return std::string(error.what()) == kFontMessage;
  }
  return false;
}

const std::vector<Reader>& readers() {
  static const std::vector<Reader> all = {
      {"fileExists", Ending::answersMissing, [](auto& p) { return !fileTools.fileExists(p); }},
      {"fileSize", Ending::answersMissing, [](auto& p) { return fileTools.fileSize(p) == 0; }},
      {"readWholeFile", Ending::answersMissing,
       [](auto& p) {
         std::string bytes = "x";
         return !fileTools.readWholeFile(p, bytes) && bytes.empty();
       }},
      {"FileReader::open", Ending::answersMissing,
       [](auto& p) {
         FileReader reader;
         return !reader.open(p) && reader.file == nullptr;
       }},
      {"FileReader::readAll", Ending::answersMissing,
       [](auto& p) {
         FileReader reader;
         return !reader.readAll(p);
       }},
      {"SoundDecoder::open", Ending::answersMissing,
       [](auto& p) {
         SoundDecoder decoder;
         return decoder.open(p.c_str()) == DecodeStatus::fileMissing;
       }},
      {"createFont", Ending::answersMissing, fontFailsToOpen},
      {"TextReader::open", Ending::fatalWithPath,
       [](auto& p) {
         TextReader reader;
         return reader.open(p);
       }},
      {"getValue", Ending::fatalWithPath,
       [](auto& p) { return settingsTools.getValue(p, "a").empty(); }},
      {"setValue", Ending::fatalWithPath,
       [](auto& p) {
         settingsTools.setValue(p, "a", "1");
         return true;
       }},
      {"readBmp", Ending::fatalWithPath,
       [](auto& p) {
         unsigned char* pixels = nullptr;
         int32_t width = 0, height = 0;
         readBmp(p, pixels, width, height, 3);
         return true;
       }},
      {"loadTexture", Ending::fatalWithPath,
       [](auto& p) {
         Sprite slot = {};
         loadTexture(slot, p, true);
         return true;
       }},
      {"openStream", Ending::fatalWithPath,
       [](auto& p) {
         soundSystem.openStream(0, p);
         return true;
       }},
      {"loadSound", Ending::fatalWithPath,
       [](auto& p) {
         soundSystem.loadSound(1, p);
         return true;
       }},
  };
  return all;
}

// The hostile stand-ins, made in folder under names with the reader's extension.
struct StandIn {
  const char* kind;
  std::function<std::string(const TempDir& folder, const std::string& extension)> make;
};

const std::vector<StandIn>& standIns() {
  static const std::vector<StandIn> all = {
      {"missing", [](auto& d, auto& ext) { return d.file("missing" + ext); }},
      {"named pipe",
       [](auto& d, auto& ext) {
         std::string path = d.file("pipe" + ext);
         if (!fileIsThere(path)) mkfifo(path.c_str(), 0666);
         return path;
       }},
      {"link to a named pipe",
       [](auto& d, auto& ext) {
         std::string pipe = d.file("linked-pipe" + ext);
         std::string link = d.file("to-pipe" + ext);
         if (!fileIsThere(pipe)) mkfifo(pipe.c_str(), 0666);
         if (symlink(pipe.c_str(), link.c_str()) != 0 && errno != EEXIST) return std::string();
         return link;
       }},
      {"dangling link",
       [](auto& d, auto& ext) {
         std::string link = d.file("dangling" + ext);
         if (symlink("nowhere/at/all", link.c_str()) != 0 && errno != EEXIST) return std::string();
         return link;
       }},
      {"folder",
       [](auto& d, auto& ext) {
         std::string path = d.file("folder" + ext);
         mkdir(path.c_str(), 0755);
         return path;
       }},
      {"device", [](auto&, auto&) { return std::string("/dev/zero"); }},
  };
  return all;
}

TEST(HostileFiles, EveryReaderTreatsWhatIsNotARegularFileAsMissingAndNeverWaits) {
  TempDir dir;
  for (const Reader& reader : readers()) {
    for (const StandIn& standIn : standIns()) {
      SCOPED_TRACE(std::string(reader.name) + " on a " + standIn.kind);
      std::string extension = std::string(reader.name).find("Bmp") != std::string::npos ||
                                      std::string(reader.name) == "loadTexture"
                                  ? ".bmp"
                                  : ".txt";
      const std::string path = standIn.make(dir, extension);
      ASSERT_FALSE(path.empty());
      std::remove(dir.file("ERROR.txt").c_str());
      ChildEnd end = runBounded(dir.path(), [&] { _exit(reader.answersMissing(path) ? 1 : 2); });
      ASSERT_TRUE(end.exitedNormally) << "ended by a signal: it waited";
      if (reader.ending == Ending::answersMissing) {
        EXPECT_EQ(end.exitStatus, 1);
        EXPECT_FALSE(end.reportWritten);
      } else {
        EXPECT_EQ(end.exitStatus, 0);
        EXPECT_EQ(end.report, path);
      }
    }
  }
}

// Opening a pipe or a device can act (a writer waiting on the pipe is let go), so
// the readers look at what a name is before they open it: inotify sees every open
// of the stand-ins, and none may come.
TEST(HostileFiles, ReadersNeverOpenAPipeOrADevice) {
  TempDir dir;
  std::vector<std::string> standIns = {dir.file("pipe.txt")};
  ASSERT_EQ(mkfifo(standIns[0].c_str(), 0666), 0);
  // A device node of its own (only where this test may make one): /dev/zero's.
  if (mknod(dir.file("device.txt").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
    standIns.push_back(dir.file("device.txt"));
  } else {
    std::printf("no device node made here: only the pipe is tried\n");
  }
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const std::string& path : standIns) {
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN), 0);
  }
  for (const Reader& reader : readers()) {
    for (const std::string& path : standIns) {
      SCOPED_TRACE(std::string(reader.name) + " on " + path);
      ChildEnd end = runBounded(dir.path(), [&] { _exit(reader.answersMissing(path) ? 1 : 2); });
      ASSERT_TRUE(end.exitedNormally) << "ended by a signal: it waited";
      char events[4096];
      EXPECT_LE(read(watch, events, sizeof events), 0) << "opened";
    }
  }
  close(watch);
}

TEST(HostileFiles, WritersNeverWaitForTheReaderOfANamedPipe) {
  TempDir dir;
  const std::string pipe = dir.file("pipe.txt");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  ChildEnd writer = runBounded(dir.path(), [&] {
    FileWriter out;
    _exit(out.open(pipe) ? 2 : 1);
  });
  ASSERT_TRUE(writer.exitedNormally) << "FileWriter::open waited on the pipe";
  EXPECT_EQ(writer.exitStatus, 1);
  // A report named by a pipe (in a folder of its own, which the child works in): the
  // message reaches standard error at once.
  ASSERT_EQ(mkdir(dir.file("piped").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.file("piped/ERROR.txt").c_str(), 0666), 0);
  const std::string errors = dir.file("stderr.txt");
  ChildEnd fatal = runBounded(dir.path(), [&] {
    testsupport::sendStandardErrorTo(errors);
    if (chdir("piped") != 0) _exit(testsupport::kChildNoFolder);
    fatalError("lost in a pipe");
  });
  ASSERT_TRUE(fatal.exitedNormally) << "fatalError waited on ERROR.txt";
  EXPECT_EQ(fatal.exitStatus, 0);
  EXPECT_EQ(readFile(errors), "lost in a pipe\n");
}

// --- paths the toolkit forms with a backslash --------------------------------

class BackslashPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(dir.file("pics").c_str(), 0755), 0);
    writeFile(dir.file("pics/five.txt"), "ab cd");
    writeFile(dir.file("pics/s.ini"), "a = 1\nb = 2\n");
    writeFile(dir.file("pics/p.bmp"), picturefixtures::bmpFile(2, 1, {1, 2, 3, 4, 5, 6}));
    writeFile(dir.file("pics/t.wav"),
              soundfixtures::wavBytes(22050, 1, 16, soundfixtures::toneSamples(22050, 1, 16, 50)));
  }
  // body in the child, in the temporary folder, so the relative paths resolve there;
  // it exits with 0 when every check held, with the number of the first failed one
  // otherwise.
  ChildEnd inFolder(const std::function<int()>& body) {
    return runBounded(dir.path(), [&] { _exit(body()); });
  }
  TempDir dir;
};

TEST_F(BackslashPaths, EveryReaderFindsTheFile) {
  ChildEnd end = inFolder([] {
    std::string bytes;
    if (!fileTools.fileExists("pics\\five.txt")) return 1;
    if (fileTools.fileSize("pics\\five.txt") != 5) return 2;
    if (!fileTools.readWholeFile("pics\\five.txt", bytes) || bytes != "ab cd") return 3;
    TextReader text;
    text.open("pics\\five.txt");
    if (text.readToken() != "ab" || text.readWord() != "cd") return 4;
    FileReader records;
    if (!records.readAll("pics\\five.txt") || std::string(records.buffer, 5) != "ab cd") return 5;
    if (settingsTools.getInt("pics\\s.ini", "b") != 2) return 6;
    unsigned char* pixels = nullptr;
    int32_t width = 0, height = 0;
    readBmp("pics\\p.bmp", pixels, width, height, 3);
    std::free(pixels);
    if (width != 2 || height != 1) return 7;
    SoundDecoder decoder;
    if (decoder.open("pics\\t.wav") != DecodeStatus::ok) return 8;
    soundSystem.openStream(0, "pics\\t.wav");  // fatal (status 0) if it were not found
    return 0;
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0) << "check " << end.exitStatus << " failed";
  EXPECT_FALSE(end.reportWritten) << end.report;
}

TEST_F(BackslashPaths, WritersWriteIntoTheFolder) {
  ChildEnd end = inFolder([] {
    FileWriter writer;
    if (!writer.open("pics\\new.txt") || !writer.writeText("made", true)) return 1;
    writer.close();
    settingsTools.setValue("pics\\s.ini", "a", "7");
    return 0;
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0) << "check " << end.exitStatus << " failed";
  EXPECT_EQ(readFile(dir.file("pics/new.txt")), "made\r\n");
  EXPECT_EQ(readFile(dir.file("pics/s.ini")), "a = 7\r\nb = 2\r\n");
  // Nothing named with a backslash appeared beside the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos)
        << entry.path().filename();
  }
}

TEST_F(BackslashPaths, ConversionIsTheOnlyChange) {
  EXPECT_EQ(nativePath("a\\b\\\\c/d.txt"), "a/b//c/d.txt");
  EXPECT_EQ(nativePath("$(x) `y` 'z'"), "$(x) `y` 'z'");
  // The exact system name is still reachable without the conversion.
  writeFile(dir.file("odd\\name.txt"), "exact");
  FILE* file = openNative(dir.file("odd\\name.txt"), "rb");
  ASSERT_NE(file, nullptr);
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);
  std::fclose(file);
  EXPECT_EQ(openPath(dir.file("odd\\name.txt"), "rb"), nullptr);  // odd/name.txt
}

// --- sizes beyond 32 bits ----------------------------------------------------

// Reading such files whole is tested with the file records and whole-file reads.
TEST(LargeFiles, SizesBeyondTheIntAreToldWithoutWrapping) {
  TempDir dir;
  struct Case {
    off_t length;
    int fileSize;  // what the 32-bit interface reports
  } cases[] = {
      {off_t{INT_MAX}, INT_MAX},
      {off_t{INT_MAX} + 1, INT_MAX},
      {(off_t{1} << 32) - 1, INT_MAX},
      {(off_t{1} << 32) + 10, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string path = dir.file("sparse.bin");
    if (!makeSparseFile(path, c.length)) GTEST_SKIP() << "no sparse files here";
    EXPECT_TRUE(fileTools.fileExists(path));
    EXPECT_EQ(fileTools.fileSize(path), c.fileSize);
    uint64_t size = 0;
    EXPECT_TRUE(regularFileSizeNative(path, size));
    EXPECT_EQ(size, static_cast<uint64_t>(c.length));
  }
}

TEST(LargeFiles, TextReaderRefusesAFileItCannotHold) {
  TempDir dir;
  if (!makeSparseFile(dir.file("huge.txt"), (off_t{1} << 32) + 10)) GTEST_SKIP();
  ChildEnd end = runBounded(dir.path(), [] {
    TextReader reader;
    reader.open("huge.txt");
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(end.report, "Error reading huge.txt");
}

}  // namespace
