// The batch language's reading as its rules state it, written apart from the
// translation so that the fuzz targets can tell what a batch line must become:
// the shell tokens (see fuzz/shell_words.h) each line of a batch text stands for.
// The rules, in the order they act on a line:
//  - the line as read: carriage returns taken off; blanks, then the '@'s behind them
//    dropped; from a console-code-page file "%%" read as '%' and console letters as
//    the toolkit's;
//  - outside double quotes: '^' makes the next byte text (a '^' at the end is
//    dropped); & is one command after the other (";"), &&, || and | stay; < > >>
//    (with a handle digit standing alone before them, or followed by &digit) take
//    the next text up to a blank or one of & | < > outside quotes as their file,
//    quotes dropped, '^' acting; '(' where a command starts and ')' inside a group
//    are the group's parentheses;
//  - each command's text is split as a command line: the program (leading blanks
//    skipped, then up to a blank, or between double quotes), then arguments
//    separated by blanks, where double quotes group and are dropped, "" inside
//    quotes is one quote and backslashes are literal unless a double quote follows
//    (each pair one backslash, an odd one makes the quote literal);
//  - the program's path and a redirection's file go through the path conversion
//    ('\\' becomes '/'); a file named "nul" (any case) is /dev/null;
//  - '*' and '?' of an argument outside its double quotes stay bare;
//  - echo (any case) prints its arguments; "echo off" and "echo on" do nothing;
//  - a redirection without its file, or a line ending on &&, || or | with no command
//    behind it, is a syntax error.
#pragma once

#include <string>
#include <vector>

#include "fuzz/shell_words.h"
#include "platform/console_code_page.h"

