#pragma once
// A user database with the 3D link, so that the seabed file exists, and a fresh grid.
#include <fstream>
#include <iterator>

#include "navio/NavRecords.h"
#include "tests/userdata/UserDbFixture.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SeabedWalk.h"

namespace seabedtest {

#pragma pack(push, 1)
struct ExportedDepth {
  int32_t X, Y;
  uint16_t Depth;
};
#pragma pack(pop)

constexpr int16_t kRow = 100, kColumn = 30;   // a block at about 4.3 degrees north

class Seabed : public userdbtest::UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    View3DAvailable = 1;
    Open();
    ResetSeabedGrid();
    SurveyFieldMode = 0;
    SurveySailingMode = 0;
    SurveyRecording = 0;
    ImportRunning = 0;
    DepthOffset = 0.0f;
    DepthFactor = 0.1f;
    DepthNotMetric = 0;
    std::snprintf(DictionaryFolder, sizeof DictionaryFolder, "%s/", folder.c_str());
  }

  void TearDown() override {
    ResetSeabedGrid();
    UserDb::TearDown();
  }

  // One imported sounding in tile position (x, y) of a block.
  static void Sound(int x, int y, float metres, int16_t row = kRow, int16_t column = kColumn) {
    ImportSounding(SeabedCellCentre(row, column, x, y), metres);
  }

  static const TSeabedCell& Cell(int x, int y) { return SeabedTile.Cells[x][y]; }
  static int FilledCells() {
    int n = 0;
    for (auto& column : SeabedTile.Cells)
      for (auto& c : column) n += c.Depth != 0;
    return n;
  }

  // The stored record of a block: its cell count, -1 when there is none.
  static int StoredCells(int16_t row, int16_t column) {
    uint8_t key[4];
    std::memcpy(key, &row, 2);
    std::memcpy(key + 2, &column, 2);
    isam::TFRMKEY(kSeabedKey, key);
    uint8_t fixed[kSeabedFixedPart];
    if (isam::EQLREC(kSeabedKey, key, fixed) != isam::kOk) return -1;
    return (isam::GETVLEN(kSeabedFile) - kSeabedFixedPart) / 5;
  }

  // The depth points of the last depth export.
  std::vector<ExportedDepth> Exported() const {
    std::ifstream in(folder + "/ferolv.dat", std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<ExportedDepth> points(bytes.size() / sizeof(ExportedDepth));
    std::memcpy(points.data(), bytes.data(), points.size() * sizeof(ExportedDepth));
    return points;
  }

  static chart::GeoRect BlockRect(int16_t row, int16_t column) {
    const chart::GeoPoint lo = SeabedCellCentre(row, column, 0, 0), hi = SeabedCellCentre(row, column, 255, 255);
    return {lo.x - 1000, lo.y - 1000, hi.x + 1000, hi.y + 1000};
  }
};

}  // namespace seabedtest
