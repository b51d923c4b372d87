// The desktop platform's command line and batch language, translated for /bin/sh:
// pure text in, text out; nothing is started or read here (platform/win32_process.h
// starts what comes out).
//
// The command line is split into the program and its arguments by the desktop
// platform's rules (see splitCommandLine). A batch text's lines become a script for
// /bin/sh, each line read as the desktop's command interpreter reads it: the
// carriage returns taken off, a leading '@' (which only turns off echoing) dropped,
// and, for the text of a batch file, "%%" read as '%' and the console letters of
// the toolkit's console conversion read back as the toolkit's own single-byte
// letters. Only what the batch language means acts: outside double quotes the
// separators & (one command after the other), &&, || and |, the redirections <, >,
// >> (with a handle digit standing alone before them, and >&digit, and inside
// parentheses a ')' also ends a redirection's file), and parentheses around
// commands; the rest of each command is split into the program and its arguments
// as the command line is and each reaches the shell as literal text, so
// '$', '`', ';', '\', single quotes and the like never act. '*' and '?' outside
// double quotes in an argument stay wildcards that the shell expands to file names.
// '^' outside double quotes makes the next byte text ("^&" prints a '&'). The
// program's path and every redirection's file go through the path conversion ('\\'
// between folders), and a redirection to "nul" (any case) discards. echo prints its
// words as they are, one space between and a line end after them: no option, no
// escape of the shell's echo and no wildcard acts ("echo off" and "echo on" print
// nothing). A line that ends with a separator or a redirection still wanting its
// command or file is a syntax error that stops the script there. Commands are not echoed; batch
// variables are not expanded.
//
// Failures: none; every text has a translation (a zero byte in it is left for the
// starter to refuse).
// Depends on: the console code page and the path conversion of platform/.
#pragma once

#include <string>
#include <vector>

// The program and its arguments by the desktop platform's rules. The program: leading
// blanks skipped, then up to the next blank, or between double quotes when it starts
// with one (no escapes). The arguments: separated by spaces and tabs; double quotes
// group blanks into an argument and are dropped; "" inside quotes is one literal
// quote; backslashes are literal unless they precede a double quote, where each pair
// gives one backslash and an odd one makes the quote literal.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// Where a batch text comes from: a batch file, in the console code page with every
// '%' doubled (the console conversion's output), or the toolkit's own text before
// that conversion, read as it is.
enum class BatchLetters { console, toolkit };

// A batch text as /bin/sh is given it: the reading described above.
std::string batchToShellScript(const std::string& batchText,
                               BatchLetters letters = BatchLetters::console);

// True if the program's name ends in ".bat" or ".cmd" (any case): a batch file.
bool isBatchFileName(const std::string& program);
