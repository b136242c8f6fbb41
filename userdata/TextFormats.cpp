/*
 * Turns stored angles, number strings and Windows-1252 bytes into display text. FormatCoord and
 * GroupDigits write into the caller's buffer without knowing its size, so it must have room for
 * the result. FormatCoord's one-byte degree sign becomes two bytes in Cp1252ToUtf8.
 */
#include "userdata/TextFormats.h"

#include <cstdio>
#include <cstring>

int FormatCoord(int32_t angle, char* text, bool isLongitude) {
  char letter;
  // Negated in 64 bits: the most negative angle has no 32-bit opposite.
  int64_t a = angle;
  if (a < 0) {
    a = -a;
    letter = isLongitude ? 'W' : 'S';
  } else {
    letter = isLongitude ? 'E' : 'N';
  }
  // 31234567 gives 52 degrees, rest 34567, hence 3 minutes and 456 thousandths; the last digit is
  // cut, not rounded.
  long long degrees = a / 600000, rest = a % 600000;
  long long minutes = rest / 10000, thousandths = (rest % 10000) / 10;
  return std::sprintf(text, "%3lld\xB0 %02lld.%03lld %c", degrees, minutes, thousandths, letter);
}

void GroupDigits(char* text, int width) {
  if (!text || !*text) return;
  char work[32];
  std::memset(work, ' ', sizeof work);
  work[31] = 0;
  int out = 30, counted = 0;
  for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0 && out >= 0; --i) {
    if (counted > 0 && counted % 3 == 0 && work[out + 1] != ' ' && out >= 0) --out;  // the group blank
    if (out < 0) break;
    work[out--] = text[i];
    ++counted;
  }
  const char* result = work + out + 1;
  int len = static_cast<int>(std::strlen(result));
  // Everything left of the digits is still blank, so an earlier start pads: 1 234 567 in width 12
  // starts at work + 19.
  if (width > 0 && len < width && width <= 31) result = work + 31 - width;
  std::memmove(text, result, std::strlen(result) + 1);
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::string out;
  for (unsigned char c : bytes) {
    // 0x80 becomes U+20AC, written as E2 82 AC; bytes from 0xA0 up equal their code point.
    char32_t u = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
    if (u < 0x80) out += static_cast<char>(u);
    else if (u < 0x800) { out += static_cast<char>(0xC0 | (u >> 6)); out += static_cast<char>(0x80 | (u & 0x3F)); }
    else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}
