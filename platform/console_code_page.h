// The console's code page (850) for the fifteen accented letters of the toolkit's
// Windows-1252 text that batch files use: one table, read both ways. Other bytes
// are not letters of the table and pass unchanged.
//
// Failures: none; every byte has a conversion.
// Depends on: nothing but the C++ library.
#pragma once

// The console byte of a Windows-1252 letter; any other byte unchanged.
char letterToConsole(char ch);
// The Windows-1252 letter of a console byte; any other byte unchanged.
char consoleToLetter(char ch);
