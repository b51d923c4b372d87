// The tools' fatal ends, run as a user would (child processes, no shell): each
// is printed on standard error as "<program>: <message>" with a non-zero status
// and leaves no ERROR.txt behind, unreasonable font sizes get the usage message,
// and a tool that cannot open its display says so instead of ending in silence.
// None of these needs a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_run.h"

namespace {

using testsupport::fileIsThere;
using testsupport::TempDir;
using testsupport::writeFile;
using tooltest::ChildEnd;
using tooltest::expectPrintedFailure;
using tooltest::kDejaVuSans;
using tooltest::runTool;

const char kLibraryFailure[] =
    "Error FMOD mal cod\xE9 - CodeBlocks \xE7"
    "a pue.";

struct SoundCase {
  const char* name;  // file in the folder, or "" for the missing one
  std::string bytes;
  bool missing;
};

TEST(PlaySoundFailures, AMissingOrUndecodableFileIsPrintedWithStatusOne) {
  const std::string truncatedWav =
      soundfixtures::wavBytes(8000, 1, 16, soundfixtures::toneSamples(8000, 1, 16, 100))
          .substr(0, 30);
  const SoundCase cases[] = {
      {"no 'such' $sound\\.wav", "", true},
      {"text.wav", "this is no sound\n", false},
      {"empty.ogg", "", false},
      {"truncated.wav", truncatedWav, false},
      {"random.ogg", std::string("OggS\x01\x02\x03\xFF\xFE", 9), false},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.missing) writeFile(dir.file(c.name), c.bytes);
    ChildEnd end = runTool(dir.path(), "play_sound", {c.name});
    std::string message = c.missing ? std::string(c.name) : std::string(kLibraryFailure);
    expectPrintedFailure(end, "play_sound: " + message + "\n", 1, dir);
  }
}

TEST(PlaySoundFailures, APlayableFileStillEndsWithStatusZero) {
  TempDir dir;
  writeFile(dir.file("tone.wav"),
            soundfixtures::wavBytes(8000, 1, 16, soundfixtures::toneSamples(8000, 1, 16, 400)));
  ChildEnd end = runTool(dir.path(), "play_sound", {"tone.wav", "0", "10"});
  EXPECT_TRUE(end.exitedNormally) << "signal " << end.signal;
  EXPECT_EQ(end.exitStatus, 0) << end.errors;
  EXPECT_EQ(end.errors, "");
  EXPECT_EQ(end.output.rfind("tone.wav: ", 0), 0u) << end.output;
}

TEST(MakeImagesFailures, UsageAndUnwritableFoldersArePrintedWithStatusOne) {
  TempDir dir;
  writeFile(dir.file("plain"), "a file, not a folder");
  expectPrintedFailure(runTool(dir.path(), "make_images", {}),
                       "make_images: usage: make_images OUTDIR | make_images --icon SIZE FILE\n", 1,
                       dir);
  expectPrintedFailure(runTool(dir.path(), "make_images", {"plain/out"}),
                       "make_images: cannot write plain/out/A1.bmp\n", 1, dir);
}

struct SizeCase {
  const char* tool;
  const char* size;
};

// Sizes are checked before any window is opened, so no display is needed.
TEST(FontSizeArguments, UnreasonableSizesGetTheUsageMessage) {
  const std::string fontPreviewUsage =
      "usage: font_preview [-x X] [-y Y] [-s SCALE] FONT SIZE TEXT...\n";
  const std::string atlasBuilderUsage =
      "usage: atlas_builder FONT.ttf SIZE OUT_NAME [WIDTH [GLYPH_PREFIX]]\n";
  const SizeCase cases[] = {
      {"font_preview", "0"},           {"font_preview", "-3"},
      {"font_preview", "501"},         {"font_preview", "2000"},
      {"font_preview", "33554432"},    {"font_preview", "99999999999999999999"},
      {"font_preview", "12abc"},       {"font_preview", ""},
      {"atlas_builder", "501"},        {"atlas_builder", "33554432"},
      {"atlas_builder", "-2147483648"}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " size '" + c.size + "'");
    TempDir dir;
    bool preview = std::string(c.tool) == "font_preview";
    std::vector<std::string> arguments{kDejaVuSans, c.size, preview ? "text" : "out"};
    ChildEnd end = runTool(dir.path(), c.tool, arguments, 60, {"DISPLAY"});
    expectPrintedFailure(end, preview ? fontPreviewUsage : atlasBuilderUsage, 2, dir);
  }
}

// Without a display the window cannot open: each tool says so on stderr and
// ends with a non-zero status.
TEST(ToolsWithoutDisplay, EndVisibly) {
  const std::vector<std::vector<std::string>> runs = {
      {"font_preview", kDejaVuSans, "20", "text"},
      {"atlas_builder", kDejaVuSans, "20", "out"},
      {"piano_demo"},
      {"preview_scene"},
  };
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(run[0]);
    TempDir dir;
    ChildEnd end = runTool(dir.path(), run[0], {run.begin() + 1, run.end()}, 60, {"DISPLAY"});
    EXPECT_TRUE(end.exitedNormally) << "signal " << end.signal;
    EXPECT_NE(end.exitStatus, 0);
    EXPECT_NE(end.errors, "");
    EXPECT_FALSE(fileIsThere(dir.file("ERROR.txt")));
  }
}

}  // namespace
