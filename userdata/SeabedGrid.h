#pragma once
// The seabed depth grid: echo-sounder depths logged as running means in cells of four sizes,
// cut into blocks of 512000 chart units of latitude. One block at a time is held in memory as
// SeabedTile; each block is stored as one variable-length record of the SEABED file.
//
// Threads: the sounder's reader thread writes the tile and the level states (HandleDepth,
// under NavDataMutex); the GUI thread loads, saves, walks and edits the same tile. Both go
// through SeabedMutex, which is only ever held for copies and cell updates, never across a
// database call, and never while the holder waits for NavDataMutex (the reader takes it
// inside NavDataMutex; the GUI thread never takes NavDataMutex while holding it).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/chart/GeoTypes.h"

constexpr int32_t kSeabedBlockUnits = 512000;   // latitude span of a block
// The largest longitude stretch of a block row that keeps a block within the whole circle
// (2^32 chart units).
constexpr float kMaxSeabedLonScale = 4294967296.0f / kSeabedBlockUnits;
constexpr int kSeabedCellsPerSide = 256;
constexpr int kSeabedLevels = 4;
constexpr int kSeabedRecordMax = 6 + 5 * kSeabedCellsPerSide * kSeabedCellsPerSide;   // 327686

#pragma pack(push, 1)
struct TSeabedCell {
  uint8_t X;        // position in the longitude direction
  uint8_t Y;        // position in the latitude direction
  uint16_t Depth;   // decimetres; 0 = empty
  uint8_t Count;    // soundings averaged into the cell, at most 255
};

// The stored form of a block: the library's two bytes, row, column, then one cell for every
// non-empty cell in the order of cell x, then cell y.
struct TSeabedRecord {
  uint16_t Reserved;
  int16_t Row;
  int16_t Column;
  TSeabedCell Cells[kSeabedCellsPerSide * kSeabedCellsPerSide];
};

// The block in memory: the same head, then every cell indexed [x][y].
struct TSeabedTile {
  uint16_t Reserved;
  int16_t Row;
  int16_t Column;
  TSeabedCell Cells[kSeabedCellsPerSide][kSeabedCellsPerSide];
};
#pragma pack(pop)

static_assert(sizeof(TSeabedCell) == 5);
static_assert(offsetof(TSeabedRecord, Row) == 2 && offsetof(TSeabedRecord, Column) == 4 &&
              offsetof(TSeabedRecord, Cells) == 6);
static_assert(sizeof(TSeabedRecord) == kSeabedRecordMax);
static_assert(sizeof(TSeabedTile) == kSeabedRecordMax && offsetof(TSeabedTile, Cells) == 6);

// One level's state (index 4 is kept but unused, as five states exist).
struct TSeabedLevel {
  int32_t BlockColumn = 0, BlockRow = 0;       // of the last sounding
  int32_t PrevColumn = 0, PrevRow = 0;         // level 0: the block the tile was asked for
  int32_t CellX = 0, CellY = 0;                // of the last sounding
  int32_t AccX = -1, AccY = -1;                // the cell being accumulated
  float Sum = 0.0f;                            // metres
  int32_t Count = 0;
};

struct TSoundingCell {
  int32_t X = -1000, Y = -1000;   // tile position of the last cell written
  int32_t Value = 0;              // decimetres
};

// ---- State (guarded by SeabedMutex unless atomic) ----
extern std::mutex SeabedMutex;
extern TSeabedTile SeabedTile;
extern TSeabedLevel SeabedLevels[5];
extern float SeabedLonScale;
extern float DepthHistory[3];
extern TSoundingCell LastSoundingCell;
// TransducerPosition (shell globals) is written under SeabedMutex as well.

extern std::atomic<float> DepthOffset;            // metres, set by the chart timer
extern std::atomic<uint8_t> NewSeabedBlock;       // the tile must be loaded before soundings count
extern std::atomic<uint8_t> SeabedDirty;          // the tile holds soundings not yet saved
extern std::atomic<uint8_t> SurveyRecording;
extern std::atomic<uint8_t> ImportRunning;
extern int32_t EditedDepth;                       // to and from the sounding edit dialog
extern int32_t ExportCount;                       // depth points of the last depth export
extern uint8_t OccupancyGrid[160][120];           // 10-pixel cells that hold a VTK point

// The record buffer of every seabed database operation (GUI thread).
extern TSeabedRecord SeabedRecordBuffer;

// ---- Geometry ----
// Longitude stretch of a block row: value is a row when isRow, else a latitude in chart units.
float ComputeSeabedLonScale(int32_t value, bool isRow);
// Block row and column of a position (floor division, also below zero), with a row's stretch.
int32_t SeabedBlockRow(int32_t y);
int32_t SeabedBlockColumn(int32_t x, float scale);

// ---- The sounder (reader thread) ----
// The parser's depth entry: 4 when a new block must be loaded, else 0. Expects NavDataMutex
// to be held by the caller (it reads and writes NavRecord).
int HandleDepth(float metres);
// One sounding at TransducerPosition on one level (takes SeabedMutex).
void AddSounding(int32_t level, int32_t cellSize, float metres);
// Points the parser's depth hook at HandleDepth and the depth transfer at the entries below.
void InstallSeabedDepthEntry();

// ---- The GUI thread ----
// The chart timer's seabed step: when the sounder asked for it, saves the tile if dirty and
// loads the sounder's block if it entered another one; clears both flags.
void ServiceSeabedBlock();
// Saves the tile when it holds unsaved soundings (chart window destruction, shut-down).
void SaveDirtySeabedTile();

// For the depth import: the level sums and counts cleared (what the sounder has gathered
// but not written is written first, where its block is loaded).
void ClearSeabedLevelSums();
// For the depth import: one sounding at a position on all four levels, loading the block it
// lies in when needed (saving the previous one when dirty). The caller checks the range.
// False when its block could not be loaded because the previous one could not be saved.
bool ImportSounding(chart::GeoPoint position, float metres);

// The block the tile holds (false while none was loaded), and whether it is (row, column).
bool SeabedTileBlock(int16_t& row, int16_t& column);
bool SeabedTileHolds(int16_t row, int16_t column);

// The depth transfer's entries: a depth import keeps the live sounder out and starts from
// clear sums; at its end what it gathered is written and the block saved. A sounding is
// refused while no seabed file is open (no database, or no 3D link).
bool ImportDepthSounding(int32_t x, int32_t y, float metres);
void BeginDepthImport();
void EndDepthImport();
int DepthExportCount();   // soundings the last depth export (walk mode 5) wrote

// Cell centre in chart units of tile position (x, y) of block (row, column).
chart::GeoPoint SeabedCellCentre(int32_t row, int32_t column, int x, int y);

// Test seam: forget the tile and every level state (start of a run).
void ResetSeabedGrid();
