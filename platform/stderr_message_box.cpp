// Message boxes: with no dialog toolkit to show one, the text goes to stderr.
#include <cstdio>

#include "platform/win32_window.h"

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT /*type*/) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "Error",
               text != nullptr ? text : "");
  std::fflush(stderr);
  return IDOK;
}
