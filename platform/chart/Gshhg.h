#pragma once
// World coastlines from GSHHG in GMT's binned netCDF form: land as filled polygons (lakes,
// islands in lakes and ponds on top, in that order), closed along the bin edges, and the
// shorelines themselves as lines. Internal to the chart engine.
#include <string>

namespace chart {

struct CellData;
class TGdbDictionary;

bool IngestGshhg(const std::string& path, const TGdbDictionary& dict, CellData& out, std::string& error);

}  // namespace chart
