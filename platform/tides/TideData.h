#pragma once
// The tide data as loaded from one or more libtcd files: constituent tables, reference
// stations with their harmonic constants, subordinate stations with their offsets. Loaded
// once, then immutable and shared, so predictions never touch libtcd's global state.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tides {

// libtcd keeps one open database in static memory: every call into it holds this lock.
std::mutex& LibtcdMutex();

// Speeds and per-year equilibrium arguments and node factors of one file.
struct ConstituentTable {
  std::vector<std::string> names;
  std::vector<double> speed;        // degrees per hour
  int startYear = 0;
  int years = 0;
  std::vector<float> equilibrium;   // [constituent * years + year], degrees
  std::vector<float> nodeFactor;    // same layout
};

struct HarmonicTerm {
  int constituent = 0;
  double amplitude = 0;  // station's level units
  double phase = 0;      // degrees, referred to UTC (Greenwich epoch)
};

struct SubordinateOffsets {
  int reference = -1;           // index into DataSet::references
  double highTimeMinutes = 0;   // added to the reference's high waters
  double lowTimeMinutes = 0;
  double highMultiply = 1;
  double lowMultiply = 1;
  double highAddCm = 0;
  double lowAddCm = 0;
};

struct ReferenceStation {
  std::shared_ptr<const ConstituentTable> table;
  double datumCm = 0;       // mean water level above chart datum
  double cmPerUnit = 100;   // amplitudes to centimetres
  std::vector<HarmonicTerm> terms;
};

// One station of the list the program sees.
struct Station {
  std::string name;        // ISO-8859-1 as stored in the file
  std::string zoneName;    // ":Europe/Oslo"
  double latitude = 0;     // degrees north
  double longitude = 0;    // degrees east
  int16_t latMinutes = 0;  // rounded to whole arc minutes
  int16_t lonMinutes = 0;
  int zoneOffsetMinutes = 0;  // meridian of the file's epochs (reference stations)
  bool subordinate = false;
  int reference = -1;       // index into DataSet::references (own harmonics or the subordinate's base)
  SubordinateOffsets offsets;
};

struct DataSet {
  std::vector<Station> stations;
  std::vector<ReferenceStation> references;
  int filesLoaded = 0;
  int currentsSkipped = 0;   // current stations (knots) are not tide heights
  int otherSkipped = 0;      // no position, unknown units, missing reference
};

// Reads a .tcd file or every .tcd file of a folder (names sorted, not recursive). Returns
// null when nothing usable was found, with status 1 when the path names no .tcd file and 2
// when no file held a usable tide station.
std::shared_ptr<const DataSet> LoadDataSet(const std::string& path, int* status = nullptr);

// The set TD_LoadDataFiles installed (null before loading and after TD_DoneTides).
std::shared_ptr<const DataSet> CurrentDataSet();
void InstallDataSet(std::shared_ptr<const DataSet> set);

}  // namespace tides
