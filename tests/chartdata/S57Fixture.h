#pragma once
// Writes small S-57 cells with GDAL's S-57 writer for the chart engine tests: points,
// soundings, lines and areas with their primitives, attributes by acronym, and
// master/slave links.
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace charttest {

using Attrs = std::map<std::string, std::string>;
using LonLat = std::pair<double, double>;

class S57Cell {
 public:
  // usageBand: DSID INTU (1..6); scale: compilation scale.
  S57Cell(const std::string& path, int usageBand, int scale, int edition = 1);
  ~S57Cell();
  S57Cell(const S57Cell&) = delete;
  S57Cell& operator=(const S57Cell&) = delete;
  bool ok() const { return ds_ != nullptr && !failed_; }

  // The feature id the next object gets (for master/slave links made before the slave).
  int nextId() const { return nextFeature_; }
  // Returns the feature id. slaves: ids of objects (written before or after) this one is
  // the master of.
  int point(const std::string& cls, LonLat p, const Attrs& attrs = {}, const std::vector<int>& slaves = {});
  int soundings(const std::vector<std::tuple<double, double, double>>& lonLatDepth, const Attrs& attrs = {});
  int line(const std::string& cls, const std::vector<LonLat>& pts, const Attrs& attrs = {});
  // An area of one ring (closed by the writer).
  int area(const std::string& cls, std::vector<LonLat> ring, const Attrs& attrs = {});
  void close();

 private:
  int feature(const std::string& cls, int prim, const std::vector<int>& rcnm, const std::vector<int>& rcid,
              const std::vector<int>& ornt, const std::vector<int>& usag, const Attrs& attrs,
              const std::vector<int>& slaves);
  int node(int rcnm, double lon, double lat);
  void* ds_ = nullptr;
  bool failed_ = false;
  int nextFeature_ = 1;
  int nextIso_ = 1, nextConn_ = 1, nextEdge_ = 1;
};

// A tiny valid cell with one coverage area and one land area, for tests that need many.
void WriteSmallCell(const std::string& path, int usageBand, double lon0, double lat0, double size, int edition = 1);

}  // namespace charttest
