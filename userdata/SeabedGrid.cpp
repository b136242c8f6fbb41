#include "userdata/SeabedGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/chart/Geodesy.h"
#include "platform/isam/Isam.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

std::mutex SeabedMutex;
TSeabedTile SeabedTile;
TSeabedLevel SeabedLevels[5];
float SeabedLonScale = 1.1f;
float DepthHistory[3];
TSoundingCell LastSoundingCell;

std::atomic<float> DepthOffset{0.0f};
std::atomic<uint8_t> NewSeabedBlock{0};
std::atomic<uint8_t> SeabedDirty{0};
std::atomic<uint8_t> SurveyRecording{0};
std::atomic<uint8_t> ImportRunning{0};
int32_t EditedDepth;
int32_t ExportCount;
uint8_t OccupancyGrid[160][120];

TSeabedRecord SeabedRecordBuffer;

namespace {

// False until a block has been loaded into the tile: soundings are only kept in the block
// the tile really holds, so nothing is ever written over a stored block that was not read.
bool tileLoaded = false;

// The level-0 "previous block" starts where no position lies, so that the very first
// sounding asks for its block to be loaded, wherever it is.
constexpr int32_t kNoBlock = INT32_MIN;

struct LevelShape {
  int cellsPerSide;
  int factor, offset;      // tile position of level cell i: factor x i + offset
  int low, high;           // decimetres written on this level
  int thinning;            // positions
};
constexpr LevelShape kLevels[kSeabedLevels] = {
    {256, 1, 0, 0, 999, 2},
    {128, 2, 1, 1000, 1999, 3},
    {64, 4, 2, 2000, 3999, 5},
    {32, 8, 3, 4000, 65535, 10},
};

int32_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int32_t>(q);
}

// A block's longitude width in chart units.
double BlockWidth(float scale) { return static_cast<double>(kSeabedBlockUnits) * scale; }

void ResetLevelsLocked() {
  for (TSeabedLevel& l : SeabedLevels) l = TSeabedLevel{};
  SeabedLevels[0].PrevColumn = kNoBlock;
  SeabedLevels[0].PrevRow = kNoBlock;
}

struct LevelsInit {
  LevelsInit() { ResetLevelsLocked(); }
} levelsInit;

// Writes one mean (decimetres) into tile position (gx, gy) unless thinned out; the tile must
// hold the block (row, column).
void WriteCellLocked(int level, int32_t row, int32_t column, int gx, int gy, int32_t dm) {
  const LevelShape& shape = kLevels[level];
  if (dm < shape.low || dm > shape.high) return;
  if (!tileLoaded || SeabedTile.Row != row || SeabedTile.Column != column) return;
  TSeabedCell& cell = SeabedTile.Cells[gx][gy];
  const int n = cell.Count;
  const bool sailing = SurveySailingMode.load(std::memory_order_relaxed) != 0;
  const bool field = SurveyFieldMode.load(std::memory_order_relaxed) != 0;
  const int distance = sailing ? 2 * shape.thinning : shape.thinning;
  if (n == 0 && (field || sailing) && std::abs(gx - LastSoundingCell.X) <= distance &&
      std::abs(gy - LastSoundingCell.Y) <= distance)
    return;
  cell.X = static_cast<uint8_t>(gx);
  cell.Y = static_cast<uint8_t>(gy);
  cell.Depth = static_cast<uint16_t>((static_cast<int64_t>(cell.Depth) * n + dm) / (n + 1));
  cell.Count = static_cast<uint8_t>(n + 1 > 255 ? 255 : n + 1);
  SeabedDirty.store(1, std::memory_order_release);
  LastSoundingCell = {gx, gy, dm};
}

// The mean of the soundings gathered in a level's accumulation cell goes into that cell: the
// cell the sounder measured them in, not the one it has just entered.
void FlushLevelLocked(int level) {
  TSeabedLevel& s = SeabedLevels[level];
  if (s.Count > 0 && s.AccX >= 0 && s.AccY >= 0) {
    const LevelShape& shape = kLevels[level];
    const int32_t dm = static_cast<int32_t>(s.Sum * 10.0f / static_cast<float>(s.Count));
    WriteCellLocked(level, s.BlockRow, s.BlockColumn, shape.factor * s.AccX + shape.offset,
                    shape.factor * s.AccY + shape.offset, dm);
  }
  s.Sum = 0.0f;
  s.Count = 0;
  s.AccX = s.AccY = -1;
}

