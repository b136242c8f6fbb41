#pragma once
// Coordinate texts: degrees and decimal minutes with a hemisphere letter (" 59 00.00N",
// " 10 00.00E"), read and written in the C locale. Thread-safe.
#include <cstddef>
#include <cstdint>

namespace chart {

// Layouts _str2crd accepts, tried in order; null-terminated. In a layout 'D' is whole
// degrees, 'M' minutes with an optional fraction, 'F' degrees with a fraction, 'H' the
// hemisphere letter, ' ' any number of blanks (also none), other characters stand for
// themselves. _crd2str writes the first layout.
extern const char* const _apszgpFormat[];

// Reads a coordinate. hemispheres packs the positive and negative letters ('E' << 8 | 'W',
// 'N' << 8 | 'S'), matched either case. range is the largest magnitude in chart units
// (0x80000000 longitude, 0x40000000 latitude); degreesPerQuarter the degrees of 2^30 units
// (90), degreeDigits the most digits of the degrees, minutesPerDegree 60 and minuteScale the
// fraction of the minutes that counts (100: hundredths). A value beyond range saturates.
// Returns 1 and stores *value, or 0 (value untouched) when the text is not a coordinate.
int _str2crd(const char* text, const char* const* formats, uint16_t hemispheres, uint32_t range,
             int degreeDigits, int degreesPerQuarter, int minutesPerDegree, int minuteScale, int32_t* value);

// Writes a coordinate in the first layout of formats: degrees right-aligned in degreeDigits,
// a blank, minutes with the decimals of minuteScale (100: two), the hemisphere letter, e.g.
// " 59 00.00N". Returns the length written (at most size - 1; 0 when size is 0).
int _crd2str(char* out, size_t size, int32_t value, const char* const* formats, uint16_t hemispheres,
             uint32_t range, int degreeDigits, int degreesPerQuarter, int minutesPerDegree, int minuteScale);

inline constexpr uint16_t kLonLetters = 0x4557;  // 'E', 'W'
inline constexpr uint16_t kLatLetters = 0x4E53;  // 'N', 'S'

}  // namespace chart
