// The command line and batch language translated for /bin/sh; see
// platform/batch_translation.h.
#include "platform/batch_translation.h"

#include <algorithm>

#include "platform/console_code_page.h"
#include "platform/native_path.h"

namespace {

// --- command line splitting ----------------------------------------------------

// The command line's separators; a line end is not one (it is text of a word).
bool isSpaceOrTab(char ch) { return ch == ' ' || ch == '\t'; }

// One word of a command line: its bytes, and for each whether double quotes held it.
struct Word {
  std::string text;
  std::vector<bool> quoted;
  void add(char ch, bool inQuotes) {
    text += ch;
    quoted.push_back(inQuotes);
  }
};

// The program name at the start of the line; pos ends just behind it.
Word programName(const std::string& line, size_t& pos) {
  while (pos < line.size() && isSpaceOrTab(line[pos])) ++pos;
  Word program;
  if (pos < line.size() && line[pos] == '"') {
    size_t close = line.find('"', pos + 1);
    size_t end = close == std::string::npos ? line.size() : close;
    for (size_t i = pos + 1; i < end; ++i) program.add(line[i], true);
    pos = close == std::string::npos ? end : close + 1;
    return program;
  }
  for (; pos < line.size() && !isSpaceOrTab(line[pos]); ++pos) program.add(line[pos], false);
  return program;
}

// One argument from pos on (pos at its first character); pos ends behind it.
Word nextArgument(const std::string& line, size_t& pos) {
  Word argument;
  bool quoted = false;
  while (pos < line.size()) {
    char ch = line[pos];
    if (ch == '\\') {
      size_t run = 0;
      while (pos < line.size() && line[pos] == '\\') ++run, ++pos;
      bool beforeQuote = pos < line.size() && line[pos] == '"';
      for (size_t i = 0; i < (beforeQuote ? run / 2 : run); ++i) argument.add('\\', quoted);
      if (beforeQuote && run % 2 == 1) argument.add('"', quoted), ++pos;  // an escaped quote
    } else if (ch == '"') {
      if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
        argument.add('"', true);  // "" inside quotes
        pos += 2;
      } else {
        quoted = !quoted;
        ++pos;
      }
    } else if (isSpaceOrTab(ch) && !quoted) {
      break;
    } else {
      argument.add(ch, quoted);
      ++pos;
    }
  }
  return argument;
}

// The program and its arguments, with what quotes held.
std::vector<Word> splitWords(const std::string& commandLine) {
  std::vector<Word> words;
  size_t pos = 0;
  words.push_back(programName(commandLine, pos));
  for (;;) {
    while (pos < commandLine.size() && isSpaceOrTab(commandLine[pos])) ++pos;
    if (pos >= commandLine.size()) break;
    words.push_back(nextArgument(commandLine, pos));
  }
  return words;
}

// --- batch lines as shell commands ---------------------------------------------
//
// The batch line is cut where the batch language acts (outside double quotes:
// command separators, redirections, parentheses); every other byte is handed to
// /bin/sh inside single quotes, where nothing acts. The one exception is '*' and
// '?' outside double quotes in an argument: they stay wildcards for the shell to
// expand, standing in for the desktop programs that expand them themselves.

// Bytes in single quotes for /bin/sh; a quote itself as '\''.
std::string singleQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// An argument for /bin/sh: all literal but unquoted wildcards.
std::string shellArgument(const Word& word) {
  std::string shell, literal;
  for (size_t i = 0; i < word.text.size(); ++i) {
    char ch = word.text[i];
    if ((ch == '*' || ch == '?') && !word.quoted[i]) {
      if (!literal.empty()) shell += singleQuoted(literal);
      literal.clear();
      shell += ch;
    } else {
      literal += ch;
    }
  }
  if (!literal.empty() || shell.empty()) shell += singleQuoted(literal);
  return shell;
}

// ASCII letters only, as the batch language compares its words.
std::string lowerCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return text;
}

