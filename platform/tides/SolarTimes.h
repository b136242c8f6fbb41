#pragma once
// Sun position from the standard low-precision solar algorithm (mean elements, equation of
// centre, nutation in longitude, corrected obliquity; good to about 0.01 degree), and the
// day's sunrise, sunset and civil twilight found from the sun's altitude.

namespace tides {

struct SolarPosition {
  double apparentLongitude = 0;  // degrees
  double rightAscension = 0;     // degrees, 0..360
  double declination = 0;        // degrees
  double equationOfTime = 0;     // minutes, apparent minus mean solar time
};

SolarPosition SolarPositionAt(double julianDay);

// Altitude of the sun's centre in degrees, without refraction.
double SunAltitude(double latitude, double longitude, double hoursUtc);  // hours since 1970 UTC

// Times in hours after the day's start; negative when the event does not happen in the day.
struct SunDay {
  double sunrise = -1;
  double sunset = -1;
  double dawn = -1;  // civil twilight begins (centre 6 degrees below the horizon, rising)
  double dusk = -1;  // civil twilight ends
};

// The 24 hours from dayStartHoursUtc (hours since 1970 UTC of the local midnight).
SunDay SunDayAt(double latitude, double longitude, double dayStartHoursUtc);

}  // namespace tides
