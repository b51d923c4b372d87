// Fuzz target for the text the platform layer takes apart before starting a
// process or searching a folder: command-line splitting, batch reading and
// wildcard matching. Checks properties that hold for every input:
//  - splitting gives at least the program and never more bytes than it was given;
//  - no text reaches the shell unquoted: in the shell script made of any batch
//    text, the only bytes outside single quotes are blanks, line ends, the
//    separators, redirections and parentheses the batch language has, handle
//    digits, wildcards and the fixed forms of echo; a double-quoted text, whatever
//    its bytes, comes out as one shell word that is quoted throughout, also behind
//    separators and as the file of a redirection (there converted as a path);
//  - every line of the batch text reaches the shell as the tokens the batch
//    language's rules give it, as fuzz/batch_reference.h reads them apart from the
//    translation (a plain line: exactly its words);
//  - wildcard matching gives what a matcher written from the rules below gives;
//    "*" and "*.*" match every name, and a name matches itself as a pattern when it
//    holds no wildcard.
// Input: the pattern, a zero byte, then the name (the whole input is also the
// command line and the batch text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/batch_reference.h"
#include "fuzz/shell_words.h"
#include "platform/win32_files.h"
#include "platform/win32_process.h"

namespace {

using shellwords::opToken;
using shellwords::quotedWord;
using shellwords::readShell;
using shellwords::ShellToken;

void check(bool condition) {
  if (!condition) std::abort();
}

// --- the reference matcher ------------------------------------------------------
//
// The rules, read straight off: ASCII letters match either case; "*.*" matches
// every name; '?' matches one character, or none at a '.' or the end of the name;
// a '.' before a wildcard or at the end of the pattern matches a '.' or the end of
// the name; '*' matches any run, but a '*' before a '.' never runs past the name's
// last dot when it starts at or before it (so "*.txt" looks at the extension).
// Matched by trying every choice, remembered per (pattern, name) position.

namespace reference {

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

class Matcher {
 public:
  Matcher(const std::string& pattern, const std::string& name)
      : p_(pattern),
        s_(name),
        lastDot_(name.find_last_of('.')),
        memo_((pattern.size() + 1) * (name.size() + 1), -1) {}

  bool matches() { return p_ == "*.*" || from(0, 0); }

 private:
  bool from(size_t i, size_t j) {
    signed char& known = memo_[i * (s_.size() + 1) + j];
    if (known < 0) known = compute(i, j) ? 1 : 0;
    return known == 1;
  }

  bool compute(size_t i, size_t j) {
    const size_t m = p_.size(), n = s_.size();
    if (i == m) return j == n;
    const char ch = p_[i];
    const bool atEnd = j == n;
    if (ch == '?') {
      if (atEnd || s_[j] == '.') return from(i + 1, j);
      return from(i + 1, j + 1);
    }
    if (ch == '*') {
      size_t limit = n;
      if (i + 1 < m && p_[i + 1] == '.' && lastDot_ != std::string::npos && j <= lastDot_) {
        limit = lastDot_;
      }
      for (size_t k = j; k <= limit; ++k) {
        if (from(i + 1, k)) return true;
      }
      return false;
    }
    if (ch == '.' && (i + 1 == m || p_[i + 1] == '*' || p_[i + 1] == '?')) {
      if (atEnd) return from(i + 1, j);
      return s_[j] == '.' && from(i + 1, j + 1);
    }
    return !atEnd && upper(s_[j]) == upper(ch) && from(i + 1, j + 1);
  }

  const std::string& p_;
  const std::string& s_;
  const size_t lastDot_;
  std::vector<signed char> memo_;
};

bool matches(const std::string& pattern, const std::string& name) {
  return Matcher(pattern, name).matches();
}

}  // namespace reference

// The input without the bytes a double-quoted text cannot hold on one line.
std::string quotableText(const std::string& input) {
  std::string text;
  for (char ch : input) {
    if (ch != '"' && ch != '\r' && ch != '\n' && ch != '\0') text += ch;
  }
  while (!text.empty() && text.back() == '\\') text.pop_back();  // would escape the quote
  return text;
}

void checkQuotedTextStaysQuoted(const std::string& input) {
  const std::string text = quotableText(input);
  const std::string read = batchref::readLine("p" + text, true).substr(1);
  std::string line = "p \"" + text + "\" & q \"" + text + "\"";
  if (!read.empty()) line += " > \"" + text + "\"";
  std::vector<ShellToken> tokens;
  check(readShell(batchToShellScript(line), tokens));
  std::vector<ShellToken> expected = {quotedWord("p"), quotedWord(read), opToken(";"),
                                      quotedWord("q"), quotedWord(read)};
  if (!read.empty()) {
    expected.push_back(opToken(">"));
    expected.push_back(quotedWord(batchref::redirectionFile(read)));
  }
  check(tokens == expected);
}

// The command line's words as the reference splits them.
std::vector<std::string> referenceSplit(const std::string& commandLine) {
  std::vector<std::string> words;
  for (const batchref::Word& word : batchref::commandLineWords(commandLine)) {
    words.push_back(word.text);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> words = splitCommandLine(input);
  size_t wordBytes = 0;
  for (const std::string& word : words) wordBytes += word.size();
  check(!words.empty() && wordBytes <= input.size());
  check(words == referenceSplit(input));

  const std::string script = batchToShellScript(input);
  std::vector<ShellToken> tokens;
  check(readShell(script, tokens));
  check(batchref::scriptFollowsTheRules(input, true, script));
  checkQuotedTextStaysQuoted(input);

  size_t split = input.find('\0');
  std::string pattern = input.substr(0, split);
  std::string name = split == std::string::npos ? "" : input.substr(split + 1);
  bool matched = wildcardMatches(pattern, name);
  if (pattern.size() <= 256 && name.size() <= 256) {  // the reference is slow for long texts
    check(matched == reference::matches(pattern, name));
  }
  check(wildcardMatches("*", name) && wildcardMatches("*.*", name));
  check(name.find_first_of("*?") != std::string::npos || wildcardMatches(name, name));
  return 0;
}
