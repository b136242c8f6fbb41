#pragma once
// Small S-57 cells for the drawing tests, written with GDAL's S-57 writer: points, soundings,
// lines and areas (one ring each) with attributes given as S-57 acronyms and texts.
#include <string>
#include <utility>
#include <vector>

namespace fixture {

struct LonLat {
  double lon, lat;
};
using Attrs = std::vector<std::pair<std::string, std::string>>;  // {"DRVAL1", "5"}, {"COLOUR", "3,4"}

class S57Cell {
 public:
  // usageBand: 1 overview .. 6 berthing (the DSID intended usage); scale: compilation scale.
  S57Cell(std::string path, int usageBand = 4, int scale = 50000);
  ~S57Cell();
  S57Cell(const S57Cell&) = delete;
  S57Cell& operator=(const S57Cell&) = delete;

  void Point(const std::string& cls, LonLat p, const Attrs& attrs = {});
  // Depths in metres.
  void Soundings(const std::vector<std::pair<LonLat, double>>& soundings, const Attrs& attrs = {});
  void Line(const std::string& cls, const std::vector<LonLat>& pts, const Attrs& attrs = {});
  // An area of one ring (closed or not; it is closed here).
  void Area(const std::string& cls, std::vector<LonLat> ring, const Attrs& attrs = {});
  // A rectangle area.
  void Box(const std::string& cls, LonLat sw, LonLat ne, const Attrs& attrs = {});
  // Writes the file; true when GDAL wrote it.
  bool Close();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace fixture
