// How /bin/sh reads the scripts the batch reading makes, for the fuzz targets of
// the process start: a script taken apart into words and operator runs, with the
// check that no byte the batch reading never leaves bare stands outside quotes;
// and a batch line's text as the reading takes it from a console-code-page file.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/console_code_page.h"

namespace shellwords {


// One token of a shell line: a word (its bytes once quotes are taken off, and whether
// every byte stood in single quotes) or a run of operator bytes.
struct ShellToken {
  bool word;
  std::string text;
  bool allQuoted = true;
};

inline bool isOperatorByte(char ch) { return ch != '\0' && std::strchr(";&|<>()0123456789", ch); }

// The tokens of a script made by the batch reading; false if a byte stands bare that
// the reading never leaves bare (anything but blanks, line ends, operator bytes and
// wildcards) or a quote is left open.
inline bool readShell(const std::string& script, std::vector<ShellToken>& tokens) {
  size_t i = 0;
  while (i < script.size()) {
    char ch = script[i];
    if (ch == ' ' || ch == '\n') {
      ++i;
    } else if (isOperatorByte(ch)) {
      ShellToken op{false, ""};
      while (i < script.size() && isOperatorByte(script[i])) op.text += script[i++];
      tokens.push_back(op);
    } else {
      ShellToken word{true, ""};
      while (i < script.size() && script[i] != ' ' && script[i] != '\n' &&
             !isOperatorByte(script[i])) {
        char c = script[i];
        if (c == '\'') {
          size_t close = script.find('\'', i + 1);
          if (close == std::string::npos) return false;
          word.text += script.substr(i + 1, close - i - 1);
          i = close + 1;
        } else if (c == '\\' && i + 1 < script.size() && script[i + 1] == '\'') {
          word.text += '\'';
          i += 2;
        } else if (c == '*' || c == '?') {
          word.text += c;
          word.allQuoted = false;
          ++i;
        } else {
          return false;  // '$', '`', '"', '\\', ';' and every other byte: never bare
        }
      }
      tokens.push_back(word);
    }
  }
  return true;
}

// The text as a line of a console-code-page batch file reads: "%%" as '%', console
// bytes as letters.
inline std::string asBatchReadsIt(const std::string& text) {
  std::string read;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    read += consoleToLetter(text[i]);
  }
  return read;
}

}  // namespace shellwords
