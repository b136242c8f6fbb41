#include "platform/tides/Harmonics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/tides/CivilDate.h"

namespace tides {

namespace {

constexpr double kRad = M_PI / 180.0;

double Wrap360(double deg) {
  double r = std::fmod(deg, 360.0);
  return r < 0 ? r + 360.0 : r;
}

double AngleGap(double a, double b) {
  const double d = Wrap360(a - b);
  return d > 180.0 ? 360.0 - d : d;
}

// Mean longitudes of the moon's ascending node and perigee at the middle of a year, in degrees
// (Julian centuries from J2000.0; the linear terms suffice to pair years).
void NodeAndPerigee(int year, double& node, double& perigee) {
  const double hours = HoursAtYearStart(year) + 182.625 * 24.0;
  const double t = (hours / 24.0 + 2440587.5 - 2451545.0) / 36525.0;
  node = Wrap360(125.04452 - 1934.136261 * t);
  perigee = Wrap360(83.35324 + 4069.013711 * t);
}

// The last year the table holds, kept to an int: a start year near the type's top plus the
// table's length would not fit.
int LastTableYear(const ConstituentTable& table) {
  const int64_t last = static_cast<int64_t>(table.startYear) + table.years - 1;
  return static_cast<int>(std::min<int64_t>(last, std::numeric_limits<int>::max()));
}

}  // namespace

double HoursAtYearStart(int year) { return static_cast<double>(DaysFromCivil(year, 1, 1)) * 24.0; }

YearArguments ArgumentsForYear(const ConstituentTable& table, int year) {
  if (table.years <= 0) {
    YearArguments a;
    a.year = year;
    a.yearStartHours = HoursAtYearStart(year);
    a.equilibrium.assign(table.names.size(), 0.0);
    a.nodeFactor.assign(table.names.size(), 1.0);
    return a;
  }
  // In 64 bits: a damaged file may give any start year, the type's extremes too.
  const int64_t index = static_cast<int64_t>(year) - table.startYear;
  if (index < 0 || index >= table.years) return EstimateArguments(table, year, table.startYear, LastTableYear(table));
  YearArguments a;
  a.year = year;
  a.yearStartHours = HoursAtYearStart(year);
  a.fromTable = true;
  const size_t nc = table.names.size();
  a.equilibrium.resize(nc);
  a.nodeFactor.resize(nc);
  for (size_t c = 0; c < nc; ++c) {
    a.equilibrium[c] = table.equilibrium[c * table.years + static_cast<size_t>(index)];
    a.nodeFactor[c] = table.nodeFactor[c * table.years + static_cast<size_t>(index)];
  }
  return a;
}

YearArguments EstimateArguments(const ConstituentTable& table, int year, int firstYear, int lastYear) {
  YearArguments a;
  a.year = year;
  a.yearStartHours = HoursAtYearStart(year);
  const size_t nc = table.names.size();
  firstYear = std::max(firstYear, table.startYear);
  lastYear = std::min(lastYear, LastTableYear(table));
  if (firstYear > lastYear) {
    a.equilibrium.assign(nc, 0.0);
    a.nodeFactor.assign(nc, 1.0);
    return a;
  }
  double node, perigee;
  NodeAndPerigee(year, node, perigee);
  // The node moves most node factors; the perigee only a few small ones (L2, M1), so it
  // weighs a fiftieth: the node first, the perigee to choose among near ties.
  int best = firstYear;
  double bestCost = std::numeric_limits<double>::infinity();
  for (int64_t y = firstYear; y <= lastYear; ++y) {
    double n, p;
    NodeAndPerigee(static_cast<int>(y), n, p);
    const double dn = AngleGap(n, node), dp = AngleGap(p, perigee) * 0.02;
    const double cost = dn * dn + dp * dp;
    if (cost < bestCost) {
      bestCost = cost;
      best = static_cast<int>(y);
    }
  }
  const size_t index = static_cast<size_t>(static_cast<int64_t>(best) - table.startYear);
  const double dt = a.yearStartHours - HoursAtYearStart(best);
  a.equilibrium.resize(nc);
  a.nodeFactor.resize(nc);
  for (size_t c = 0; c < nc; ++c) {
    // Even ten thousand years at the fastest speed stay well inside a double's precision.
    const double turns = std::fmod(table.speed[c] * dt, 360.0);
    a.equilibrium[c] = Wrap360(table.equilibrium[c * table.years + index] + turns);
    a.nodeFactor[c] = table.nodeFactor[c * table.years + index];
  }
  return a;
}

HarmonicCurve::HarmonicCurve(const ReferenceStation& station, const YearArguments& args)
    : datumCm_(station.datumCm), yearStart_(args.yearStartHours) {
  const ConstituentTable& table = *station.table;
  terms_.reserve(station.terms.size());
  for (const auto& t : station.terms) {
    const size_t c = static_cast<size_t>(t.constituent);
    if (c >= table.speed.size() || c >= args.equilibrium.size()) continue;
    terms_.push_back({t.amplitude * station.cmPerUnit * args.nodeFactor[c], table.speed[c] * kRad,
                      Wrap360(args.equilibrium[c] - t.phase) * kRad});
  }
}

double HarmonicCurve::HeightCm(double hours) const {
  const double t = hours - yearStart_;
  double h = datumCm_;
  for (const auto& term : terms_) h += term.amplitudeCm * std::cos(term.speedRad * t + term.phaseRad);
  return h;
}

double HarmonicCurve::SlopeCmPerHour(double hours) const {
  const double t = hours - yearStart_;
  double s = 0;
  for (const auto& term : terms_)
    s -= term.amplitudeCm * term.speedRad * std::sin(term.speedRad * t + term.phaseRad);
  return s;
}

std::vector<Extreme> FindExtremes(const HarmonicCurve& curve, double fromHours, double toHours) {
  std::vector<Extreme> out;
  // Six minutes is well below half the period of the fastest constituent in use.
  constexpr double kStep = 0.1;
  if (!(toHours > fromHours)) return out;
  double t0 = fromHours, s0 = curve.SlopeCmPerHour(t0);
  while (t0 < toHours) {
    const double t1 = std::min(t0 + kStep, toHours);
    const double s1 = curve.SlopeCmPerHour(t1);
    if ((s0 > 0 && s1 <= 0) || (s0 < 0 && s1 >= 0)) {
      double lo = t0, hi = t1, slo = s0;
      for (int i = 0; i < 20; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double sm = curve.SlopeCmPerHour(mid);
        if ((sm > 0) == (slo > 0)) {
          lo = mid;
          slo = sm;
        } else {
          hi = mid;
        }
      }
      const double t = 0.5 * (lo + hi);
      if (t >= fromHours && t < toHours) out.push_back({t, curve.HeightCm(t), s0 > 0});
    }
    t0 = t1;
    s0 = s1;
  }
  return out;
}

}  // namespace tides
