// Fuzz target: the command runner's batch road up to the process start, which is
// left out: the commands written with CR LF by the record writer, converted in
// place to the console code page, read back, and the file's bytes translated for
// /bin/sh as the process start translates a batch file it did not write itself;
// beside it the same text translated from memory, as the runner starts it.
// Checks that the file holds the console form of the text (letters of the table
// in the console code page, every '%' doubled), that the file's lines read back as
// the commands (but for a leading '@' or carriage return, and letters the table
// does not give back), that no byte of the script stands outside quotes but
// blanks, operators of the batch language, wildcards and the fixed forms of echo,
// and that every line reaches the shell as the tokens the batch language's rules
// give it (fuzz/batch_reference.h, written apart from the translation).
// Input: the commands, one per line (at most 16).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/batch_reference.h"
#include "fuzz/shell_words.h"
#include "fuzz/util_fuzz_file.h"
#include "platform/console_code_page.h"
#include "platform/win32_process.h"
#include "util/file_records.h"
#include "util/file_tools.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> commandsOf(const std::string& input) {
  std::vector<std::string> commands;
  size_t start = 0;
  while (start <= input.size() && commands.size() < 16) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    commands.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  return commands;
}

std::string consoleForm(const std::string& text) {
  std::string form;
  for (char c : text) {
    form += letterToConsole(c);
    if (c == '%') form += '%';
  }
  return form;
}

// A command that the file's reading gives back byte for byte.
bool readsBack(const std::string& command) {
  if (!command.empty() && std::strchr(" \t@", command[0])) return false;
  for (char c : command) {
    if (c == '\r' || consoleToLetter(letterToConsole(c)) != c || consoleToLetter(c) != c) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> commands =
      commandsOf(std::string(reinterpret_cast<const char*>(data), size));
  std::string text;
  for (const std::string& command : commands) text += command + "\r\n";

  const std::string& path = fuzzfile::scratchPath();
  FileWriter batch;
  check(batch.open(path));
  batch.writeText(text, false);
  check(batch.close() == 0);
  fileTools.convertToConsole(path, path);
  std::string fileBytes;
  check(fileTools.readWholeFile(path, fileBytes));
  check(fileBytes == consoleForm(text));

  const std::string script = batchToShellScript(fileBytes);
  std::vector<shellwords::ShellToken> tokens;
  check(shellwords::readShell(script, tokens));

  check(batchref::scriptFollowsTheRules(fileBytes, true, script));
  // What the runner itself starts: the text held in memory, in the toolkit's letters.
  check(batchref::scriptFollowsTheRules(text, false,
                                        batchToShellScript(text, BatchLetters::toolkit)));

  const std::vector<std::string> lines = shellwords::scriptLines(fileBytes);
  check(lines.size() == commands.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    if (readsBack(commands[k])) check(batchref::readLine(lines[k], true) == commands[k]);
  }
  return 0;
}
