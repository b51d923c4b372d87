// The tools' fatal ends that need a display, run as a user would (child
// processes, no shell): a missing picture or a broken font is printed on
// standard error with status 1 and no ERROR.txt; and a tool that makes and
// releases its own font leaves no definite leak from it under valgrind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/tool_run.h"

namespace {

using testsupport::fileIsThere;
using testsupport::TempDir;
using testsupport::writeFile;
using tooltest::ChildEnd;
using tooltest::kDejaVuSans;
using tooltest::runTool;

const char kBadFont[] = "FT_New_Face failed (there is probably a problem with your font file)";

void expectPrintedFailure(const ChildEnd& end, const std::string& errors, const TempDir& dir) {
  tooltest::expectPrintedFailure(end, errors, 1, dir);
}

TEST(ToolFailuresOnADisplay, AMissingPictureIsPrinted) {
  TempDir dir;  // no Images/ folder
  expectPrintedFailure(runTool(dir.path(), "preview_scene", {}), "preview_scene: Images/A1.bmp\n",
                       dir);
}

struct FontCase {
  const char* name;  // in the folder; "" bytes with missing = true: not written
  std::string bytes;
  bool missing;
};

TEST(ToolFailuresOnADisplay, AMissingOrBrokenFontIsPrinted) {
  const FontCase cases[] = {
      {"gone \"$font\".ttf", "", true},
      {"text.ttf", "this is no font\n", false},
      {"empty.ttf", "", false},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.missing) writeFile(dir.file(c.name), c.bytes);
    expectPrintedFailure(
        runTool(dir.path(), "font_preview", {c.name, "20", "text"}),
        std::string("font_preview: Cannot load the font ") + c.name + ": " + kBadFont + "\n", dir);
    expectPrintedFailure(runTool(dir.path(), "atlas_builder", {c.name, "20", "out"}),
                         std::string("atlas_builder: ") + kBadFont + "\n", dir);
  }
}

// valgrind's loss records ("... are definitely lost ...", up to the blank line)
// whose call stack passes through the font code or FreeType.
std::vector<std::string> definiteLeaksFromFonts(const std::string& report) {
  std::vector<std::string> leaks;
  std::istringstream lines(report);
  std::string line, record;
  bool inRecord = false;
  auto finish = [&] {
    bool fromFonts = record.find("font.cpp") != std::string::npos ||
                     record.find("createFont") != std::string::npos ||
                     record.find("libfreetype") != std::string::npos ||
                     record.find("FT_") != std::string::npos;
    if (fromFonts) leaks.push_back(record);
    record.clear();
    inRecord = false;
  };
  while (std::getline(lines, line)) {
    if (line.find("are definitely lost in loss record") != std::string::npos) {
      if (inRecord) finish();
      inRecord = true;
    }
    if (!inRecord) continue;
    record += line + "\n";
    std::string::size_type end = line.find("== ");
    bool blank =
        end != std::string::npos && line.find_first_not_of(' ', end + 3) == std::string::npos;
    if (blank || line.find("LEAK SUMMARY") != std::string::npos) finish();
  }
  if (inRecord) finish();
  return leaks;
}

TEST(ToolFontLeaks, AtlasBuilderLeavesNoDefiniteLeakFromItsFont) {
  if (!fileIsThere("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind is not installed";
  TempDir dir;
  std::string program = testsupport::buildPath("atlas_builder");
  ChildEnd end = runTool(dir.path(), "/usr/bin/valgrind",
                         {"--leak-check=full", "--num-callers=40", "--log-file=valgrind.txt",
                          program, kDejaVuSans, "12", "out"},
                         240);
  ASSERT_TRUE(end.exitedNormally) << "signal " << end.signal;
  ASSERT_EQ(end.exitStatus, 0) << end.errors;
  std::string report = testsupport::readFile(dir.file("valgrind.txt"));
  ASSERT_NE(report.find("LEAK SUMMARY"), std::string::npos) << report;
  std::vector<std::string> leaks = definiteLeaksFromFonts(report);
  EXPECT_TRUE(leaks.empty()) << leaks.size() << " leak(s) from the font, first:\n"
                             << (leaks.empty() ? "" : leaks[0]);
}

}  // namespace
