#pragma once
// Proleptic Gregorian day counting. The tides dialog passes typed dates unchecked, so every
// conversion here accepts any day, month and year and normalises them the way mktime does
// (month 13 is January of the next year, day 0 the last day of the month before).
#include <cstdint>

namespace tides {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// Days since 1970-01-01 of a valid civil date.
int64_t DaysFromCivil(int year, int month, int day);
CivilDate CivilFromDays(int64_t days);

// Any (day, month, year) normalised to a valid date.
CivilDate NormaliseDate(int day, int month, int year);

}  // namespace tides
