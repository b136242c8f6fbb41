/*
 * Writes chrlist.bin, a compact list of the cells' limits, scales, agencies and names.
 * WriteChartCellList keeps an existing list unless a cell or update is newer. Otherwise it groups
 * the cells by usage band, builds the whole list in memory and replaces the file by renaming. The
 * file holds six counts first, then the records in the same group order.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/chart/CellCache.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/S57Ingest.h"

namespace chart {

namespace fs = std::filesystem;

namespace {

// chrlist.bin keeps cell limits in Mercator metres of the sphere of radius 6378388 m.
constexpr double kRadius = 1.0 / 1.5677942451917318e-7;
constexpr double kPi = 3.141592653589793;

int32_t MercX(int32_t lon) { return static_cast<int32_t>(std::lround(nrm2rad(lon) * kRadius)); }
int32_t MercY(int32_t lat) {
  // Mercator runs to infinity at the poles, so latitudes are held within 85 degrees.
  const double phi = std::clamp(nrm2rad(lat), -85.0 * kPi / 180, 85.0 * kPi / 180);
  return static_cast<int32_t>(std::lround(std::log(std::tan(kPi / 4 + phi / 2)) * kRadius));
}

void Put32(std::vector<uint8_t>& b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  // Lowest byte first, whatever the machine's own byte order.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

bool TCm93Db::WriteChartCellList(const char* folder) const {
  if (!folder) return false;
  std::string dir = folder;
  // The program's folders may end in a backslash.
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  if (dir.empty()) dir = ".";
  const fs::path file = fs::path(dir) / "chrlist.bin";

  std::error_code ec;
  if (fs::exists(file, ec)) {
    const auto listTime = fs::last_write_time(file, ec);
    // If the list's time can't be read, it is treated as out of date.
    bool older = ec.value() != 0;
    for (const CellInfo& c : cells_) {
      std::vector<std::string> updates;
      for (int u = 1; u <= c.updates; ++u) updates.push_back(UpdatePath(c.path, u));
      for (const std::string& p : updates) {
        std::error_code e2;
        if (fs::last_write_time(p, e2) > listTime) older = true;
      }
      std::error_code e2;
      if (fs::last_write_time(c.path, e2) > listTime) older = true;
    }
    if (!older) return true;
  }

  std::vector<const CellInfo*> groups[6];
  for (const CellInfo& c : cells_) {
    // Cells outside usage bands 1 to 6 have no group and are left out.
    if (c.usageBand >= 1 && c.usageBand <= 6) groups[c.usageBand - 1].push_back(&c);
  }
  std::vector<uint8_t> out;
  for (auto& g : groups) {
    // Cut before the count is written, so that count and records agree; 32767 still fits a signed
    // 16-bit number.
    if (g.size() > 32767) g.resize(32767);
    Put16(out, static_cast<uint16_t>(g.size()));
  }
  for (const auto& g : groups) {
    for (const CellInfo* c : g) {
      // Each record takes 27 bytes: four limits of 4, the scale 2, the agency 1 and the name 8.
      Put32(out, MercX(c->extent.xmin));
      Put32(out, MercY(c->extent.ymin));
      Put32(out, MercX(c->extent.xmax));
      Put32(out, MercY(c->extent.ymax));
      // Whole thousands, rounded down: 50000 becomes 50 and 7500 becomes 7.
      Put16(out, static_cast<uint16_t>(std::min<uint32_t>(c->compilationScale / 1000, 0xFFFF)));
      const int host = HostIndex(c->agency);
      // 255 stands for an agency index beyond the host table or too large for the byte.
      out.push_back(static_cast<uint8_t>(host < _nHosNum && host < 255 ? host : 255));
      char name[8] = {};
      // Shorter names are padded with zeros; a name of eight characters has no terminator.
      std::memcpy(name, c->name.data(), std::min<size_t>(8, c->name.size()));
      out.insert(out.end(), name, name + 8);
    }
  }
  const fs::path tmp = file.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) return false;
  }
  fs::rename(tmp, file, ec);
  return !ec;
}

}  // namespace chart
