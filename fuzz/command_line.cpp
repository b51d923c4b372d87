// Fuzz target for the text the platform layer takes apart before starting a
// process or searching a folder: command-line splitting, batch reading and
// wildcard matching. Checks properties that hold for every input:
//  - splitting gives at least the program and never more bytes than it was given;
//  - no text reaches the shell unquoted: in the shell script made of any batch
//    text, the only bytes outside single quotes are blanks, line ends, the
//    separators, redirections and parentheses the batch language has, handle
//    digits and wildcards; a double-quoted text, whatever its bytes, comes out as
//    one shell word that is quoted throughout, also behind separators and as the
//    file of a redirection;
//  - a line without separators or redirections reaches the shell as exactly the
//    words that splitting the command line gives;
//  - wildcard matching gives what the earlier matcher (one pass per reachable
//    position, kept below as the reference) gives; "*" and "*.*" match every name,
//    and a name matches itself as a pattern when it holds no wildcard.
// Input: the pattern, a zero byte, then the name (the whole input is also the
// command line and the batch text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/shell_words.h"
#include "platform/console_code_page.h"
#include "platform/win32_files.h"
#include "platform/win32_process.h"

namespace {

using shellwords::ShellToken;
using shellwords::asBatchReadsIt;
using shellwords::readShell;

void check(bool condition) {
  if (!condition) std::abort();
}

// --- the reference matcher ------------------------------------------------------

namespace reference {

// A pattern character as the desktop platform reads it.
enum class Token { kLiteral, kAnyRun, kRunToLastDot, kOneChar, kDotOrEnd };

struct PatternToken {
  Token kind;
  char ch;  // for kLiteral
};

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool isWildcard(char ch) { return ch == '*' || ch == '?'; }

// '?' always, '*' before a '.' and a '.' before a wildcard or at the end take
// their special forms; "*.*" is a plain '*'.
std::vector<PatternToken> tokenize(const std::string& pattern) {
  std::vector<PatternToken> tokens;
  if (pattern == "*.*") return {{Token::kAnyRun, 0}};
  for (size_t i = 0; i < pattern.size(); ++i) {
    char ch = pattern[i];
    bool last = i + 1 == pattern.size();
    char next = last ? '\0' : pattern[i + 1];
    if (ch == '?') {
      tokens.push_back({Token::kOneChar, 0});
    } else if (ch == '*') {
      tokens.push_back({next == '.' ? Token::kRunToLastDot : Token::kAnyRun, 0});
    } else if (ch == '.' && (last || isWildcard(next))) {
      tokens.push_back({Token::kDotOrEnd, 0});
    } else {
      tokens.push_back({Token::kLiteral, ch});
    }
  }
  return tokens;
}

// Name positions reachable after one more token, given the reachable ones.
std::vector<bool> step(const PatternToken& token, const std::string& name,
                       const std::vector<bool>& reachable) {
  const size_t n = name.size();
  const size_t lastDot = name.find_last_of('.');
  std::vector<bool> next(n + 1, false);
  for (size_t j = 0; j <= n; ++j) {
    if (!reachable[j]) continue;
    bool atEnd = j == n;
    switch (token.kind) {
      case Token::kLiteral:
        if (!atEnd && upper(name[j]) == upper(token.ch)) next[j + 1] = true;
        break;
      case Token::kOneChar:  // stands for nothing at a '.' or the end
        next[(atEnd || name[j] == '.') ? j : j + 1] = true;
        break;
      case Token::kDotOrEnd:
        if (atEnd || name[j] == '.') next[atEnd ? j : j + 1] = true;
        break;
      case Token::kAnyRun:
        for (size_t k = j; k <= n; ++k) next[k] = true;
        break;
      case Token::kRunToLastDot: {  // never swallows the name's last dot
        size_t limit = (lastDot != std::string::npos && j <= lastDot) ? lastDot : n;
        for (size_t k = j; k <= limit; ++k) next[k] = true;
        break;
      }
    }
  }
  return next;
}

// True if name matches the tokenized pattern.
bool tokensMatch(const std::vector<PatternToken>& tokens, const std::string& name) {
  std::vector<bool> reachable(name.size() + 1, false);
  reachable[0] = true;
  for (const PatternToken& token : tokens) reachable = step(token, name, reachable);
  return reachable[name.size()];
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
  const std::string read = asBatchReadsIt(text);
  std::string line = "p \"" + text + "\" & q \"" + text + "\"";
  if (!read.empty()) line += " > \"" + text + "\"";
  std::vector<ShellToken> tokens;
  check(readShell(batchToShellScript(line), tokens));
  std::vector<ShellToken> expected = {
      {true, "p"}, {true, read}, {false, ";"}, {true, "q"}, {true, read}};
  if (!read.empty()) expected.push_back({false, ">"}), expected.push_back({true, read});
  check(tokens.size() == expected.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    check(tokens[i].word == expected[i].word && tokens[i].text == expected[i].text);
    check(tokens[i].allQuoted);
  }
}

// A first line of the input that the batch language reads as one plain command.
void checkPlainLineKeepsItsWords(const std::string& input) {
  std::string line = input.substr(0, input.find_first_of(std::string("\r\n\0", 3)));
  if (line.empty() || std::strchr(" \t@(", line[0])) return;
  bool quoted = false;
  for (char ch : line) {
    if (ch == '"') quoted = !quoted;
    if (!quoted && (ch == '&' || ch == '|' || ch == '<' || ch == '>')) return;
  }
  std::vector<ShellToken> tokens;
  check(readShell(batchToShellScript(line), tokens));
  std::vector<std::string> words = splitCommandLine(asBatchReadsIt(line));
  check(tokens.size() == words.size());
  for (size_t i = 0; i < words.size(); ++i) check(tokens[i].word && tokens[i].text == words[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> words = splitCommandLine(input);
  size_t wordBytes = 0;
  for (const std::string& word : words) wordBytes += word.size();
  check(!words.empty() && wordBytes <= input.size());

  std::vector<ShellToken> tokens;
  check(readShell(batchToShellScript(input), tokens));
  checkQuotedTextStaysQuoted(input);
  checkPlainLineKeepsItsWords(input);

  size_t split = input.find('\0');
  std::string pattern = input.substr(0, split);
  std::string name = split == std::string::npos ? "" : input.substr(split + 1);
  bool matched = wildcardMatches(pattern, name);
  if (pattern.size() <= 256 && name.size() <= 256) {  // the reference is slow for long texts
    check(matched == reference::tokensMatch(reference::tokenize(pattern), name));
  }
  check(wildcardMatches("*", name) && wildcardMatches("*.*", name));
  check(name.find_first_of("*?") != std::string::npos || wildcardMatches(name, name));
  return 0;
}
