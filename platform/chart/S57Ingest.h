#pragma once
// Reading one S-57 cell through GDAL's S-57 driver (updates applied, master/slave links
// kept) into the engine's compact form. Internal to the chart engine.
#include <string>

namespace chart {

struct CellData;
class TGdbDictionary;

enum class IngestResult { kOk, kNotS57, kEncrypted, kUnreadable };

// path: the base cell (.000); its updates (.001 ...) beside it are applied.
IngestResult IngestS57(const std::string& path, const TGdbDictionary& dict, CellData& out, std::string& error);

// Number of update files GDAL will apply to a base cell (.001, .002 ... without a gap).
int CountUpdates(const std::string& basePath);
std::string UpdatePath(const std::string& basePath, int n);

}  // namespace chart