namespace batchref {

using shellwords::ShellToken;

inline bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
inline bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

inline std::string asciiLower(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

inline std::string slashed(std::string path) {
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  return path;
}

// A redirection's file as the shell gets it.
inline std::string redirectionFile(const std::string& file) {
  return asciiLower(file) == "nul" ? "/dev/null" : slashed(file);
}

// A batch line as the command interpreter reads it.
inline std::string readLine(const std::string& rawLine, bool fromConsoleFile) {
  std::string line;
  for (char ch : rawLine) {
    if (ch != '\r') line += ch;
  }
  size_t blanks = 0;
  while (blanks < line.size() && isBlank(line[blanks])) ++blanks;
  size_t rest = blanks;
  while (rest < line.size() && line[rest] == '@') ++rest;
  std::string read = line.substr(0, blanks);
  for (size_t i = rest; i < line.size(); ++i) {
    if (!fromConsoleFile) {
      read += line[i];
    } else if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') {
      read += '%';
      ++i;
    } else {
      read += consoleToLetter(line[i]);
    }
  }
  return read;
}

// A word of a command line: its bytes and, for each, whether double quotes held it.
struct Word {
  std::string text;
  std::vector<bool> inQuotes;
  void add(char ch, bool quoted) {
    text += ch;
    inQuotes.push_back(quoted);
  }
};

// The program and the arguments of a command line.
inline std::vector<Word> commandLineWords(const std::string& line) {
  std::vector<Word> words(1);
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && isBlank(line[i])) ++i;
  if (i < n && line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') words[0].add(line[i++], true);
    if (i < n) ++i;  // the closing quote
  } else {
    while (i < n && !isBlank(line[i])) words[0].add(line[i++], false);
  }
  for (;;) {
    while (i < n && isBlank(line[i])) ++i;
    if (i >= n) break;
    Word argument;
    bool quoted = false;
    while (i < n && (quoted || !isBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t backslashes = 0;
        while (i < n && line[i] == '\\') ++backslashes, ++i;
        if (i < n && line[i] == '"') {
          for (size_t k = 0; k < backslashes / 2; ++k) argument.add('\\', quoted);
          if (backslashes % 2 == 1) argument.add('"', quoted), ++i;
        } else {
          for (size_t k = 0; k < backslashes; ++k) argument.add('\\', quoted);
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          argument.add('"', true);
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.add(line[i++], quoted);
      }
    }
    words.push_back(argument);
  }
  return words;
}

inline ShellToken argumentToken(const Word& word) {
  ShellToken token = shellwords::quotedWord(word.text);
  for (size_t k = 0; k < word.text.size(); ++k) {
    token.bare[k] = (word.text[k] == '*' || word.text[k] == '?') && !word.inQuotes[k];
  }
  return token;
}

// The tokens of one command's text (carets already taken; blank text gives none).
inline void commandTokens(const std::string& text, std::vector<ShellToken>& out) {
  if (text.find_first_not_of(" \t") == std::string::npos) return;
  const std::vector<Word> words = commandLineWords(text);
  if (asciiLower(words[0].text) == "echo") {
    if (words.size() == 2 &&
        (asciiLower(words[1].text) == "off" || asciiLower(words[1].text) == "on")) {
      out.push_back({ShellToken::Kind::nothing, "", {}, {}});
      return;
    }
    ShellToken echo{ShellToken::Kind::echo, "", {}, {}};
    for (size_t i = 1; i < words.size(); ++i) {
      echo.words.push_back(shellwords::quotedWord(words[i].text));  // printed as they are
    }
    out.push_back(echo);
    return;
  }
  out.push_back(shellwords::quotedWord(slashed(words[0].text)));
  for (size_t i = 1; i < words.size(); ++i) out.push_back(argumentToken(words[i]));
}

// The tokens one read batch line must become; depth carries the open groups from
// line to line.
inline void lineTokens(const std::string& line, int& depth, std::vector<ShellToken>& out) {
  const size_t n = line.size();
  std::string command;
  std::vector<ShellToken> redirections;
  bool quoted = false;
  bool wantsCommand = false;
  auto endCommand = [&] {
    const size_t before = out.size();
    commandTokens(command, out);
    out.insert(out.end(), redirections.begin(), redirections.end());
    if (out.size() > before) wantsCommand = false;
    command.clear();
    redirections.clear();
  };
  size_t i = 0;
  while (i < n) {
    const char ch = line[i];
    if (ch == '"') {
      quoted = !quoted;
      command += ch, ++i;
    } else if (quoted) {
      command += ch, ++i;
    } else if (ch == '^') {
      if (i + 1 < n) command += line[i + 1];
      i += 2;
    } else if (ch == '&' || ch == '|') {
      const bool doubled = i + 1 < n && line[i + 1] == ch;
      endCommand();
      out.push_back(
          shellwords::opToken(ch == '&' && !doubled ? ";" : std::string(doubled ? 2 : 1, ch)));
      wantsCommand = ch == '|' || doubled;
      i += doubled ? 2 : 1;
    } else if (ch == '<' || ch == '>') {
      std::string op;
      const size_t c = command.size();
      if (c > 0 && isDigit(command[c - 1]) && (c == 1 || isBlank(command[c - 2]))) {
        op += command[c - 1];
        command.pop_back();
      }
      op += ch, ++i;
      if (ch == '>' && i < n && line[i] == '>') op += '>', ++i;
      if (i + 1 < n && line[i] == '&' && isDigit(line[i + 1])) {
        redirections.push_back(shellwords::opToken(op + "&" + line[i + 1]));
        i += 2;
        continue;
      }
      while (i < n && isBlank(line[i])) ++i;
      std::string file;
      bool fileQuoted = false;
      for (; i < n; ++i) {
        const char f = line[i];
        if (f == '"') {
          fileQuoted = !fileQuoted;
        } else if (!fileQuoted && f == '^') {
          if (i + 1 < n) file += line[++i];
        } else if (!fileQuoted && (isBlank(f) || f == '&' || f == '|' || f == '<' || f == '>' ||
                                   (f == ')' && depth > 0))) {
          break;  // inside a group ')' ends the group, the file before it
        } else {
          file += f;
        }
      }
      redirections.push_back(shellwords::opToken(op));
      if (file.empty()) {  // nothing behind this is compared; the line goes on for depth
        redirections.push_back({ShellToken::Kind::syntaxError, "", {}, {}});
      } else {
        redirections.push_back(shellwords::quotedWord(redirectionFile(file)));
      }
    } else if (ch == '(' && redirections.empty() &&
               command.find_first_not_of(" \t") == std::string::npos) {
      out.push_back(shellwords::opToken("("));
      ++depth, ++i;
    } else if (ch == ')' && depth > 0) {
      endCommand();
      out.push_back(shellwords::opToken(")"));
      --depth, ++i;
    } else {
      command += ch, ++i;
    }
  }
  endCommand();
  if (wantsCommand) out.push_back({ShellToken::Kind::syntaxError, "", {}, {}});
}

// True if the script's tokens are the expected ones; at an expected syntax error the
// script must hold an operator, and what follows is not compared.
inline bool sameTokens(const std::vector<ShellToken>& expected,
                       const std::vector<ShellToken>& tokens) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].kind == ShellToken::Kind::syntaxError) {
      return i < tokens.size() && tokens[i].kind == ShellToken::Kind::op;
    }
    if (i >= tokens.size() || !(expected[i] == tokens[i])) return false;
  }
  return tokens.size() == expected.size();
}

// Checks the translated script of a batch text line by line against the rules:
// false at the first line whose tokens differ.
inline bool scriptFollowsTheRules(const std::string& batchText, bool fromConsoleFile,
                                  const std::string& script) {
  const std::vector<std::string> lines = shellwords::scriptLines(batchText);
  const std::vector<std::string> shellLines = shellwords::scriptLines(script);
  if (shellLines.size() != lines.size()) return false;
  int depth = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::vector<ShellToken> expected, tokens;
    lineTokens(readLine(lines[k], fromConsoleFile), depth, expected);
    if (!shellwords::readShell(shellLines[k], tokens)) return false;
    if (!sameTokens(expected, tokens)) return false;
  }
  return true;
}

}  // namespace batchref
