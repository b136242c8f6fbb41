#pragma once
// A station's standard time (summer time never applies to tide tables), as whole hours of
// UTC minus station standard time: New York +5, Oslo -1.
#include <optional>
#include <string>

namespace tides {

// Standard offset from the zone name the data file gives (":America/New_York"), read from the
// system's zone database (TZDIR, else /usr/share/zoneinfo). Empty when the name is unusable
// or the zone is not installed.
std::optional<int> StandardZoneHours(const std::string& zoneName);

// Parses the standard part of a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3" gives -1,
// "<+0530>-5:30" gives -6 after rounding to whole hours). Exposed for tests.
std::optional<int> StandardHoursFromPosixRule(const std::string& rule);

}  // namespace tides
