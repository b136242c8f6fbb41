/*
 * Turns tide database files into one immutable DataSet and publishes it to the rest of the
 * program. LoadDataSet lists the files and has LoadFile decode each one through LoadFileIsolated,
 * adding to a shared set. Within a file, reference stations are stored as they are read, while
 * subordinates wait until all records are known and are then linked by record number. Two locks
 * are involved: LibtcdMutex covers the library's global state during reading, and g_setMutex
 * covers the pointer to the installed set.
 */
#include "platform/tides/TideData.h"

#include "platform/tides/IsolatedLoad.h"

#include <tcd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace tides {

// A function-local static is created on first use, so the lock is ready even for callers that run
// during static initialisation.
std::mutex& LibtcdMutex() {
  static std::mutex m;
  return m;
}

namespace {

// Guards the pointer g_set, not the data behind it, which is const once installed.
std::mutex g_setMutex;
std::shared_ptr<const DataSet> g_set;

// Hours * 100 + minutes, signed as a whole ("-330" is minus three and a half hours).
double HhmmToMinutes(int32_t hhmm) { return (hhmm / 100) * 60.0 + (hhmm % 100); }

// Level units of a height station; 0 for currents and unknown units.
double CmPerUnit(const char* units) {
  // Null units match neither name and give 0, which LoadFile takes as the sign to skip the record.
  const std::string u = units ? units : "";
  if (u == "meters") return 100.0;
  if (u == "feet") return 30.48;
  return 0.0;
}

bool IsCurrentUnit(const char* units) {
  const std::string u = units ? units : "";
  return u == "knots" || u == "knots^2";
}

// Fits 16 bits for a valid position: latitude reaches at most 5400 minutes, and a wrapped
// longitude at most 10800 either way.
int16_t ToMinutes(double degrees) {
  return static_cast<int16_t>(std::lround(degrees * 60.0));
}

bool ValidPosition(double lat, double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return false;
  if (lat == 0.0 && lon == 0.0) return false;  // the file's null position
  return lat >= -90.0 && lat <= 90.0 && lon >= -360.0 && lon <= 360.0;
}

// Brings the longitude into -180 up to but not including 180: 190 becomes -170, and 180 becomes
// -180.
double WrapLongitude(double lon) {
  while (lon >= 180.0) lon -= 360.0;
  while (lon < -180.0) lon += 360.0;
  return lon;
}

// Reads one file into the set. Caller holds LibtcdMutex.
bool LoadFile(const std::string& file, DataSet& set) {
  std::string path = file;
  if (!open_tide_db(path.data())) return false;
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  // These counts size the tables and bound the index loops below, so they are checked before use.
  // Both failure returns happen before set is touched.
  if (header.constituents == 0 || header.constituents > MAX_CONSTITUENTS || header.number_of_years == 0 ||
      header.number_of_years > 100000) {
    close_tide_db();
    return false;
  }

  auto table = std::make_shared<ConstituentTable>();
  const int nc = static_cast<int>(header.constituents);
  table->startYear = header.start_year;
  table->years = static_cast<int>(header.number_of_years);
  table->names.resize(nc);
  table->speed.resize(nc);
  // One flat array per quantity, with the years of a constituent side by side. The cast makes the
  // product be computed in size_t rather than int.
  table->equilibrium.resize(static_cast<size_t>(nc) * table->years);
  table->nodeFactor.resize(static_cast<size_t>(nc) * table->years);
  for (int c = 0; c < nc; ++c) {
    table->names[c] = get_constituent(c);
    table->speed[c] = get_speed(c);
    const float* eq = get_equilibriums(c);
    const float* nf = get_node_factors(c);
    for (int y = 0; y < table->years; ++y) {
      // Missing arrays get neutral values: an argument of 0 degrees and a factor of 1.
      table->equilibrium[static_cast<size_t>(c) * table->years + y] = eq ? eq[y] : 0.0f;
      table->nodeFactor[static_cast<size_t>(c) * table->years + y] = nf ? nf[y] : 1.0f;
    }
  }

  // The record is large (three 10000-byte texts); one on the heap serves the whole file.
  auto rec = std::make_unique<TIDE_RECORD>();
  // Record numbers are unique within one file only, so this map is local to the call. Subordinates
  // are held back in subs because they may come before their reference in the file.
  std::map<int32_t, int> referenceByRecord;  // record number -> DataSet::references index
  struct PendingSub { Station station; int32_t referenceRecord; };
  std::vector<PendingSub> subs;
  std::vector<Station> stations;

  for (uint32_t i = 0; i < header.number_of_records; ++i) {
    if (read_tide_record(static_cast<NV_INT32>(i), rec.get()) < 0) continue;
    const char* units = get_level_units(rec->level_units);
    const double cm = CmPerUnit(units);
    if (cm == 0.0) {
      (IsCurrentUnit(units) ? set.currentsSkipped : set.otherSkipped)++;
      continue;
    }
    const double lat = rec->header.latitude, lon = rec->header.longitude;
    Station st;
    st.name.assign(rec->header.name, strnlen(rec->header.name, ONELINER_LENGTH));
    st.zoneName = get_tzfile(rec->header.tzfile);
    // The verdict is applied further down, because a reference station without a position is still
    // needed by its subordinates.
    const bool placed = ValidPosition(lat, lon);
    st.latitude = lat;
    st.longitude = WrapLongitude(lon);
    st.latMinutes = ToMinutes(st.latitude);
    st.lonMinutes = ToMinutes(st.longitude);

    if (rec->header.record_type == REFERENCE_STATION) {
      ReferenceStation ref;
      ref.table = table;
      ref.cmPerUnit = cm;
      ref.datumCm = rec->datum_offset * cm;
      // With an offset of -500 this is -5 hours, so a term of 30 degrees per hour and epoch 10
      // gets the phase 10 - 30 * -5 = 160.
      const double zoneHours = HhmmToMinutes(rec->zone_offset) / 60.0;
      for (int c = 0; c < nc; ++c) {
        const double a = rec->amplitude[c];
        // Written as a negation so that a NaN amplitude is dropped along with the negligible ones.
        if (!(a > AMPLITUDE_EPSILON)) continue;
        // Epochs are referred to the zone meridian; predictions run in UTC.
        ref.terms.push_back({c, a, rec->epoch[c] - table->speed[c] * zoneHours});
      }
      // A reference without terms gets no map entry, so subordinates that name it are dropped in
      // the later loop.
      if (ref.terms.empty()) {
        set.otherSkipped++;
        continue;
      }
      // The index counts references already in set, so it holds for the whole set passed in and
      // not just for this file.
      const int index = static_cast<int>(set.references.size());
      set.references.push_back(std::move(ref));
      referenceByRecord[rec->header.record_number] = index;
      st.reference = index;
      st.zoneOffsetMinutes = static_cast<int>(HhmmToMinutes(rec->zone_offset));
      // Without a position the station stays out of the visible list, but its harmonics remain in
      // set.references.
      if (placed) stations.push_back(std::move(st)); else set.otherSkipped++;
    } else if (rec->header.record_type == SUBORDINATE_STATION) {
      if (!placed) {
        set.otherSkipped++;
        continue;
      }
      st.subordinate = true;
      SubordinateOffsets& o = st.offsets;
      o.highTimeMinutes = HhmmToMinutes(rec->max_time_add);
      o.lowTimeMinutes = HhmmToMinutes(rec->min_time_add);
      // A multiplier of zero or less is taken as not given and becomes 1, which leaves the
      // reference height unscaled.
      o.highMultiply = rec->max_level_multiply > 0.0f ? rec->max_level_multiply : 1.0;
      o.lowMultiply = rec->min_level_multiply > 0.0f ? rec->min_level_multiply : 1.0;
      // Converted with the subordinate's own unit, which may differ from its reference's: 0.5 feet
      // becomes 15.24 cm.
      o.highAddCm = rec->max_level_add * cm;
      o.lowAddCm = rec->min_level_add * cm;
      // o refers into st, so the offsets must be filled in before st is moved away.
      subs.push_back({std::move(st), rec->header.reference_station});
    } else {
      set.otherSkipped++;
    }
  }
  // From here on only copied data is used, so the database can be closed before the links are
  // resolved.
  close_tide_db();

  // Subordinates follow the file's order among the other stations of the list.
  for (auto& s : subs) {
    auto it = referenceByRecord.find(s.referenceRecord);
    if (it == referenceByRecord.end()) {
      set.otherSkipped++;
      continue;
    }
    s.station.reference = it->second;
    s.station.offsets.reference = it->second;
    stations.push_back(std::move(s.station));
  }
  set.stations.insert(set.stations.end(), std::make_move_iterator(stations.begin()),
                      std::make_move_iterator(stations.end()));
  set.filesLoaded++;
  return true;
}

// The comparison ignores case, so a file ending in .TCD is accepted too.
bool HasTcdExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".tcd";
}

}  // namespace

