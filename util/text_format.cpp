// Number text: the three printf formats and atoi. Formatting uses a private
// 100-byte buffer; every value of these formats fits in it.
#include <cstdio>
#include <cstdlib>

#include "util/text_tools.h"

TextTools textTools;

namespace {
std::string printed(const char* format, double value) {
  char buffer[100];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}
}  // namespace

std::string TextTools::formatFloat(float x) const { return printed("%f", x); }

std::string TextTools::formatFloat2(float x) const { return printed("%.2f", x); }

std::string TextTools::formatInt(int n) const {
  char buffer[100];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return buffer;
}

int TextTools::parseInt(const std::string& text) const { return std::atoi(text.c_str()); }
