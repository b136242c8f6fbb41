#pragma once
// The on-disk ingest cache: one file per cell, keyed by the size and modification time of
// the cell and each of its updates, so that a changed or added update is ingested anew.
// Internal to the chart engine.
#include <cstdint>
#include <string>
#include <vector>

namespace chart {

struct CellData;
struct CellInfo;

struct SourceFile {
  std::string path;
  uint64_t size = 0;
  int64_t mtime = 0;  // nanoseconds
  friend bool operator==(const SourceFile&, const SourceFile&) = default;
};
using SourceKey = std::vector<SourceFile>;

// The base file and the given update files with their sizes and times; empty when the base
// cannot be read.
SourceKey MakeSourceKey(const std::string& base, const std::vector<std::string>& others);

std::string CacheFileFor(const std::string& folder, const std::string& sourcePath);
bool SaveCell(const std::string& file, const SourceKey& key, const CellData& cell);
// Loads a cell whose key matches; with infoOnly only the cell's description. False for a
// missing, stale, foreign or damaged file.
bool LoadCell(const std::string& file, const SourceKey& key, CellData& cell, bool infoOnly);

}  // namespace chart
