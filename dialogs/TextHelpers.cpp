/*
 * Edits C strings in place for display and converts UTF-8 to single-byte Windows-1252. The
 * functions are independent of each other and keep no state.
 */
#include "dialogs/TextHelpers.h"

#include <cctype>
#include <cstdint>
#include <cstring>

void GroupThousands(char* text, size_t size) {
  if (!text || size == 0) return;
  char work[33];
  // Working on a copy allows the result to be written back over the input.
  std::strncpy(work, text, 32);
  work[32] = 0;
  std::string out;
  const size_t length = std::strlen(work);
  const char* dot = std::strchr(work, '.');
  const int n = static_cast<int>(dot ? static_cast<size_t>(dot - work) : length);
  // Number of blanks to insert. "1000000.5" has 7 integer characters: 2 blanks and a lead of 1.
  // With 6 characters there is 1 blank and no lead, giving "123 456".
  int groups = (n - 1) / 3;
  const int lead = groups > 0 ? n % 3 : 0;
  size_t at = 0;
  if (groups > 0 && lead > 0) {
    out.append(work, lead);
    out += ' ';
    at = lead;
    --groups;
  }
  for (; groups > 0; --groups) {
    out.append(work + at, 3);
    out += ' ';
    at += 3;
  }
  out.append(work + at);
  // A result too long for the buffer loses its end, not its NUL.
  const size_t n_out = std::min(out.size(), size - 1);
  std::memcpy(text, out.data(), n_out);
  text[n_out] = 0;
}

void AppendBlanks(char* text, int count, size_t size) {
  if (!text || count <= 0 || size == 0) return;
  size_t end = strnlen(text, size);
  // No NUL within the buffer means there is no end to append to.
  if (end >= size) return;
  while (count-- > 0 && end + 1 < size) text[end++] = ' ';
  text[end] = 0;
}

void RemoveBlanks(char* text) {
  if (!text) return;
  char* out = text;
  // out never overtakes in, so no unread character is overwritten.
  for (const char* in = text; *in; ++in)
    if (!std::isspace(static_cast<unsigned char>(*in))) *out++ = *in;
  *out = 0;
}

std::string Utf8ToCp1252(const std::string& utf8) {
  // Code points of 0x80..0x9F in Windows-1252 (0 where the code page has none).
  static const uint16_t kHigh[32] = {
      0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
      0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    uint32_t cp;
    size_t len;
    if (s[i] < 0x80) { cp = s[i]; len = 1; }
    else if ((s[i] & 0xE0) == 0xC0) { cp = s[i] & 0x1F; len = 2; }
    else if ((s[i] & 0xF0) == 0xE0) { cp = s[i] & 0x0F; len = 3; }
    else if ((s[i] & 0xF8) == 0xF0) { cp = s[i] & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    // A sequence cut off by the end of the text is invalid.
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Skips one byte only, so decoding picks up again at the next valid character.
    if (!ok) { out += '?'; ++i; continue; }
    i += len;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) { out += static_cast<char>(cp); continue; }
    // The euro sign, 0x20AC, matches entry 0 and becomes 0x80.
    char c = '?';
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] && kHigh[k] == cp) c = static_cast<char>(0x80 + k);
    out += c;
  }
  return out;
}
