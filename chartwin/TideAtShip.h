#pragma once
// The tide at the own ship: the predicted height now at the nearest tide station. The chart
// window takes it off the soundings it logs; the tides dialog shows it.
#include <cstddef>
#include <ctime>

#include "platform/chart/GeoTypes.h"

struct IndexFileStruct;

// The tide station nearest to a position, within 100 nautical miles; false when none is.
bool NearestTideStation(const chart::GeoPoint& position, IndexFileStruct& station);

// The predicted height (metres) at the station nearest to the own ship, within 100 nautical
// miles; text gets the station's name, or "No GPS !" / "No Ref !" with a result of 0.
// textSize is the size of text in bytes, NUL included.
float CurrentTideAtShip(char* text, std::size_t textSize);
// The same with the clock given (UTC seconds), for callers that hold the time.
float CurrentTideAtShip(char* text, std::size_t textSize, time_t nowUtc);