bool isOperatorChar(char ch) { return ch == '&' || ch == '|' || ch == '<' || ch == '>'; }

// Reads one batch line into shell text; groupDepth carries open parentheses from
// line to line, as a parenthesised block of the batch language may span lines.
class BatchLineReader {
 public:
  BatchLineReader(const std::string& line, int& groupDepth) : line_(line), depth_(groupDepth) {}

  std::string shell() {
    while (pos_ < line_.size()) {
      char ch = line_[pos_];
      if (ch == '"') {
        inQuotes_ = !inQuotes_;
        command_ += ch, ++pos_;
      } else if (inQuotes_) {
        command_ += ch, ++pos_;
      } else if (ch == '^') {
        escaped();
      } else if (ch == '&' || ch == '|') {
        separator(ch);
      } else if (ch == '<' || ch == '>') {
        redirection(ch);
      } else if (ch == '(' && commandIsEmpty()) {
        out_ += "( ", ++depth_, ++pos_;
      } else if (ch == ')' && depth_ > 0) {
        endCommand();
        out_ += ") ", --depth_, ++pos_;
      } else {
        command_ += ch, ++pos_;
      }
    }
    endCommand();
    // A line that ends wanting more (a separator or a redirection without its
    // command or file) is a syntax error, never joined to the next line.
    if (wantsCommand_ || missingFile_) out_ += ";";
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    return out_;
  }

 private:
  bool commandIsEmpty() const {
    return redirections_.empty() && command_.find_first_not_of(" \t") == std::string::npos;
  }

  // '^' outside quotes: the next byte is text, whatever it is ("^&" is a '&', "^^" a
  // '^'); a '^' that ends the line is dropped.
  void escaped() {
    if (pos_ + 1 < line_.size()) command_ += line_[pos_ + 1];
    pos_ += 2;
  }

  // & (one command after the other), &&, ||, |.
  void separator(char ch) {
    bool doubled = pos_ + 1 < line_.size() && line_[pos_ + 1] == ch;
    endCommand();
    out_ += ch == '&' && !doubled ? "; " : std::string(doubled ? 2 : 1, ch) + " ";
    pos_ += doubled ? 2 : 1;
    wantsCommand_ = ch == '|' || doubled;
  }

