#include "userdata/SeabedWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/os/Paths.h"
#include "platform/ui/DC.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/Export3D.h"
#include "userdata/SeabedGrid.h"

namespace {

struct BlockKey {
  int16_t row, column;
};

void MakeKey(int16_t row, int16_t column, uint8_t (&key)[4]) {
  std::memcpy(key, &row, 2);
  std::memcpy(key + 2, &column, 2);
  isam::TFRMKEY(kSeabedKey, key);
}

// The stored blocks of rows r0..r1, in key order. Collected first, so that what a mode does
// to the file (rewrites, deletes, tile loads) cannot disturb the walk.
std::vector<BlockKey> StoredBlocks(int32_t r0, int32_t r1) {
  std::vector<BlockKey> keys;
  uint8_t key[4];
  MakeKey(static_cast<int16_t>(std::max<int32_t>(r0, INT16_MIN)), INT16_MIN, key);
  uint8_t fixed[kSeabedFixedPart];
  int rc = isam::LTEREC(kSeabedKey, key, fixed);
  if (rc != isam::kOk) rc = isam::GTEREC(kSeabedKey, key, fixed);
  for (; rc == isam::kOk; rc = isam::NXTREC(kSeabedKey, fixed)) {
    BlockKey k;
    std::memcpy(&k.row, fixed + 2, 2);
    std::memcpy(&k.column, fixed + 4, 2);
    if (k.row > r1) break;
    if (k.row >= r0) keys.push_back(k);
  }
  return keys;
}

bool ReadBlock(const BlockKey& k, TSeabedRecord& rec, int& cells) {
  uint8_t key[4];
  MakeKey(k.row, k.column, key);
  uint8_t fixed[kSeabedFixedPart];
  if (isam::EQLREC(kSeabedKey, key, fixed) != isam::kOk) return false;
  if (isam::REDVREC(kSeabedFile, &rec, sizeof rec) != isam::kOk) return false;
  const int length = std::min<int>(isam::GETVLEN(kSeabedFile), sizeof rec);
  cells = length > kSeabedFixedPart ? (length - kSeabedFixedPart) / 5 : 0;
  return true;
}

void MarkOccupancy(const chart::Point& w) {
  const chart::Rect& r = ChartWindowRect;
  int gx = ((r.left + r.right + 1) / 2 + w.x) / 10;
  int gy = ((r.top + r.bottom + 1) / 2 - w.y) / 10;
  gx = std::clamp(gx, 0, 158);
  gy = std::clamp(gy, 0, 118);
  OccupancyGrid[gx][gy] = 2;
  OccupancyGrid[gx + 1][gy] = 1;
  OccupancyGrid[gx][gy + 1] = 1;
  OccupancyGrid[gx + 1][gy + 1] = 1;
  if (gx > 0) {
    OccupancyGrid[gx - 1][gy] = 1;
    OccupancyGrid[gx - 1][gy + 1] = 1;
  }
  if (gy > 0) {
    OccupancyGrid[gx][gy - 1] = 1;
    OccupancyGrid[gx + 1][gy - 1] = 1;
  }
}

// The depth the edit dialog gave back, in decimetres (0 deletes).
uint16_t EditedDecimetres() {
  if (EditedDepth < 1) return 0;
  double dm = DepthNotMetric ? std::trunc(EditedDepth / DepthFactor + 1.0) : EditedDepth * 10.0;
  return static_cast<uint16_t>(std::clamp(dm, 0.0, 65535.0));
}

// The edit goes to the block the sounding belongs to, wherever that block is now: the timer
// may have loaded another block into the tile while the dialog was open (saving this one),
// or loaded this one from its record.
void ApplySoundingEdit(int16_t row, int16_t column, uint8_t x, uint8_t y, uint16_t dm) {
  if (SeabedTileHolds(row, column)) {
    std::lock_guard<std::mutex> lock(SeabedMutex);
    TSeabedCell& t = SeabedTile.Cells[x][y];
    t.X = x;
    t.Y = y;
    t.Depth = dm;
    if (dm == 0) t.Count = 0;
    // The edit must survive the next block change like a sounding does.
    SeabedDirty.store(1, std::memory_order_release);
    return;
  }
  // The dialog's message loop may have let the timer use the file and the buffer: the block
  // is read again before its cell is changed.
  int cells = 0;
  if (!ReadBlock({row, column}, SeabedRecordBuffer, cells)) return;
  for (int k = 0; k < cells; ++k) {
    TSeabedCell& r = SeabedRecordBuffer.Cells[k];
    if (r.X != x || r.Y != y) continue;
    r.Depth = dm;
    if (dm == 0) r.Count = 0;
    DbError = static_cast<int16_t>(isam::RWTVREC(kSeabedFile, &SeabedRecordBuffer, kSeabedFixedPart + 5 * cells));
    return;
  }
}

class Walk {
 public:
  Walk(SeabedWalkWindow* window, ui::DC* dc, const chart::GeoRect& rect, int mode)
      : window_(window), dc_(dc), rect_(rect), mode_(mode) {}

