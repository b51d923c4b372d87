// The translation of the command line and the batch language for /bin/sh, as pure
// text: tables of lines and what the shell is given for them.
#include "platform/batch_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Words = std::vector<std::string>;

namespace {

TEST(SplitCommandLine, FollowsTheDesktopPlatformsRules) {
  struct Case {
    const char* line;
    Words expected;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog \t a   b  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"a b\" c", {"C:\\Program Files\\x.exe", "a b", "c"}},
      {"\"C:\\dir\\\" next", {"C:\\dir\\", "next"}},  // no escapes in the program name
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},            // backslashes alone are literal
      {"p a\\\"b", {"p", "a\"b"}},                    // \" is a quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},            // \\" is a backslash, then quoting
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},              // \\\" is a backslash and a quote
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},         // "" inside quotes
      {"p \"\" x", {"p", "", "x"}},                   // an empty argument
      {"p x\"y z\"w", {"p", "xy zw"}},                // quotes inside a word
      {"p \"open end", {"p", "open end"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.expected) << c.line;
}

TEST(BatchToShellScript, ReadsLinesAsTheCommandInterpreterDoes) {
  EXPECT_EQ(batchToShellScript("@p 50%%\r\n  @dir\r\np caf\x82\r\nlast"),
            "'p' '50%'\n'dir'\n'p' 'caf\xE9'\n'last'\n");
  EXPECT_EQ(batchToShellScript("a %% b %%% c %\n"), "'a' '%' 'b' '%%' 'c' '%'\n");
  EXPECT_EQ(batchToShellScript(""), "");
}

// Only what the batch language means acts; everything else reaches the shell in
// single quotes, where nothing acts.
TEST(BatchToShellScript, QuotesEverythingButSeparatorsRedirectionsAndWildcards) {
  struct Case {
    const char* line;
    const char* shell;
  } cases[] = {
      {"p \"$(touch X)\" \"`touch X`\" $HOME a;b x\\y",
       "'p' '$(touch X)' '`touch X`' '$HOME' 'a;b' 'x\\y'"},
      {"p \"a;touch X\" \"it's\" ~ !x #c", "'p' 'a;touch X' 'it'\\''s' '~' '!x' '#c'"},
      {"p \"a & b\" \"c > d\" \"(e)\"", "'p' 'a & b' 'c > d' '(e)'"},
      {"a & b", "'a' ; 'b'"},
      {"a&&b||c|d", "'a' && 'b' || 'c' | 'd'"},
      {"p x > \"out file.txt\" 2>&1", "'p' 'x' >'out file.txt' 2>&1"},
      {"p x >>log 2> err <in", "'p' 'x' >>'log' 2>'err' <'in'"},
      {"p x > \"$(touch X)\"", "'p' 'x' >'$(touch X)'"},
      {"p x > $(touch X)", "'p' 'x' 'X)' >'$(touch'"},  // a blank ends the file
      {"p a2>x b", "'p' 'a2' 'b' >'x'"},                // a handle digit only standing alone
      {"p x >&2", "'p' 'x' >&2"},
      {"rm *.tmp \"*.keep\" x?y", "'rm' *'.tmp' '*.keep' 'x'?'y'"},
      {"\"*\" x", "'*' 'x'"},  // the program never
      {"(a & b) > out", "( 'a' ; 'b' ) >'out'"},
      {"(p > out.txt) & q", "( 'p' >'out.txt' ) ; 'q'"},  // ')' ends the file and the group
      {"p (x) y)", "'p' '(x)' 'y)'"},                     // parentheses inside a command are text
      {"p a\\\"b \"\" \"c\"\"d\"", "'p' 'a\"b' '' 'c\"d'"},
      {"\"prog name\" arg", "'prog name' 'arg'"},
      {"p a &&", "'p' 'a' && ;"},  // never joined to the next line
      {"p a |", "'p' 'a' | ;"},
      {"p a >", "'p' 'a' > ;"},
      {"p a &", "'p' 'a' ;"},
      {"   ", ""},
      // '^' makes the next byte text outside quotes; one that ends the line goes.
      {"p Tom ^& touch X", "'p' 'Tom' '&' 'touch' 'X'"},
      {"p ^| ^< ^> ^^ ^(a^) \"^&\" ^", "'p' '|' '<' '>' '^' '(a)' '^&'"},
      {"p x > a^&b 2>^>c", "'p' 'x' >'a&b' 2>'>c'"},
      // The program and the redirections' files are paths; "nul" discards.
      {"tools\\prog a\\b > out\\log.txt 2> NUL < nul",
       "'tools/prog' 'a\\b' >'out/log.txt' 2>'/dev/null' <'/dev/null'"},
      // echo prints its words as they are: no option, no escape, no wildcard.
      {"ECHO C:\\new\\temp -n a\\cb *.md > o",
       "( set -- 'C:\\new\\temp' '-n' 'a\\cb' '*.md'; IFS=' '; printf '%s\\n' \"$*\" ) >'o'"},
      {"echo", "( set --; IFS=' '; printf '%s\\n' \"$*\" )"},
      {"echo off & echo On", ": ; :"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batchToShellScript(c.line), std::string(c.shell) + "\n") << c.line;
  }
  EXPECT_EQ(batchToShellScript("(\r\np a\r\n) > o\r\n"), "(\n'p' 'a'\n) >'o'\n");
}

TEST(BatchToShellScript, TheToolkitsOwnTextIsReadAsItIs) {
  struct Case {
    const char* text;
    const char* shell;
  } cases[] = {
      {"@p 50%% caf\xE9\r\n", "'p' '50%%' 'caf\xE9'\n"},  // no "%%", no console letters
      {"p caf\x82\r\n", "'p' 'caf\x82'\n"},
      {"  @@echo a & b\r\n\r\nlast",
       "( set -- 'a'; IFS=' '; printf '%s\\n' \"$*\" ) ; 'b'\n\n'last'\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batchToShellScript(c.text, BatchLetters::toolkit), c.shell) << c.text;
  }
  // The same text from a batch file: "%%" is '%', the console letters the toolkit's.
  EXPECT_EQ(batchToShellScript("@p 50%% caf\x82\r\n", BatchLetters::console),
            "'p' '50%' 'caf\xE9'\n");
}

TEST(IsBatchFileName, TakesBatAndCmdInAnyCase) {
  struct Case {
    const char* name;
    bool batch;
  } cases[] = {
      {"job.bat", true},   {"JOB.BAT", true},   {"a\\b\\run.Cmd", true}, {".bat", true},
      {"job.bat2", false}, {"job.sh", false},   {"bat", false},          {"", false},
      {"jobbat", false},   {"job.bat ", false}, {"job.c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isBatchFileName(c.name), c.batch) << c.name;
}

}  // namespace
