/*
 * Builds small tide databases through libtcd's writer, and a scratch folder to keep them in.
 * WriteFixture fills one constituent's year tables from M2EquilibriumForYear, then adds one record
 * for each station in list order, so a subordinate's reference is an index into that list. libtcd
 * works on one open database at a time, so create, add and close run as one sequence under the
 * shared library mutex.
 */
#include "tests/tides/TcdFixture.h"

#include <tcd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/tides/CivilDate.h"
#include "platform/tides/TideData.h"

namespace tidetest {

double M2EquilibriumForYear(int year) {
  const double hours = 24.0 * static_cast<double>(tides::DaysFromCivil(year, 1, 1) - tides::DaysFromCivil(2020, 1, 1));
  // fmod keeps the sign of its first argument, so a year before 2020 can leave a negative
  // remainder; the next line then adds a turn, making -30 into 330.
  double v = std::fmod(kM2Equilibrium2020 + kM2Speed * hours, 360.0);
  return v < 0 ? v + 360.0 : v;
}

bool WriteFixture(const std::string& path, const std::vector<FixtureStation>& stations) {
  std::lock_guard<std::mutex> lock(tides::LibtcdMutex());
  const char* names[] = {"M2"};
  double speed[] = {kM2Speed};
  float eq[kTableYears], nf[kTableYears];
  for (int i = 0; i < kTableYears; ++i) {
    eq[i] = static_cast<float>(M2EquilibriumForYear(kTableStart + i));
    nf[i] = static_cast<float>(kNodeFactor);
  }
  float* eqs[] = {eq};
  float* nfs[] = {nf};
  std::string file = path;
  if (!create_tide_db(file.data(), 1, const_cast<char**>(names), speed, kTableStart, kTableYears, eqs, nfs))
    return false;
  DB_HEADER_PUBLIC db = get_tide_db_header();
  auto r = std::make_unique<TIDE_RECORD>();
  bool ok = true;
  for (const auto& s : stations) {
    // One record serves every station, so old fields must go before the next is filled. The zeros
    // also end the name, as strncpy copies at most ONELINER_LENGTH - 1 bytes.
    std::memset(r.get(), 0, sizeof(TIDE_RECORD));
    r->header.record_type = s.subordinate ? SUBORDINATE_STATION : REFERENCE_STATION;
    r->header.latitude = s.latitude;
    r->header.longitude = s.longitude;
    r->header.reference_station = s.subordinate ? s.reference : -1;
    r->header.tzfile = static_cast<NV_INT16>(find_or_add_tzfile(const_cast<char*>(s.zone.c_str()), &db));
    std::strncpy(r->header.name, s.name.c_str(), ONELINER_LENGTH - 1);
    r->country = static_cast<NV_INT16>(find_or_add_country(const_cast<char*>("Norway"), &db));
    r->level_units = static_cast<NV_U_BYTE>(find_level_units(const_cast<char*>(s.units.c_str())));
    r->min_direction = r->max_direction = 361;
    r->confidence = 10;
    if (s.subordinate) {
      r->max_time_add = s.highTimeAdd;
      r->min_time_add = s.lowTimeAdd;
      r->max_level_multiply = static_cast<float>(s.highMultiply);
      r->min_level_multiply = static_cast<float>(s.lowMultiply);
      r->max_level_add = static_cast<float>(s.highAdd);
      r->min_level_add = static_cast<float>(s.lowAdd);
      r->flood_begins = r->ebb_begins = NULLSLACKOFFSET;
    } else {
      r->datum = static_cast<NV_INT16>(find_or_add_datum(const_cast<char*>("Lowest Astronomical Tide"), &db));
      r->datum_offset = static_cast<float>(s.datumOffset);
      r->zone_offset = s.zoneOffset;
      r->amplitude[0] = static_cast<float>(s.amplitude);
      r->epoch[0] = static_cast<float>(s.epoch);
    }
    // The add stands before && ok so that a failed record is remembered without skipping the rest.
    ok = add_tide_record(r.get(), &db) && ok;
  }
  close_tide_db();
  return ok;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tides-test-XXXXXX";
  // mkdtemp fills in the X's in place; if it fails, path_ stays empty and the destructor deletes
  // nothing.
  if (char* p = mkdtemp(tmpl.data())) path_ = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace tidetest