void AddSoundingLocked(int32_t level, int32_t cellSize, float metres) {
  if (level < 0 || level >= kSeabedLevels || cellSize <= 0) return;
  const LevelShape& shape = kLevels[level];
  TSeabedLevel& s = SeabedLevels[level];
  const chart::GeoPoint p = TransducerPosition;
  const float scale = SeabedLonScale;
  // Within a hundredth of a degree of a pole a block would be wider than the whole circle:
  // its cells have no longitude a chart can show, so nothing is stored there.
  if (!(scale <= kMaxSeabedLonScale)) return;
  const int32_t row = SeabedBlockRow(p.y);
  const int32_t column = SeabedBlockColumn(p.x, scale);

  if (level == 0 && (row != s.PrevRow || column != s.PrevColumn)) {
    // What was gathered in the old block is written while that block is still in the tile.
    for (int l = 0; l < kSeabedLevels; ++l) FlushLevelLocked(l);
    s.BlockColumn = column;
    s.BlockRow = row;
    s.PrevColumn = column;
    s.PrevRow = row;
    NewSeabedBlock.store(1, std::memory_order_release);
    return;
  }
  if (row != s.BlockRow || column != s.BlockColumn) FlushLevelLocked(level);
  s.BlockColumn = column;
  s.BlockRow = row;

  const double cellWidth = static_cast<double>(cellSize) * scale;
  int cx = static_cast<int>(std::fabs(std::trunc((p.x - column * BlockWidth(scale)) / cellWidth)));
  int cy = std::abs((p.y - row * kSeabedBlockUnits) / cellSize);
  // Rounding at the block's far edge must not reach past the block.
  if (cx >= shape.cellsPerSide) cx = shape.cellsPerSide - 1;
  if (cy >= shape.cellsPerSide) cy = shape.cellsPerSide - 1;
  s.CellX = cx;
  s.CellY = cy;

  if (cx == s.AccX && cy == s.AccY) {
    s.Sum += metres;
    s.Count += 1;
    return;
  }
  FlushLevelLocked(level);
  s.AccX = cx;
  s.AccY = cy;
  s.Sum = metres;
  s.Count = 1;
}

void ClearLevelSumsLocked() {
  for (int l = 0; l < kSeabedLevels; ++l) FlushLevelLocked(l);
  SeabedLevels[4].Sum = 0.0f;
  SeabedLevels[4].Count = 0;
}

}  // namespace

float ComputeSeabedLonScale(int32_t value, bool isRow) {
  // Every latitude of a block row gets the stretch of the row's edge nearer the equator, so
  // that writing (from a latitude) and walking (from a row) agree on both hemispheres.
  const int32_t row = isRow ? value : SeabedBlockRow(value);
  const int64_t edge = static_cast<int64_t>(row >= 0 ? row : row + 1) * kSeabedBlockUnits;
  const double c = std::cos(static_cast<double>(edge) * chart::kDegreesPerUnit * 0.017453292519943295);
  const double ratio = c > 1e-9 ? 10.0 / c : 1e10;
  return static_cast<float>(std::trunc(ratio) * 0.1 + 0.1);
}

int32_t SeabedBlockRow(int32_t y) { return FloorDiv(y, kSeabedBlockUnits); }

int32_t SeabedBlockColumn(int32_t x, float scale) {
  return static_cast<int32_t>(std::floor(static_cast<double>(x) / BlockWidth(scale)));
}

chart::GeoPoint SeabedCellCentre(int32_t row, int32_t column, int x, int y) {
  const float scale = ComputeSeabedLonScale(row, true);
  const double lon = column * BlockWidth(scale) + x * 2000.0 * scale + 1000.0 * scale;
  const double lat = static_cast<double>(row) * kSeabedBlockUnits + y * 2000.0 + 1000.0;
  // A stored block no chart position can name (a damaged record, a row beyond the pole)
  // gives the nearest representable point, which no view contains.
  auto saturate = [](double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0)); };
  return {saturate(lon), saturate(lat)};
}

void AddSounding(int32_t level, int32_t cellSize, float metres) {
  std::lock_guard<std::mutex> lock(SeabedMutex);
  AddSoundingLocked(level, cellSize, metres);
}

