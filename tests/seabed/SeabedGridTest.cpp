// The seabed grid: block geometry, the sounder's spike filter and survey rules, the four
// levels, thinning, the stored blocks and the walk over them.
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "tests/seabed/SeabedFixture.h"
#include "navio/ParserLinks.h"
#include "userdata/Backup.h"

using namespace seabedtest;

namespace {

TEST(SeabedGeometry, RowsAndColumnsAreFloorDivisionsOnBothSidesOfZero) {
  struct Case {
    int32_t y;
    int32_t row;
  } rows[] = {{0, 0}, {511999, 0}, {512000, 1}, {-1, -1}, {-511999, -1}, {-512000, -1}, {-512001, -2}};
  for (const Case& c : rows) EXPECT_EQ(SeabedBlockRow(c.y), c.row) << c.y;
  const float scale = ComputeSeabedLonScale(0, true);
  EXPECT_FLOAT_EQ(scale, 1.1f);   // trunc(10 / cos 0) x 0.1 + 0.1
  EXPECT_EQ(SeabedBlockColumn(-1, scale), -1);
  EXPECT_EQ(SeabedBlockColumn(static_cast<int32_t>(512000 * 1.1) + 1, scale), 1);
}

TEST(SeabedGeometry, StretchGrowsTowardsThePolesAndIsTheSameForEveryLatitudeOfARow) {
  const int32_t sixty = chart::deg2nrm(60.2);
  const int32_t row = SeabedBlockRow(sixty);
  EXPECT_FLOAT_EQ(ComputeSeabedLonScale(sixty, false), 2.1f);
  EXPECT_FLOAT_EQ(ComputeSeabedLonScale(row, true), 2.1f);
  // South of the equator the row is found from below, the stretch still from the edge nearer
  // the equator: a latitude and its row agree.
  for (int32_t y : {-sixty, -512000 * 3, -512000 * 3 - 5, -1}) {
    EXPECT_FLOAT_EQ(ComputeSeabedLonScale(y, false), ComputeSeabedLonScale(SeabedBlockRow(y), true)) << y;
  }
  EXPECT_FLOAT_EQ(ComputeSeabedLonScale(-sixty, false), 2.1f);
  EXPECT_GT(ComputeSeabedLonScale(chart::kMaxLatitude, false), 1000.0f) << "the pole gives a finite stretch";
}

TEST_F(Seabed, SoundingsAtThePoleAreNotStoredWhereNoChartCouldShowThem) {
  struct Case {
    double lat;
    bool stored;
  } cases[] = {{89.9, true}, {89.999, false}, {90.0, false}, {-90.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lat);
    ResetSeabedGrid();
    const chart::GeoPoint p{chart::deg2nrm(10.0), chart::deg2nrm(c.lat)};
    ImportSounding(p, 50.0f);
    ImportSounding({p.x, p.y + (c.lat > 0 ? -4000 : 4000)}, 50.0f);   // into the next cell
    EXPECT_EQ(FilledCells() > 0, c.stored);
    if (c.stored) {
      // What is stored is shown where it was sounded.
      int x = -1, y = -1;
      for (int i = 0; i < 256 && x < 0; ++i)
        for (int j = 0; j < 256; ++j)
          if (Cell(i, j).Depth) x = i, y = j;
      const chart::GeoPoint centre =
          SeabedCellCentre(SeabedTile.Row, SeabedTile.Column, x, y);
      EXPECT_NEAR(centre.y * chart::kDegreesPerUnit, c.lat, 0.001);
    }
  }
  // A block beyond the pole, as a damaged record could hold, names a defined point.
  const chart::GeoPoint beyond = SeabedCellCentre(4194, 1, 255, 255);
  EXPECT_EQ(beyond.y, 2147483647);
}

TEST_F(Seabed, DeepWaterGoesToTheCoarserLevels) {
  struct Case {
    float metres;
    int x, y;       // where the mean lands
    int16_t depth;  // decimetres
  } cases[] = {
      {85.0f, 10, 10, 850},     // level 0, the cell itself
      {150.0f, 11, 11, 1500},   // level 1: odd positions only
      {280.0f, 10, 10, 2800},   // level 2: cell (2, 2) at position 4 x 2 + 2
      {500.0f, 11, 11, 5000},   // level 3: cell (1, 1) at position 8 x 1 + 3
  };
  for (const Case& c : cases) {
    ResetSeabedGrid();
    Sound(10, 10, c.metres);
    Sound(200, 200, c.metres);   // leaving the cell writes its mean
    EXPECT_EQ(Cell(c.x, c.y).Depth, c.depth) << c.metres;
    EXPECT_EQ(Cell(c.x, c.y).X, c.x);
    EXPECT_EQ(Cell(c.x, c.y).Y, c.y);
    EXPECT_EQ(FilledCells(), 1) << c.metres << ": one level only";
  }
}

TEST_F(Seabed, TheMeanOfACellGoesIntoThatCell) {
  Sound(10, 10, 20.0f);
  Sound(10, 10, 22.0f);
  Sound(10, 10, 24.0f);
  EXPECT_EQ(FilledCells(), 0) << "nothing is written while the sounder stays in the cell";
  Sound(11, 10, 40.0f);
  EXPECT_EQ(Cell(10, 10).Depth, 220);
  EXPECT_EQ(Cell(10, 10).Count, 1);
  EXPECT_EQ(Cell(11, 10).Depth, 0) << "the cell just entered waits for its own soundings";
  ClearSeabedLevelSums();
  EXPECT_EQ(Cell(11, 10).Depth, 400) << "clearing the sums writes what was gathered";
  // A second visit averages into the cell's running mean.
  Sound(10, 10, 30.0f);
  Sound(50, 50, 30.0f);
  EXPECT_EQ(Cell(10, 10).Depth, 260);
  EXPECT_EQ(Cell(10, 10).Count, 2);
}

TEST_F(Seabed, CountStopsAt255) {
  for (int i = 0; i < 300; ++i) {
    Sound(10, 10, 20.0f);
    Sound(60, 60, 30.0f);
  }
  EXPECT_EQ(Cell(10, 10).Count, 255);
  EXPECT_EQ(Cell(10, 10).Depth, 200);
}

TEST_F(Seabed, FieldModeThinsOutEmptyCellsNearTheLastOneWritten) {
  Sound(12, 10, 40.0f);
  Sound(100, 100, 40.0f);   // (12, 10) now holds 40 m
  ClearSeabedLevelSums();
  const int before = FilledCells();
  SurveyFieldMode = 1;
  Sound(10, 10, 60.0f);
  Sound(12, 12, 60.0f);     // (10, 10) written: the last cell
  Sound(12, 10, 60.0f);     // (12, 12) two positions away and empty: thinned out
  Sound(150, 150, 60.0f);   // (12, 10) two positions away but written: gets the new mean
  EXPECT_EQ(Cell(10, 10).Depth, 600);
  EXPECT_EQ(Cell(12, 12).Depth, 0);
  EXPECT_EQ(Cell(12, 10).Depth, 500);
  EXPECT_EQ(Cell(12, 10).Count, 2);
  EXPECT_EQ(FilledCells(), before + 1);
  // Sailing doubles the distance: four positions away is still too near.
  ResetSeabedGrid();
  SurveyFieldMode = 0;
  SurveySailingMode = 1;
  Sound(10, 10, 60.0f);
  Sound(14, 10, 60.0f);
  Sound(15, 10, 60.0f);
  Sound(200, 10, 60.0f);
  EXPECT_EQ(Cell(10, 10).Depth, 600);
  EXPECT_EQ(Cell(14, 10).Depth, 0);
  EXPECT_EQ(Cell(15, 10).Depth, 600);
}

class Sounder : public Seabed {
 protected:
  void SetUp() override {
    Seabed::SetUp();
    NavRecord = TNavRecord{};
    NavRecord.sog = 5.0f;
    SteeringHeading = 0.0f;
    VesselOutline.SounderDistance = 0.0f;
    At(SeabedCellCentre(kRow, kColumn, 20, 20));
  }
  static void At(chart::GeoPoint p) {
    NavRecord.longitude = chart::nrm2deg(p.x) - 0.00001;
    NavRecord.latitude = chart::nrm2deg(p.y) - 0.00006;
  }
  static int Depth(float metres) {
    NavDataLock lock(NavDataMutex);
    return HandleDepth(metres);
  }
};

TEST_F(Sounder, SpikeFilterAndOffset) {
  DepthOffset = 0.5f;
  EXPECT_EQ(Depth(1.4f), 0);
  EXPECT_EQ(DepthHistory[0], 0.0f) << "0.9 m after the offset leaves the history alone";
  EXPECT_EQ(NavRecord.depth, 0.0f);
  for (int i = 0; i < 3; ++i) Depth(25.5f);
  EXPECT_FLOAT_EQ(NavRecord.depth, 25.0f);
  Depth(10.5f);   // 10 m is not more than half of 25 m
  EXPECT_FLOAT_EQ(NavRecord.depth, 25.0f);
  EXPECT_FLOAT_EQ(DepthHistory[0], 5.0f) << "a refused depth still enters the history";
  Depth(13.0f);   // 12.5 m is not more than 12.5
  EXPECT_FLOAT_EQ(NavRecord.depth, 25.0f);
  Depth(13.6f);
  EXPECT_FLOAT_EQ(NavRecord.depth, 13.1f);
}

TEST_F(Sounder, NothingIsLoggedWithoutSurveyOrBelowOneKnot) {
  Depth(20.0f);
  EXPECT_FLOAT_EQ(NavRecord.depth, 20.0f);
  EXPECT_EQ(NewSeabedBlock.load(), 0) << "without a survey no block is asked for";
  SurveyRecording = 1;
  NavRecord.sog = 0.9f;
  EXPECT_EQ(Depth(20.0f), 0);
  EXPECT_EQ(NewSeabedBlock.load(), 0);
  ImportRunning = 1;
  NavRecord.sog = 5.0f;
  EXPECT_EQ(Depth(20.0f), 0);
  EXPECT_EQ(NewSeabedBlock.load(), 0) << "a depth import keeps the sounder out";
}

TEST_F(Sounder, ANewBlockIsLoadedBeforeItsSoundingsCount) {
  // The block already holds a sounding from an earlier survey.
  Sound(30, 30, 15.0f);
  Sound(90, 90, 15.0f);
  db->LoadSaveSeabedTile(false, true, 0, 0);
  ResetSeabedGrid();

  SurveyRecording = 1;
  EXPECT_EQ(Depth(20.0f), 4) << "the first sounding asks for its block";
  EXPECT_EQ(Depth(20.0f), 4) << "and so does every one until the timer has loaded it";
  ServiceSeabedBlock();
  EXPECT_EQ(NewSeabedBlock.load(), 0);
  EXPECT_EQ(Cell(30, 30).Depth, 150) << "the stored block was loaded";
  EXPECT_EQ(Depth(20.0f), 0);
  At(SeabedCellCentre(kRow, kColumn, 21, 20));
  EXPECT_EQ(Depth(20.0f), 0);
  EXPECT_EQ(Cell(20, 20).Depth, 200);
  EXPECT_EQ(SeabedDirty.load(), 1);
  // Crossing into the next block: what was gathered is written into the old block first.
  At(SeabedCellCentre(kRow + 1, kColumn, 5, 5));
  EXPECT_EQ(Depth(20.0f), 4);
  EXPECT_EQ(Cell(21, 20).Depth, 200);
  ServiceSeabedBlock();
  EXPECT_EQ(StoredCells(kRow, kColumn), 3) << "the old block was saved with every cell";
  EXPECT_TRUE(SeabedTileHolds(kRow + 1, kColumn));
  EXPECT_EQ(FilledCells(), 0);
  EXPECT_EQ(SeabedDirty.load(), 0);
}

TEST_F(Sounder, ABlockThatCannotBeSavedKeepsTheNextOneWaiting) {
  SurveyRecording = 1;
  EXPECT_EQ(Depth(20.0f), 4);
  ServiceSeabedBlock();
  EXPECT_EQ(Depth(20.0f), 0);
  At(SeabedCellCentre(kRow, kColumn, 21, 20));
  EXPECT_EQ(Depth(20.0f), 0);
  ASSERT_EQ(Cell(20, 20).Depth, 200);
  ASSERT_EQ(SeabedDirty.load(), 1);
  // The seabed file goes away: the old block cannot be saved.
  isam::FileDefinition seabed;
  seabed.dataFileNumber = kSeabedFile;
  ASSERT_EQ(isam::CLIFIL(seabed), isam::kOk);
  At(SeabedCellCentre(kRow + 1, kColumn, 5, 5));
  EXPECT_EQ(Depth(20.0f), 4);
  ServiceSeabedBlock();
  EXPECT_TRUE(SeabedTileHolds(kRow, kColumn)) << "the unsaved block stays in memory";
  EXPECT_EQ(SeabedDirty.load(), 1);
  EXPECT_EQ(NewSeabedBlock.load(), 1) << "the new block is still to be loaded";
  // Soundings in the new block must not be written into the old block's cells.
  for (int x = 5; x < 9; ++x) {
    At(SeabedCellCentre(kRow + 1, kColumn, x, 5));
    EXPECT_EQ(Depth(20.0f), 4) << x;
  }
  EXPECT_EQ(FilledCells(), 2) << "the old block's two soundings and nothing else";
  EXPECT_EQ(Cell(21, 20).Depth, 200);
}

TEST_F(Seabed, AnImportIntoABlockThatCannotBeLoadedIsRefused) {
  Sound(10, 10, 20.0f);
  Sound(11, 10, 20.0f);
  isam::FileDefinition seabed;
  seabed.dataFileNumber = kSeabedFile;
  ASSERT_EQ(isam::CLIFIL(seabed), isam::kOk);
  EXPECT_FALSE(ImportSounding(SeabedCellCentre(kRow, kColumn + 1, 40, 40), 30.0f));
  EXPECT_FALSE(ImportSounding(SeabedCellCentre(kRow, kColumn + 1, 41, 40), 30.0f));
  EXPECT_FALSE(ImportSounding(SeabedCellCentre(kRow, kColumn + 1, 42, 40), 30.0f));
  EXPECT_TRUE(SeabedTileHolds(kRow, kColumn));
  EXPECT_EQ(FilledCells(), 2) << "only the old block's own soundings";
  EXPECT_EQ(Cell(10, 10).Depth, 200);
  EXPECT_EQ(Cell(11, 10).Depth, 200);
}

TEST_F(Seabed, BlocksAreStoredOnlyWithSoundingsAndOnlyWithThe3DLink) {
  Sound(5, 5, 10.0f);   // loads the (new, empty) block
  db->LoadSaveSeabedTile(false, true, 0, 0);
  EXPECT_EQ(StoredCells(kRow, kColumn), -1) << "an empty block is not stored";
  Sound(6, 5, 10.0f);
  db->LoadSaveSeabedTile(false, true, 0, 0);
  EXPECT_EQ(StoredCells(kRow, kColumn), 1);

  ForEachSeabedCell(nullptr, nullptr, BlockRect(kRow, kColumn), kSeabedDeleteArea);
  EXPECT_EQ(StoredCells(kRow, kColumn), -1) << "clearing the last cell deletes the record";
  EXPECT_TRUE(SeabedTileHolds(kRow, kColumn));

  View3DAvailable = 0;
  ResetSeabedGrid();
  Sound(5, 5, 10.0f);
  Sound(9, 9, 10.0f);
  EXPECT_EQ(FilledCells(), 0) << "without the link no block is loaded, so none is written";
}

TEST_F(Seabed, SoundingsAtTheSouthernEdgeOfANegativeRowStayInsideTheBlock) {
  // y = -512000 is the bottom edge of row -1: its cells are y = 0, never 256.
  const float scale = ComputeSeabedLonScale(-512000, false);
  const chart::GeoPoint edge{static_cast<int32_t>(-3 * 512000 * scale) + 10, -512000};
  ImportSounding(edge, 12.0f);
  ImportSounding(SeabedCellCentre(-1, -3, 100, 100), 12.0f);
  EXPECT_TRUE(SeabedTileHolds(-1, -3));
  EXPECT_EQ(Cell(0, 0).Depth, 120);
}

TEST_F(Seabed, WalkShowsTheUnsavedTileExactlyOnce) {
  Sound(10, 10, 20.0f);
  Sound(11, 10, 20.0f);
  db->LoadSaveSeabedTile(false, true, 0, 0);   // stored: (10, 10)
  Sound(12, 10, 30.0f);                         // in the tile only: (11, 10)
  Sound(13, 10, 30.0f);
  // A second stored block in the same row, not held in memory.
  Sound(7, 7, 40.0f, kRow, kColumn + 1);
  Sound(8, 7, 40.0f, kRow, kColumn + 1);
  ClearSeabedLevelSums();
  db->LoadSaveSeabedTile(true, true, kColumn, kRow);   // back to the first block, (7, 7) saved
  Sound(14, 10, 50.0f);
  Sound(15, 10, 50.0f);                                // (12, 10), (13, 10)... unsaved again
  ASSERT_EQ(SeabedDirty.load(), 1);

  chart::GeoRect both = BlockRect(kRow, kColumn);
  both.xmax = BlockRect(kRow, kColumn + 1).xmax;
  ForEachSeabedCell(nullptr, nullptr, both, kSeabedDepthExport);
  std::vector<ExportedDepth> points = Exported();
  EXPECT_EQ(ExportCount, static_cast<int>(points.size()));
  std::map<std::pair<int32_t, int32_t>, int> seen;
  for (const ExportedDepth& p : points) ++seen[{p.X, p.Y}];
  for (auto& [position, times] : seen) EXPECT_EQ(times, 1);
  const chart::GeoPoint c = SeabedCellCentre(kRow, kColumn, 14, 10);
  EXPECT_EQ(seen.count({c.x, c.y}), 1u) << "the newest sounding is in the export";
  const chart::GeoPoint other = SeabedCellCentre(kRow, kColumn + 1, 7, 7);
  EXPECT_EQ(seen.count({other.x, other.y}), 1u);
  EXPECT_EQ(points.size(), 7u);   // (10..14, 10) and the other block's (7, 7), (8, 7)

  // A rectangle around one cell exports just that cell.
  ForEachSeabedCell(nullptr, nullptr, {c.x - 10, c.y - 10, c.x + 10, c.y + 10}, kSeabedDepthExport);
  ASSERT_EQ(Exported().size(), 1u);
  EXPECT_EQ(Exported()[0].Depth, 500);
}

class EditWindow : public SeabedWalkWindow {
 public:
  chart::Point ToWindow(const chart::GeoPoint& p) const override { return {p.x / 1000, p.y / 1000}; }
  double DisplayScale() const override { return 50000; }
  chart::Point CursorWindowPoint() const override { return cursor; }
  void SoundingPicked() override { ++picked; }
  void RunDepthEditDialog() override {
    shown = EditedDepth;
    EditedDepth = answer;
    // The timer may run inside the dialog's loop and use the seabed record buffer.
    if (timerRuns) std::memset(&SeabedRecordBuffer, 0, sizeof SeabedRecordBuffer);
  }
  chart::Point cursor;
  int picked = 0, shown = -99, answer = 0;
  bool timerRuns = false;
};

TEST_F(Seabed, PickedSoundingIsEditedOrDeletedAndTheChangeIsKept) {
  Sound(40, 40, 12.3f);
  Sound(41, 40, 12.3f);
  Sound(80, 80, 12.3f);
  db->LoadSaveSeabedTile(false, true, 0, 0);
  ASSERT_EQ(SeabedDirty.load(), 0);
  EditWindow w;
  const chart::GeoPoint p = SeabedCellCentre(kRow, kColumn, 40, 40);
  w.cursor = w.ToWindow(p);
  w.answer = 15;
  ForEachSeabedCell(&w, nullptr, BlockRect(kRow, kColumn), kSeabedPickEdit);
  EXPECT_EQ(w.picked, 1);
  EXPECT_EQ(w.shown, 12) << "the dialog gets whole display units";
  EXPECT_EQ(Cell(40, 40).Depth, 150);
  EXPECT_EQ(SeabedDirty.load(), 1) << "an edit of the tile in memory is saved like a sounding";
  EXPECT_EQ(NoModalDialog, 1);

  // A stored block that is not in memory is edited in its record.
  db->LoadSaveSeabedTile(true, true, kColumn + 5, kRow);
  w.answer = -1;
  w.timerRuns = true;
  ForEachSeabedCell(&w, nullptr, BlockRect(kRow, kColumn), kSeabedPickEdit);
  db->LoadSaveSeabedTile(true, false, kColumn, kRow);
  EXPECT_EQ(Cell(40, 40).Depth, 0) << "DEL deletes the sounding";
  EXPECT_EQ(StoredCells(kRow, kColumn), 2) << "the record keeps its key and its other cell";
  EXPECT_EQ(Cell(41, 40).Depth, 123);

  // Unchanged answers leave the sounding alone; far from the cursor nothing is picked.
  w.picked = 0;
  w.cursor = {-100000, -100000};
  ForEachSeabedCell(&w, nullptr, BlockRect(kRow, kColumn), kSeabedPickEdit);
  EXPECT_EQ(w.picked, 0);
}

TEST_F(Seabed, AnEditGoesToItsOwnBlockWhenTheTimerLoadsAnotherDuringTheDialog) {
  Sound(40, 40, 12.3f);
  Sound(41, 40, 12.3f);
  Sound(80, 80, 12.3f);
  struct Case {
    const char* what;
    bool savedFirst;   // the block was stored before the walk, and not dirty
  } cases[] = {{"an unsaved tile", false}, {"a saved tile", true}};
  for (const Case& c : cases) {
    if (!SeabedTileHolds(kRow, kColumn)) db->LoadSaveSeabedTile(true, SeabedDirty.load() != 0, kColumn, kRow);
    if (c.savedFirst) db->LoadSaveSeabedTile(false, true, 0, 0);
    class TimerInDialog : public EditWindow {
     public:
      void RunDepthEditDialog() override {
        EditWindow::RunDepthEditDialog();
        // The sounder moved on: the timer saves this block and loads the next.
        TheDatabase->LoadSaveSeabedTile(true, SeabedDirty.load() != 0, kColumn + 1, kRow);
      }
    } w;
    w.cursor = w.ToWindow(SeabedCellCentre(kRow, kColumn, 40, 40));
    w.answer = c.savedFirst ? 17 : 15;
    ForEachSeabedCell(&w, nullptr, BlockRect(kRow, kColumn), kSeabedPickEdit);
    ASSERT_EQ(w.picked, 1) << c.what;
    EXPECT_TRUE(SeabedTileHolds(kRow, kColumn + 1)) << c.what;
    EXPECT_EQ(FilledCells(), 0) << c.what << ": no phantom sounding in the block now in memory";
    EXPECT_EQ(SeabedDirty.load(), 0) << c.what;
    db->LoadSaveSeabedTile(true, false, kColumn, kRow);
    EXPECT_EQ(Cell(40, 40).Depth, c.savedFirst ? 170 : 150) << c.what << ": the edit is kept";
    EXPECT_EQ(Cell(41, 40).Depth, 123) << c.what;
  }
}

TEST_F(Seabed, AreaDeleteKeepsTheSounderBlockAndItsUnsavedSoundings) {
  Sound(10, 10, 20.0f, kRow, kColumn + 1);
  Sound(11, 10, 20.0f, kRow, kColumn + 1);
  Sound(10, 10, 20.0f);   // loads our block, saving the other
  Sound(11, 10, 20.0f);
  Sound(200, 200, 20.0f);  // (11, 10) written, unsaved
  // Delete only in the other block.
  ForEachSeabedCell(nullptr, nullptr, BlockRect(kRow, kColumn + 1), kSeabedDeleteArea);
  EXPECT_EQ(StoredCells(kRow, kColumn + 1), -1);
  EXPECT_TRUE(SeabedTileHolds(kRow, kColumn)) << "the sounder's block is back in the tile";
  EXPECT_EQ(Cell(10, 10).Depth, 200);
  EXPECT_EQ(Cell(11, 10).Depth, 200);
  EXPECT_EQ(StoredCells(kRow, kColumn), 2) << "its unsaved soundings were saved first";
}

// The sounder's reader thread logs soundings while the GUI thread saves, loads and walks.
TEST_F(Sounder, ReaderAndGuiThreadShareTheTile) {
  SurveyRecording = 1;
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread reader([&] {
    for (int i = 0; i < 4000 && !stop; ++i) {
      const int x = (i / 3) % 256;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      NavDataLock lock(NavDataMutex);
      At(SeabedCellCentre(kRow + (i / 1500), kColumn, x, 40 + (i % 7)));
      if (HandleDepth(20.0f + (i % 5)) == 4) {
        asked = 1;
        SeabedBlockFlag.store(1, std::memory_order_release);
      }
    }
    stop = true;
  });
  int walks = 0;
  while (!stop) {
    if (SeabedBlockFlag.exchange(0, std::memory_order_acquire)) ServiceSeabedBlock();
    SaveDirtySeabedTile();
    if (++walks % 8 == 0) ForEachSeabedCell(nullptr, nullptr, BlockRect(kRow, kColumn), kSeabedDepthExport);
  }
  reader.join();
  if (SeabedBlockFlag.exchange(0)) ServiceSeabedBlock();
  SaveDirtySeabedTile();
  EXPECT_EQ(asked.load(), 1);
  EXPECT_GT(StoredCells(kRow, kColumn), 100);
  for (int i = 0; i < 65536; ++i) {
    const TSeabedCell& c = SeabedTile.Cells[i / 256][i % 256];
    if (c.Depth) {
      EXPECT_EQ(c.X, i / 256);
      EXPECT_EQ(c.Y, i % 256);
    }
  }
}

}  // namespace

