#pragma once
// Small text helpers of the dialogs. The C-string ones take the size of the buffer they
// write into and never write beyond it (NUL included).
#include <cstddef>
#include <string>

// Puts a blank between groups of three characters of the integer part (the part before the
// first '.'); a leading sign counts as a digit: "1000000.5" -> "1 000 000.5", "-123" -> "- 123".
// At most the first 32 characters of the text are read.
void GroupThousands(char* text, size_t size);
// Appends count blanks (nothing for a null text or a count below 1).
void AppendBlanks(char* text, int count, size_t size);
// Removes every white-space character in place, keeping the order of the others.
void RemoveBlanks(char* text);

// UTF-8 text as single-byte Windows-1252; characters that code page lacks become '?'.
std::string Utf8ToCp1252(const std::string& utf8);