  // [digit]< [digit]> [digit]>> followed by a file or by &digit.
  void redirection(char ch) {
    std::string op;
    size_t digit = command_.size();
    if (digit > 0 && command_[digit - 1] >= '0' && command_[digit - 1] <= '9' &&
        (digit == 1 || isSpaceOrTab(command_[digit - 2]))) {
      op += command_[digit - 1];  // a handle number standing alone before the sign
      command_.erase(digit - 1);
    }
    op += ch, ++pos_;
    if (ch == '>' && pos_ < line_.size() && line_[pos_] == '>') op += '>', ++pos_;
    if (pos_ + 1 < line_.size() && line_[pos_] == '&' && line_[pos_ + 1] >= '0' &&
        line_[pos_ + 1] <= '9') {
      redirections_.push_back(op + "&" + line_[pos_ + 1]);
      pos_ += 2;
      return;
    }
    while (pos_ < line_.size() && isSpaceOrTab(line_[pos_])) ++pos_;
    std::string file;  // up to a blank, an operator or a group's end outside quotes; quotes dropped
    bool quoted = false;
    for (; pos_ < line_.size(); ++pos_) {
      char c = line_[pos_];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && c == '^') {
        if (pos_ + 1 < line_.size()) file += line_[++pos_];
      } else if (!quoted && (isSpaceOrTab(c) || isOperatorChar(c) || (c == ')' && depth_ > 0))) {
        break;  // inside a group an unquoted ')' closes it, after the file
      } else {
        file += c;
      }
    }
    if (file.empty()) {
      redirections_.push_back(op);
      missingFile_ = true;
      return;
    }
    redirections_.push_back(op + singleQuoted(redirectionTarget(file)));
  }

  // A redirection's file as a path of the system: "nul" (any case) discards, every
  // other name goes through the path conversion.
  static std::string redirectionTarget(const std::string& file) {
    return lowerCase(file) == "nul" ? "/dev/null" : nativePath(file);
  }

  // The command gathered so far: program and arguments quoted, redirections behind.
  // The program's path goes through the path conversion; echo prints its words as
  // they are (see echoCommand).
  void endCommand() {
    std::vector<std::string> parts;
    if (command_.find_first_not_of(" \t") != std::string::npos) {
      std::vector<Word> words = splitWords(command_);
      if (lowerCase(words[0].text) == "echo") {
        parts.push_back(echoCommand(words));
      } else {
        std::vector<std::string> arguments;
        for (size_t i = 1; i < words.size(); ++i) arguments.push_back(shellArgument(words[i]));
        parts.push_back(singleQuoted(nativePath(words[0].text)));
        parts.insert(parts.end(), arguments.begin(), arguments.end());
      }
    }
    parts.insert(parts.end(), redirections_.begin(), redirections_.end());
    for (const std::string& part : parts) out_ += part + " ";
    if (!parts.empty()) wantsCommand_ = false;
    command_.clear();
    redirections_.clear();
  }

  // echo as the batch language's: its words printed literally, one space between,
  // with a line end ('\', "-n", '*' and the like are text, never options, escapes
  // or wildcards); "echo off" and "echo on" only switch the echoing of commands,
  // which is never done here, so they print nothing.
  static std::string echoCommand(const std::vector<Word>& words) {
    if (words.size() == 2) {
      std::string word = lowerCase(words[1].text);
      if (word == "off" || word == "on") return ":";
    }
    std::string shell = "( set --";
    for (size_t i = 1; i < words.size(); ++i) shell += " " + singleQuoted(words[i].text);
    return shell + "; IFS=' '; printf '%s\\n' \"$*\" )";
  }

  const std::string& line_;
  int& depth_;
  size_t pos_ = 0;
  bool inQuotes_ = false;
  bool wantsCommand_ = false;              // after &&, || or |
  bool missingFile_ = false;               // a redirection without its file
  std::string command_;                    // raw text of the current command, quotes kept
  std::vector<std::string> redirections_;  // shell text of its redirections
  std::string out_;
};

// One batch line as the command interpreter reads it (no carriage return given):
// a leading '@' (which only turns off echoing) dropped; from a console-code-page
// file also "%%" read as '%' and the console letters as the toolkit's own.
std::string readBatchLine(const std::string& line, bool fromConsoleFile) {
  size_t start = 0;
  while (start < line.size() && isSpaceOrTab(line[start])) ++start;
  size_t afterAt = start;
  while (afterAt < line.size() && line[afterAt] == '@') ++afterAt;
  std::string text = line.substr(0, start);
  for (size_t i = afterAt; i < line.size(); ++i) {
    if (!fromConsoleFile) {
      text += line[i];
      continue;
    }
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;  // "%%" is '%'
    text += consoleToLetter(line[i]);
  }
  return text;
}

// A batch text as a script for /bin/sh, line by line.
std::string shellScript(const std::string& batchText, bool fromConsoleFile) {
  std::string script;
  int groupDepth = 0;
  size_t start = 0;
  while (start < batchText.size()) {
    size_t end = batchText.find('\n', start);
    if (end == std::string::npos) end = batchText.size();
    std::string line = batchText.substr(start, end - start);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    script += BatchLineReader(readBatchLine(line, fromConsoleFile), groupDepth).shell() + "\n";
    start = end + 1;
  }
  return script;
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  for (const Word& word : splitWords(commandLine)) words.push_back(word.text);
  return words;
}

std::string batchToShellScript(const std::string& batchText, BatchLetters letters) {
  return shellScript(batchText, letters == BatchLetters::console);
}

bool isBatchFileName(const std::string& program) {
  if (program.size() < 4) return false;
  std::string extension = lowerCase(program.substr(program.size() - 4));
  return extension == ".bat" || extension == ".cmd";
}