  void Run();

 private:
  // Visits one block's cells; false ends the walk.
  bool Visit(int16_t row, int16_t column, const TSeabedCell* cells, int count);
  bool ColumnInRange(int16_t row, int16_t column) const;
  void DeleteInBlock(int16_t row, int16_t column);

  SeabedWalkWindow* window_;
  ui::DC* dc_;
  chart::GeoRect rect_;
  int mode_;
  std::FILE* exportFile_ = nullptr;
};

bool Walk::ColumnInRange(int16_t row, int16_t column) const {
  if (rect_.xmin > rect_.xmax) return true;   // across 180 degrees: every column may hold cells
  const float scale = ComputeSeabedLonScale(row, true);
  return column >= SeabedBlockColumn(rect_.xmin, scale) && column <= SeabedBlockColumn(rect_.xmax, scale);
}

bool Walk::Visit(int16_t row, int16_t column, const TSeabedCell* cells, int count) {
  for (int i = 0; i < count; ++i) {
    const TSeabedCell& c = cells[i];
    if (c.Depth == 0) continue;
    const chart::GeoPoint p = SeabedCellCentre(row, column, c.X, c.Y);
    if (!chart::Contains(rect_, p)) continue;
    const double value = c.Depth * DepthFactor;
    chart::Point w{};
    if (window_ && mode_ != kSeabedDepthExport) w = window_->ToWindow(p);
    switch (mode_) {
      case kSeabedVtkPoints:
        if (value > 0.0 && WriteVtkPoint(p, -value)) MarkOccupancy(w);
        break;
      case kSeabedDraw: {
        if (!dc_) break;
        const ui::COLORREF colour =
            ui::PALETTEINDEX(chart::_anSp57ColorsMap[View3DReady ? chart::kCmYellow : chart::kCmBlue]);
        dc_->SetPixel(w.x, w.y, colour);
        if (window_ && window_->DisplayScale() < 100000) {
          dc_->SetPixel(w.x - 1, w.y, colour);
          dc_->SetPixel(w.x, w.y - 1, colour);
          dc_->SetPixel(w.x - 1, w.y - 1, colour);
        }
        break;
      }
      case kSeabedPickEdit: {
        if (!window_) return false;
        const chart::Point cursor = window_->CursorWindowPoint();
        if (std::abs(w.x - cursor.x) >= 4 || std::abs(w.y - cursor.y) >= 4) break;
        window_->SoundingPicked();
        const TSeabedCell edited = c;   // the dialog's loop may reuse the buffer c lies in
        const int32_t shown = static_cast<int32_t>(std::trunc(value));
        EditedDepth = shown;
        NoModalDialog = 0;
        window_->RunDepthEditDialog();
        if (EditedDepth != shown) ApplySoundingEdit(row, column, edited.X, edited.Y, EditedDecimetres());
        NoModalDialog = 1;
        return false;
      }
      case kSeabedDepthExport: {
        TDepthPoint d{p.x, p.y, c.Depth};
        if (exportFile_ && std::fwrite(&d, sizeof d, 1, exportFile_) == 1) ++ExportCount;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// The area delete works block by block in the tile, so that the sounder's newest soundings
// and the stored ones are cleared alike. A cleared cell marks the tile dirty, so the block
// handled before is saved when the next one is loaded.
void Walk::DeleteInBlock(int16_t row, int16_t column) {
  if (!SeabedTileHolds(row, column))
    TheDatabase->LoadSaveSeabedTile(true, SeabedDirty.load(std::memory_order_acquire) != 0, column, row);
  std::lock_guard<std::mutex> lock(SeabedMutex);
  if (SeabedTile.Row != row || SeabedTile.Column != column) return;   // the block could not be loaded
  bool cleared = false;
  for (int x = 0; x < kSeabedCellsPerSide; ++x)
    for (int y = 0; y < kSeabedCellsPerSide; ++y) {
      TSeabedCell& c = SeabedTile.Cells[x][y];
      if (c.Depth == 0 || !chart::Contains(rect_, SeabedCellCentre(row, column, x, y))) continue;
      c.Depth = 0;
      c.Count = 0;
      cleared = true;
    }
  if (cleared) SeabedDirty.store(1, std::memory_order_release);
}

void Walk::Run() {
  if (mode_ == kSeabedVtkPoints) std::memset(OccupancyGrid, 0, sizeof OccupancyGrid);
  if (mode_ == kSeabedDepthExport) {
    const std::string path = os::MapPath(std::string(DictionaryFolder) + "ferolv.dat");
    std::remove(path.c_str());
    exportFile_ = std::fopen(path.c_str(), "wb");
    if (!exportFile_) return;
    ExportCount = 0;
  }
  const int32_t r0 = SeabedBlockRow(rect_.ymin) - 1;
  const int32_t r1 = SeabedBlockRow(rect_.ymax);

  // The tile as it stands now; its stored copy is older and is passed over.
  struct TileHead {
    int16_t row = 0, column = 0;
    bool held = false;
  } tile;
  tile.held = SeabedTileBlock(tile.row, tile.column);
  const bool haveDatabase = TheDatabase && View3DAvailable;
  std::vector<BlockKey> blocks = haveDatabase ? StoredBlocks(r0, r1) : std::vector<BlockKey>{};
  bool tileStored = false;
  for (const BlockKey& k : blocks) tileStored |= (k.row == tile.row && k.column == tile.column);
  if (tile.held && !tileStored && tile.row >= r0 && tile.row <= r1) blocks.push_back({tile.row, tile.column});

  static TSeabedTile snapshot;   // GUI thread only
  for (const BlockKey& k : blocks) {
    if (!ColumnInRange(k.row, k.column)) continue;
    const bool isTile = tile.held && k.row == tile.row && k.column == tile.column;
    if (mode_ == kSeabedDeleteArea) {
      if (haveDatabase) DeleteInBlock(k.row, k.column);
      continue;
    }
    bool go;
    if (isTile) {
      {
        std::lock_guard<std::mutex> lock(SeabedMutex);
        if (SeabedTile.Row != k.row || SeabedTile.Column != k.column) continue;
        std::memcpy(&snapshot, &SeabedTile, sizeof snapshot);
      }
      go = Visit(k.row, k.column, &snapshot.Cells[0][0], kSeabedCellsPerSide * kSeabedCellsPerSide);
    } else {
      int count = 0;
      if (!ReadBlock(k, SeabedRecordBuffer, count)) continue;
      go = Visit(k.row, k.column, SeabedRecordBuffer.Cells, count);
    }
    if (!go) break;
  }

  if (mode_ == kSeabedDeleteArea && haveDatabase) {
    if (SeabedDirty.load(std::memory_order_acquire)) TheDatabase->LoadSaveSeabedTile(false, true, 0, 0);
    // The block the sounder works in goes back into the tile.
    if (tile.held && !SeabedTileHolds(tile.row, tile.column))
      TheDatabase->LoadSaveSeabedTile(true, false, tile.column, tile.row);
  }
  if (exportFile_) std::fclose(exportFile_);
}

}  // namespace

void ForEachSeabedCell(SeabedWalkWindow* window, ui::DC* dc, const chart::GeoRect& rect, int mode) {
  Walk(window, dc, rect, mode).Run();
}
