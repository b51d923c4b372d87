#include "platform/console_code_page.h"

namespace {

struct ConsoleLetter {
  unsigned char letter;   // Windows-1252
  unsigned char console;  // code page 850
};

const ConsoleLetter kConsoleLetters[] = {
    {0xFC, 0x81},  // u diaeresis
    {0xE9, 0x82},  // e acute
    {0xE2, 0x83},  // a circumflex
    {0xE4, 0x84},  // a diaeresis
    {0xE0, 0x85},  // a grave
    {0xE7, 0x87},  // c cedilla
    {0xEA, 0x88},  // e circumflex
    {0xEB, 0x89},  // e diaeresis
    {0xE8, 0x8A},  // e grave
    {0xEF, 0x8B},  // i diaeresis
    {0xEE, 0x8C},  // i circumflex
    {0xF4, 0x93},  // o circumflex
    {0xF6, 0x94},  // o diaeresis
    {0xFB, 0x96},  // u circumflex
    {0xF9, 0x97},  // u grave
};

}  // namespace

char letterToConsole(char ch) {
  for (const ConsoleLetter& pair : kConsoleLetters) {
    if (static_cast<unsigned char>(ch) == pair.letter) return static_cast<char>(pair.console);
  }
  return ch;
}

char consoleToLetter(char ch) {
  for (const ConsoleLetter& pair : kConsoleLetters) {
    if (static_cast<unsigned char>(ch) == pair.console) return static_cast<char>(pair.letter);
  }
  return ch;
}
