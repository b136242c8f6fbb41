#pragma once
// Small .tcd files written with libtcd's own writer: one constituent (M2) whose table years
// are consistent with each other, and the stations a test asks for.
#include <string>
#include <vector>

namespace tidetest {

constexpr double kM2Speed = 28.9841042;  // degrees per hour
constexpr int kTableStart = 2020;
constexpr int kTableYears = 10;
constexpr double kM2Equilibrium2020 = 123.4;  // V0 + u at 2020-01-01 00:00 UTC
constexpr double kNodeFactor = 1.1;

struct FixtureStation {
  bool subordinate = false;
  std::string name;
  double latitude = 0, longitude = 0;
  std::string units = "meters";
  std::string zone = ":Europe/Oslo";
  double datumOffset = 2.0;  // units
  int zoneOffset = 100;      // hhmm east, the meridian of the epoch
  double amplitude = 1.5;    // units
  double epoch = 40.0;       // degrees
  int reference = -1;        // record number of the reference (subordinates)
  int highTimeAdd = 0, lowTimeAdd = 0;  // hhmm
  double highMultiply = 0, lowMultiply = 0, highAdd = 0, lowAdd = 0;
};

// M2's equilibrium argument at 00:00 UTC on 1 January of any year, continuing the table.
double M2EquilibriumForYear(int year);

bool WriteFixture(const std::string& path, const std::vector<FixtureStation>& stations);

// A fresh folder under TMPDIR, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
 private:
  std::string path_;
};

}  // namespace tidetest