int HandleDepth(float metres) {
  const float d = metres - DepthOffset.load(std::memory_order_relaxed);
  if (!(d >= 1.0f)) return 0;
  std::lock_guard<std::mutex> lock(SeabedMutex);
  int result = 0;
  if (d > DepthHistory[0] && d > DepthHistory[1] && d > DepthHistory[2]) {
    NavRecord.depth = d;
    if (ImportRunning.load(std::memory_order_acquire)) return 0;
    if (!SurveyRecording.load(std::memory_order_acquire)) {
      ClearLevelSumsLocked();
    } else if (NavRecord.sog < 1.0f || !(NavRecord.latitude < 80.0)) {
      // Too slow to survey, or no position to log at.
    } else if (NewSeabedBlock.load(std::memory_order_acquire)) {
      result = 4;
    } else {
      // The fix as the chart timer places the own ship, read here under the navigation lock
      // rather than from the timer's copy, which the GUI thread writes.
      const chart::GeoPoint own{chart::deg2nrm(NavRecord.longitude + 0.00001),
                                chart::deg2nrm(NavRecord.latitude + 0.00006)};
      TransducerPosition = chart::DPC(own, SteeringHeading * 0.017453292519943295,
                                      VesselOutline.SounderDistance * 0.0005399568034557236);
      SeabedLonScale = ComputeSeabedLonScale(TransducerPosition.y, false);
      AddSoundingLocked(0, 2000, d);
      if (NewSeabedBlock.load(std::memory_order_relaxed)) {
        result = 4;
      } else {
        AddSoundingLocked(1, 4000, d);
        AddSoundingLocked(2, 8000, d);
        AddSoundingLocked(3, 16000, d);
      }
    }
  }
  DepthHistory[2] = DepthHistory[1];
  DepthHistory[1] = DepthHistory[0];
  DepthHistory[0] = d * 0.5f;
  return result;
}

void InstallSeabedDepthEntry() {
  HandleDepthHook.store(&HandleDepth);
  SeabedTransfer = {&ImportDepthSounding, &BeginDepthImport, &EndDepthImport, &DepthExportCount};
}

void ClearSeabedLevelSums() {
  std::lock_guard<std::mutex> lock(SeabedMutex);
  ClearLevelSumsLocked();
}

void DbaseWin::LoadSaveSeabedTile(bool load, bool save, int16_t column, int16_t row) {
  if (!View3DAvailable) return;
  TSeabedRecord& rec = SeabedRecordBuffer;
  if (save) {
    // The cells are copied under the lock; the database is written without it.
    int n = 0;
    bool haveBlock;
    {
      std::lock_guard<std::mutex> lock(SeabedMutex);
      haveBlock = tileLoaded;
      rec.Reserved = 0;
      rec.Row = SeabedTile.Row;
      rec.Column = SeabedTile.Column;
      for (int x = 0; x < kSeabedCellsPerSide; ++x)
        for (int y = 0; y < kSeabedCellsPerSide; ++y)
          if (SeabedTile.Cells[x][y].Depth != 0) rec.Cells[n++] = SeabedTile.Cells[x][y];
      if (haveBlock) SeabedDirty.store(0, std::memory_order_release);
    }
    if (haveBlock) {
      uint8_t key[4];
      std::memcpy(key, &rec.Row, 2);
      std::memcpy(key + 2, &rec.Column, 2);
      isam::TFRMKEY(kSeabedKey, key);
      uint8_t fixed[kSeabedFixedPart];
      const bool found = isam::EQLKEY(kSeabedKey, key) != 0 && isam::EQLREC(kSeabedKey, key, fixed) == isam::kOk;
      const int length = kSeabedFixedPart + 5 * n;
      if (n == 0) {
        if (found) DbError = static_cast<int16_t>(isam::DELVREC(kSeabedFile));
      } else if (found) {
        DbError = static_cast<int16_t>(isam::RWTVREC(kSeabedFile, &rec, length));
      } else {
        DbError = static_cast<int16_t>(isam::ADDVREC(kSeabedFile, &rec, length));
      }
      // A block that could not be written stays marked, and stays in the tile, so that a
      // later save tries again instead of the load discarding it.
      if (DbError != isam::kOk) {
        SeabedDirty.store(1, std::memory_order_release);
        return;
      }
    }
  }
  if (load) {
    uint8_t key[4];
    std::memcpy(key, &row, 2);
    std::memcpy(key + 2, &column, 2);
    isam::TFRMKEY(kSeabedKey, key);
    uint8_t fixed[kSeabedFixedPart];
    int cells = -1;
    if (isam::EQLKEY(kSeabedKey, key) != 0 && isam::EQLREC(kSeabedKey, key, fixed) == isam::kOk) {
      const int length = isam::REDVREC(kSeabedFile, &rec, sizeof rec) == isam::kOk ? isam::GETVLEN(kSeabedFile) : 0;
      cells = length > kSeabedFixedPart ? (std::min<int>(length, sizeof rec) - kSeabedFixedPart) / 5 : 0;
    }
    std::lock_guard<std::mutex> lock(SeabedMutex);
    std::memset(SeabedTile.Cells, 0, sizeof SeabedTile.Cells);
    for (int i = 0; i < cells; ++i) {
      const TSeabedCell& c = rec.Cells[i];
      SeabedTile.Cells[c.X][c.Y] = c;
    }
    SeabedTile.Reserved = 0;
    SeabedTile.Row = row;
    SeabedTile.Column = column;
    tileLoaded = true;
    SeabedDirty.store(0, std::memory_order_release);
  }
}

