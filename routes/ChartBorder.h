#pragma once
// The graduated latitude and longitude border of the chart picture and the distance scale
// bar along its left edge. Drawn in window coordinates (origin at the client centre, y up).
#include <cstddef>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; }
class TMapWindowCore;

namespace chartborder {

// Frame units: fifths of an arc second.
inline constexpr int kUnitsPerDegree = 18000;
inline constexpr int kQuarterCircle = 1620000;
inline constexpr int kHalfCircle = 3240000;
inline constexpr int kFullCircle = 6480000;
inline constexpr int kIntervalCount = 26;
extern const int kIntervals[kIntervalCount];

// Label format index of an interval index: 2 (degrees, minutes, seconds) up to 30 seconds,
// 1 (degrees and minutes) up to 30 minutes, 0 (degrees) above.
unsigned LabelFormatFor(int intervalIndex);
// The first interval of at least `wanted` frame units among indexes 0..last, else last + 1.
int IntervalIndexFor(double wanted, int last);

}  // namespace chartborder

// The label of a frame-unit value, without sign or hemisphere. Returns 0.
int FormatFrameLabel(int value, char* buffer, size_t size, unsigned format);

// The border and, at 1:3,500,000 or larger, the scale bar for the drawing rectangle r
// (window coordinates; r.top is its lower edge, r.bottom its upper one). Nothing without a
// chart map, or on a head-up view following the ship.
void DrawLatLonFrame(ui::DC& dc, TMapWindowCore& view, double displayScale, const chart::Rect& r);
