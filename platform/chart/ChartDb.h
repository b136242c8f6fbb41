#pragma once
// The chart database: every S-57 cell below the chart root (read through GDAL's S-57 driver
// with its updates applied), ingested once into a compact form in chart units and cached on
// disk; the world coastlines from GSHHG for the world level and the smallest scales.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/chart/GeoTypes.h"

namespace chart {

class TGdbDictionary;
struct CellData;
class TGdbQuery;

// Messages of the chart engine (a cell skipped, the cache unusable); the shell routes them to
// its status line. Without a sink they go to standard error.
using ChartStatusSink = std::function<void(const std::string& message)>;
void SetChartStatusSink(ChartStatusSink sink);
void ChartStatus(const std::string& message);

// Folder of the GSHHG binned coastline files: FEROLUND_GSHHG, else /usr/share/gmt-gshhg.
std::string GshhgFolder();

// Where the ingest cache lives: FEROLUND_CHART_CACHE, else $XDG_CACHE_HOME/ferolund/charts,
// else ~/.cache/ferolund/charts. SetChartCacheFolder overrides all of them (empty: back to
// the default).
void SetChartCacheFolder(const std::string& folder);
std::string ChartCacheFolder();

// One cell as the database knows it without its objects.
struct CellInfo {
  std::string name;       // e.g. "US4MD81M"
  std::string path;       // the base cell (.000)
  int usageBand = 0;      // 1..6 (ENC), 0 world coastlines
  int levels[2] = {-1, -1};
  uint32_t compilationScale = 0;
  int agency = 0;         // S-57 agency code
  GeoRect extent;         // coverage bounds in chart units
  int updates = 0;        // update files applied
  int edition = 0, updateNumber = 0;
};

class TCm93Db {
 public:
  // root: the chart folder, searched at any depth; bufferBytes: memory for ingested cells
  // (least recently used cells are dropped beyond it; those of the latest query stay, so
  // the view being drawn is never read twice);
  // folder: the dictionary folder. Cells that cannot be read are skipped with a status
  // message.
  TCm93Db(TGdbDictionary& dictionary, const char* root, unsigned long bufferBytes, const char* folder);
  TCm93Db(TGdbDictionary* dictionary, const char* root, unsigned long bufferBytes, const char* folder)
      : TCm93Db(*dictionary, root, bufferBytes, folder) {}
  virtual ~TCm93Db();
  TCm93Db(const TCm93Db&) = delete;
  TCm93Db& operator=(const TCm93Db&) = delete;

  TGdbDictionary& dictionary() const { return dict_; }
  const std::vector<CellInfo>& cells() const { return cells_; }
  // Bytes of cell data now in memory, and the names of the cells held ("" for coastlines).
  size_t residentBytes() const;
  std::vector<std::string> residentCells() const;
  // Writes chrlist.bin into folder when it is missing or older than a cell; true when the
  // file is there and current afterwards.
  bool WriteChartCellList(const char* folder) const;

  // Used by queries: the cells of a level meeting a rectangle, loaded (from the cache, or
  // ingested) and marked as recently used.
  std::vector<std::shared_ptr<const CellData>> CellsFor(int level, const GeoRect& rect);

 private:
  struct Slot;
  void AddCell(const std::string& base);
  void AddCoastlines();
  std::shared_ptr<const CellData> Load(Slot& slot);
  void Evict(const std::vector<size_t>& keep);

  TGdbDictionary& dict_;
  std::string root_;
  size_t budget_;
  std::string cacheFolder_;
  std::vector<CellInfo> cells_;                // the readable ENC cells
  std::vector<std::unique_ptr<Slot>> slots_;   // ENC cells, then the coastline sets
  std::vector<size_t> bands_[8];               // slots feeding each level
  mutable std::mutex mutex_;
  uint64_t clock_ = 0;
};

// Producers: the S-57 agency list (short token and long name) from GDAL's tables; filled
// when the first dictionary or database is made. chrlist.bin indexes into it.
struct HosEntry {
  const char* shortName;  // e.g. "US"
  const char* longName;   // e.g. "Office of Coast Survey, United States"
  int code;               // S-57 agency code
};
extern const HosEntry* _HosTable;
extern int _nHosNum;
// Fills the table (once; thread-safe) and returns it.
const HosEntry* LoadHostTable();
// Index in _HosTable of an S-57 agency code, or _nHosNum when it has none.
int HostIndex(int agencyCode);

}  // namespace chart
