// Depth backups with the real seabed grid on both sides: soundings exported by the grid's
// walk, zipped, and restored into the grid of another database come back cell for cell.
#include "navio/ParserLinks.h"
#include "tests/backup/BackupFixture.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SeabedWalk.h"

namespace backuptest {
namespace {

class SeabedBackup : public BackupTest {
 protected:
  void TearDown() override {
    HandleDepthHook.store(nullptr);
    ResetSeabedGrid();
    BackupTest::TearDown();
  }
  // The grid's depth export of the area, as the data page runs it before the transfer.
  std::string ExportWalk() {
    ForEachSeabedCell(nullptr, nullptr, ExportArea, kSeabedDepthExport);
    return ReadFile(Path("ferolv.dat"));
  }
};

TEST_F(SeabedBackup, DepthsRoundTripThroughTheZipIntoAnotherDatabase) {
  OpenWithSeabed("db1");
  const int32_t lat = chart::deg2nrm(60.0), lon = chart::deg2nrm(10.0), step = chart::deg2nrm(0.002);
  TDepthPoint given[] = {{lon, lat, 125}, {lon + step, lat, 300}, {lon, lat + step, 800}};
  WriteFile(Path("given.dat"), std::string(reinterpret_cast<const char*>(given), sizeof given));
  ASSERT_EQ(zipfile::Pack({Path("GIVEN.ZIP"), Path("given.dat"), "ferolv.dat", 6, ""}), zipfile::kOk);
  SetDataFile(folder + "\\GIVEN.ZIP");
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  ASSERT_EQ(TransferredBox(), "depths:3");
  EXPECT_EQ(ImportRunning.load(), 0);

  ExportArea = {lon - 4 * step, lat - 4 * step, lon + 4 * step, lat + 4 * step};
  const std::string first = ExportWalk();
  ASSERT_EQ(first.size(), 3 * sizeof(TDepthPoint));
  SetDataFile(folder + "\\DYBDER.ZIP");
  ASSERT_EQ(TransferUserData(false, true, false, false, true, false, false, false, false, true), 1);
  EXPECT_NE(ReadFile(Path("DYBDER.txt")).find("3 depths"), std::string::npos);

  OpenWithSeabed("db2");
  EXPECT_TRUE(ExportWalk().empty());
  boxes.clear();
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  EXPECT_EQ(TransferredBox(), "depths:3");
  EXPECT_EQ(ExportWalk(), first);
}

}  // namespace
}  // namespace backuptest