// When the old block could not be saved it stays in the tile and the new one is not loaded.
// The sounder must then go on waiting: its soundings would land in the old block's cells.
// Without the stored blocks the tile only ever holds what the sounder writes now.
static bool NewBlockInTile(int16_t row, int16_t column) {
  return !TheDatabase || !View3DAvailable || SeabedTileHolds(row, column);
}

void ServiceSeabedBlock() {
  int16_t column, row;
  bool load;
  {
    std::lock_guard<std::mutex> lock(SeabedMutex);
    column = static_cast<int16_t>(SeabedLevels[0].BlockColumn);
    row = static_cast<int16_t>(SeabedLevels[0].BlockRow);
    load = NewSeabedBlock.load(std::memory_order_acquire) != 0;
  }
  const bool save = SeabedDirty.load(std::memory_order_acquire) != 0;
  if (TheDatabase && (load || save)) TheDatabase->LoadSaveSeabedTile(load, save, column, row);
  // The sounder may go on as soon as its block is in the tile; a save clears the dirty mark
  // itself, at the moment it copies the cells, so soundings that came later stay marked.
  if (load && NewBlockInTile(row, column)) NewSeabedBlock.store(0, std::memory_order_release);
}

void SaveDirtySeabedTile() {
  if (TheDatabase && SeabedDirty.load(std::memory_order_acquire)) TheDatabase->LoadSaveSeabedTile(false, true, 0, 0);
}

bool ImportSounding(chart::GeoPoint position, float metres) {
  {
    std::lock_guard<std::mutex> lock(SeabedMutex);
    DepthHistory[0] = 0.0f;
    TransducerPosition = position;
    SeabedLonScale = ComputeSeabedLonScale(position.y, false);
  }
  // A sounding goes into the tile only while the tile holds its block; a block still waiting
  // (its predecessor could not be saved) is asked for again first.
  for (int pass = 0; pass < 3; ++pass) {
    if (!NewSeabedBlock.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(SeabedMutex);
      AddSoundingLocked(0, 2000, metres);
    }
    if (!NewSeabedBlock.load(std::memory_order_acquire)) break;
    int16_t column, row;
    {
      std::lock_guard<std::mutex> lock(SeabedMutex);
      column = static_cast<int16_t>(SeabedLevels[0].BlockColumn);
      row = static_cast<int16_t>(SeabedLevels[0].BlockRow);
    }
    if (TheDatabase) TheDatabase->LoadSaveSeabedTile(true, SeabedDirty.load() != 0, column, row);
    if (!NewBlockInTile(row, column)) return false;
    NewSeabedBlock.store(0, std::memory_order_release);
  }
  if (NewSeabedBlock.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(SeabedMutex);
  AddSoundingLocked(1, 4000, metres);
  AddSoundingLocked(2, 8000, metres);
  AddSoundingLocked(3, 16000, metres);
  return true;
}

bool ImportDepthSounding(int32_t x, int32_t y, float metres) {
  // Without the seabed file there is nowhere to keep the sounding: refused, not counted.
  if (!TheDatabase || !View3DAvailable) return false;
  return ImportSounding({x, y}, metres);
}

void BeginDepthImport() {
  ImportRunning.store(1, std::memory_order_release);
  ClearSeabedLevelSums();
}

void EndDepthImport() {
  ClearSeabedLevelSums();
  SaveDirtySeabedTile();
  ImportRunning.store(0, std::memory_order_release);
}

int DepthExportCount() { return ExportCount; }

bool SeabedTileBlock(int16_t& row, int16_t& column) {
  std::lock_guard<std::mutex> lock(SeabedMutex);
  row = SeabedTile.Row;
  column = SeabedTile.Column;
  return tileLoaded;
}

bool SeabedTileHolds(int16_t row, int16_t column) {
  std::lock_guard<std::mutex> lock(SeabedMutex);
  return tileLoaded && SeabedTile.Row == row && SeabedTile.Column == column;
}

void ResetSeabedGrid() {
  std::lock_guard<std::mutex> lock(SeabedMutex);
  std::memset(&SeabedTile, 0, sizeof SeabedTile);
  tileLoaded = false;
  ResetLevelsLocked();
  SeabedLonScale = 1.1f;
  DepthHistory[0] = DepthHistory[1] = DepthHistory[2] = 0.0f;
  LastSoundingCell = TSoundingCell{};
  NewSeabedBlock.store(0);
  SeabedDirty.store(0);
}