std::shared_ptr<const DataSet> LoadDataSet(const std::string& path, int* status) {
  namespace fs = std::filesystem;
  int dummy = 0;
  int& result = status ? *status : dummy;
  // The status moves with progress: 1 until a file is found, 2 until a station is found, then 0.
  result = 1;
  std::error_code ec;
  std::vector<std::string> files;
  if (path.empty()) return nullptr;
  if (fs::is_directory(path, ec)) {
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      // A separate error code keeps one unreadable entry from ending the walk, which stops when ec
      // is set.
      std::error_code fec;
      if (it->is_regular_file(fec) && HasTcdExtension(it->path())) files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting keeps station indices the same from one load to the
    // next.
    std::sort(files.begin(), files.end());
  } else if (fs::is_regular_file(path, ec)) {
    files.push_back(path);
  }
  if (files.empty()) return nullptr;

  result = 2;
  auto set = std::make_shared<DataSet>();
  {
    // LoadFile expects this lock to be held. A file that fails is passed over, and the outcome
    // depends on whether any stations were gathered.
    std::lock_guard<std::mutex> lock(LibtcdMutex());
    for (const auto& f : files) LoadFileIsolated(f, *set, LoadFile);
  }
  if (set->stations.empty()) return nullptr;
  result = 0;
  return set;
}

// Returns a shared owner, so the caller's set stays valid even if another one is installed
// meanwhile.
std::shared_ptr<const DataSet> CurrentDataSet() {
  std::lock_guard<std::mutex> lock(g_setMutex);
  return g_set;
}

void InstallDataSet(std::shared_ptr<const DataSet> set) {
  std::lock_guard<std::mutex> lock(g_setMutex);
  g_set = std::move(set);
}

}  // namespace tides