namespace {

// The depth transfer: exported soundings imported into an empty grid land in the same cells.
TEST_F(Seabed, ExportedDepthsImportIntoTheSameCells) {
  const int16_t north = static_cast<int16_t>(SeabedBlockRow(chart::deg2nrm(60.3)));   // stretch 2.1
  for (int x : {3, 90, 254}) {
    Sound(x, 7, 12.5f, north, 4);
    Sound(x, 8, 30.0f, north, 4);
  }
  ClearSeabedLevelSums();
  SaveDirtySeabedTile();
  std::vector<TSeabedCell> before;
  for (auto& column : SeabedTile.Cells)
    for (auto& c : column)
      if (c.Depth) before.push_back(c);
  ForEachSeabedCell(nullptr, nullptr, BlockRect(north, 4), kSeabedDepthExport);
  const std::vector<ExportedDepth> points = Exported();
  ASSERT_EQ(points.size(), before.size());
  ASSERT_EQ(DepthExportCount(), static_cast<int>(points.size()));

  ForEachSeabedCell(nullptr, nullptr, BlockRect(north, 4), kSeabedDeleteArea);
  ASSERT_EQ(StoredCells(north, 4), -1);
  InstallSeabedDepthEntry();
  SeabedTransfer.beginImport();
  EXPECT_EQ(ImportRunning.load(), 1);
  for (const ExportedDepth& p : points) ASSERT_TRUE(SeabedTransfer.addSounding(p.X, p.Y, p.Depth * 0.1f));
  SeabedTransfer.endImport();
  EXPECT_EQ(ImportRunning.load(), 0);
  EXPECT_EQ(StoredCells(north, 4), static_cast<int>(before.size())) << "the last imported cell is written too";
  for (const TSeabedCell& c : before) {
    EXPECT_EQ(Cell(c.X, c.Y).Depth, c.Depth) << int(c.X) << "," << int(c.Y);
  }
  View3DAvailable = 0;
  EXPECT_FALSE(SeabedTransfer.addSounding(points[0].X, points[0].Y, 10.0f)) << "no seabed file: refused";
  HandleDepthHook = nullptr;
  SeabedTransfer = {};
}

}  // namespace
