#pragma once
// Harmonic prediction: h(t) = Z0 + sum f A cos(speed (t - t0) + (V0 + u) - G), with the
// year's node factors f and equilibrium arguments V0 + u referred to 00:00 UTC on 1 January.
#include <vector>

#include "platform/tides/TideData.h"

namespace tides {

// Hours since 1970-01-01 00:00 UTC: the one time scale of the library.
double HoursAtYearStart(int year);

struct YearArguments {
  int year = 0;
  double yearStartHours = 0;          // HoursAtYearStart(year)
  std::vector<double> equilibrium;    // degrees, per constituent
  std::vector<double> nodeFactor;
  bool fromTable = false;
};

// The file's values when its table covers the year, else EstimateArguments over the table.
YearArguments ArgumentsForYear(const ConstituentTable& table, int year);

// The arguments for a year outside the table. The equilibrium argument advances at the
// constituent's speed; the nodal part depends on the longitudes of the moon's node (18.6 year
// cycle) and perigee (8.85 years), so it is taken from the table year in [firstYear, lastYear]
// where those two stand nearest to the requested year's.
YearArguments EstimateArguments(const ConstituentTable& table, int year, int firstYear, int lastYear);

// A reference station's curve for one year's arguments.
class HarmonicCurve {
 public:
  HarmonicCurve(const ReferenceStation& station, const YearArguments& args);
  double HeightCm(double hours) const;   // hours as HoursAtYearStart
  double SlopeCmPerHour(double hours) const;

 private:
  struct Term { double amplitudeCm, speedRad, phaseRad; };
  std::vector<Term> terms_;
  double datumCm_ = 0;
  double yearStart_ = 0;
};

struct Extreme {
  double hours = 0;
  double heightCm = 0;
  bool high = false;
};

// High and low waters of the curve in [from, to), in time order.
std::vector<Extreme> FindExtremes(const HarmonicCurve& curve, double fromHours, double toHours);

}  // namespace tides
