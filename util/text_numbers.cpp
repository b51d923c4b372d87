// Number text: the three printf formats, atoi and the toolkit's decimal parser.
// Formatting uses a private 100-byte buffer; every value of these formats fits in it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/text_tools.h"

TextTools textTools;

namespace {
const size_t kMaxIntegerDigits = 19;  // parseFloat's integer part
const size_t kFractionDigits = 8;     // parseFloat's fraction bytes that count

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

// Decimal number with '.' or ',' before the fraction, read in eight steps. Stray
// signs and points are skipped rather than refused; a text without digits gives 0.
float TextTools::parseFloat(const std::string& text) const {
  const char* at = text.c_str();  // the scan also stops at a zero byte inside the text

  // 1. Sign, then an optional '+'.
  double sign = 1.0;
  if (*at == '-') {
    sign = -1.0;
    ++at;
  }
  if (*at == '+') ++at;

  // 2. Skip to the first digit.
  while (*at != '\0' && !isDigit(*at)) ++at;

  // 3. Integer part: digits and '-'; a longer run is cut and consumed.
  std::string integerPart;
  while (isDigit(*at) || *at == '-') {
    if (integerPart.size() < kMaxIntegerDigits) integerPart += *at;
    ++at;
  }

  // 4. Fraction part after a '.', ',', '-' or digit; only its first bytes count.
  std::string fractionPart;
  if (*at == '.' || *at == ',' || *at == '-' || isDigit(*at)) {
    ++at;
    while (isDigit(*at) || *at == '.' || *at == ',' || *at == '-') {
      if (fractionPart.size() < kFractionDigits) fractionPart += *at;
      ++at;
    }
  }

  // 5. The integer.
  int integer = std::atoi(integerPart.c_str());

  // 6. Scale: 0.1 per leading zero of the fraction, in single precision.
  float scale = 1.0f;
  for (size_t i = 0; i < fractionPart.size() && fractionPart[i] == '0'; ++i) scale *= 0.1f;

  // 7. The fraction, brought below 1.
  double fraction = std::atoi(fractionPart.c_str());
  while (fraction >= 1.0) fraction /= 10.0;

  // 8. Result.
  return static_cast<float>(sign * (integer + fraction * scale));
}
