#pragma once
// The program-wide texts of positions and numbers, and the record text shown: the status bar,
// the dialogs, the logs and the backup labels all write them alike.
#include <cstdint>
#include <string>

// Text of an angle in 1/10000 arc-minute: "%3d° %02d.%03d %c" in Windows-1252 (° is 0xB0).
// Returns the number of characters written.
int FormatCoord(int32_t angle, char* text, bool isLongitude);
// Regroups a number text in place by blanks before every third digit from the right; right-
// aligns it in `width` characters when shorter (0: no padding). At most 31 characters.
void GroupDigits(char* text, int width);
// Windows-1252 bytes as UTF-8, for showing.
std::string Cp1252ToUtf8(const std::string& bytes);
