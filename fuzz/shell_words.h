// How /bin/sh reads the scripts the batch reading makes, for the fuzz targets of
// the process start: a script taken apart into words, operator runs and the two
// fixed forms the reading gives echo, with the check that no byte the batch
// reading never leaves bare stands outside quotes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace shellwords {

// One token of a shell line:
//  - word: its bytes once quotes are taken off, and for each whether it stood bare
//    (only a wildcard may);
//  - op: a run of operator bytes (separators, redirections, parentheses, handle
//    digits);
//  - echo: "( set -- WORDS; IFS=' '; printf '%s\n' \"$*\" )", the words printed;
//  - nothing: ':', the command that does nothing;
//  - syntaxError: only in an expectation, where the script must hold an operator
//    that leaves sh with a syntax error (nothing behind it is compared).
struct ShellToken {
  enum class Kind { word, op, echo, nothing, syntaxError };
  Kind kind;
  std::string text;
  std::vector<bool> bare;         // for a word
  std::vector<ShellToken> words;  // for echo

  bool allQuoted() const {
    for (bool b : bare) {
      if (b) return false;
    }
    return true;
  }
  bool operator==(const ShellToken& other) const {
    return kind == other.kind && text == other.text && bare == other.bare && words == other.words;
  }
};

inline ShellToken opToken(const std::string& text) { return {ShellToken::Kind::op, text, {}, {}}; }

// A word whose bytes all stand in quotes.
inline ShellToken quotedWord(const std::string& text) {
  return {ShellToken::Kind::word, text, std::vector<bool>(text.size(), false), {}};
}

inline bool isOperatorByte(char ch) { return ch != '\0' && std::strchr(";&|<>()0123456789", ch); }

const char kEchoStart[] = "( set --";
const char kEchoEnd[] = "; IFS=' '; printf '%s\\n' \"$*\" )";

inline bool startsAt(const std::string& script, size_t i, const char* text) {
  return script.compare(i, std::strlen(text), text) == 0;
}

inline bool endsToken(const std::string& script, size_t i) {
  return i >= script.size() || script[i] == ' ' || script[i] == '\n' || isOperatorByte(script[i]);
}

// One word from i on: quoted runs, "\\'" and bare wildcards; false if another byte
// stands bare or a quote is left open.
inline bool readWord(const std::string& script, size_t& i, ShellToken& word) {
  word = {ShellToken::Kind::word, "", {}, {}};
  while (!endsToken(script, i)) {
    char c = script[i];
    if (c == '\'') {
      size_t close = script.find('\'', i + 1);
      if (close == std::string::npos) return false;
      word.text += script.substr(i + 1, close - i - 1);
      word.bare.resize(word.text.size(), false);
      i = close + 1;
    } else if (c == '\\' && i + 1 < script.size() && script[i + 1] == '\'') {
      word.text += '\'';
      word.bare.push_back(false);
      i += 2;
    } else if (c == '*' || c == '?') {
      word.text += c;
      word.bare.push_back(true);
      ++i;
    } else {
      return false;  // '$', '`', '"', '\\', ';' and every other byte: never bare
    }
  }
  return true;
}

// The tokens of a script made by the batch reading; false if a byte stands bare that
// the reading never leaves bare (anything but blanks, line ends, operator bytes,
// wildcards and the echo forms) or a quote is left open.
inline bool readShell(const std::string& script, std::vector<ShellToken>& tokens) {
  size_t i = 0;
  while (i < script.size()) {
    char ch = script[i];
    if (ch == ' ' || ch == '\n') {
      ++i;
    } else if (startsAt(script, i, kEchoStart) && endsToken(script, i + std::strlen(kEchoStart))) {
      ShellToken echo{ShellToken::Kind::echo, "", {}, {}};
      i += std::strlen(kEchoStart);
      for (;;) {
        if (startsAt(script, i, kEchoEnd)) break;
        if (i >= script.size() || script[i] != ' ') return false;
        ++i;
        ShellToken word;
        const size_t wordStart = i;
        if (!readWord(script, i, word) || i == wordStart) return false;
        if (!startsAt(script, i, kEchoEnd) && (i >= script.size() || script[i] != ' '))
          return false;
        echo.words.push_back(word);
      }
      i += std::strlen(kEchoEnd);
      if (!endsToken(script, i)) return false;
      tokens.push_back(echo);
    } else if (ch == ':' && endsToken(script, i + 1)) {
      tokens.push_back({ShellToken::Kind::nothing, "", {}, {}});
      ++i;
    } else if (isOperatorByte(ch)) {
      ShellToken op{ShellToken::Kind::op, "", {}, {}};
      while (i < script.size() && isOperatorByte(script[i])) op.text += script[i++];
      tokens.push_back(op);
    } else {
      ShellToken word;
      if (!readWord(script, i, word)) return false;
      tokens.push_back(word);
    }
  }
  return true;
}

// The script's lines (each ends with a line end; a last one without it counts too).
inline std::vector<std::string> scriptLines(const std::string& script) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    lines.push_back(script.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace shellwords
