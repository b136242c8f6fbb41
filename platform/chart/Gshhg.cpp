/*
 * Turns a binned GSHHG shoreline file in netCDF form into one chart cell of land and lake areas,
 * shore lines and a coverage object. The header counts and arrays are read first, and the output
 * cell is reset only when all of them have loaded. Each bin's segments are then decoded, kept as
 * shore lines and closed into polygons along the bin's edge. Builder gathers the results by level
 * over all bins, and only afterwards are they appended to the cell: areas, shore lines, coverage,
 * and last the index.
 */
#include "platform/chart/Gshhg.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/chart/CellData.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Objects.h"

namespace chart {

namespace {

// 78 and 35 are the codes of cls::LNDARE and cls::COALNE; 70 and 71 have no constant there.
constexpr int kLand = 78, kLake = 70, kCoast = 35, kLakeShore = 71;

// Owns the open netCDF handle and closes it on every return path; an id of -1 means there is
// nothing to close.
struct NcFile {
  int id = -1;
  ~NcFile() {
    if (id >= 0) nc_close(id);
  }
  bool scalar(const char* name, int* v) const {
    int var;
    return nc_inq_varid(id, name, &var) == NC_NOERR && nc_get_var_int(id, var, v) == NC_NOERR;
  }
  template <typename T>
  bool array(const char* name, size_t n, std::vector<T>& out) const {
    int var;
    if (nc_inq_varid(id, name, &var) != NC_NOERR) return false;
    int nd = 0;
    if (nc_inq_varndims(id, var, &nd) != NC_NOERR || nd != 1) return false;
    int dim;
    size_t len = 0;
    if (nc_inq_vardimid(id, var, &dim) != NC_NOERR || nc_inq_dimlen(id, dim, &len) != NC_NOERR || len < n) return false;
    out.resize(n);
    // A file with no segments or points is accepted: its arrays stay empty and no read is made.
    if (n == 0) return true;
    if constexpr (sizeof(T) == 2) {
      // The comma expression empties the vector and yields false, so a failed read leaves no
      // half-filled array behind.
      return nc_get_var_short(id, var, reinterpret_cast<short*>(out.data())) == NC_NOERR || (out.clear(), false);
    } else {
      return nc_get_var_int(id, var, reinterpret_cast<int*>(out.data())) == NC_NOERR || (out.clear(), false);
    }
  }
};

struct Seg {
  int level, entry, exit;
  uint32_t first, n;
};

// Holds the finished rings and lines until all bins are done, since Emit must be called level by
// level and not bin by bin. Index 0 of both arrays stays unused.
struct Builder {
  CellData& cell;
  const TGdbDictionary& dict;
  std::vector<std::vector<GeoPoint>> rings[5];  // by level 1..4
  std::vector<std::vector<GeoPoint>> shores[5];

  void Emit(int cls, uint8_t geom, const std::vector<GeoPoint>& pts) {
    if (pts.size() < 2) return;
    ObjRec r;
    r.cls = static_cast<uint16_t>(cls);
    r.geom = geom;
    // A polygon's outline runs along bin edges where it is cut: the shore is drawn from the
    // shore lines alone.
    if (geom == MapObject::kArea) r.flags = ObjRec::kFillOnly;
    // The offsets are the current array sizes, so they must be taken before this object's own
    // points and part are appended.
    r.coordOff = static_cast<uint32_t>(cell.coords.size());
    r.coordCount = static_cast<uint32_t>(pts.size());
    r.partOff = static_cast<uint32_t>(cell.parts.size());
    r.partCount = 1;
    r.attrOff = static_cast<uint32_t>(cell.attrs.size());
    cell.parts.push_back(0);
    GeoRect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const GeoPoint& p : pts) {
      b.xmin = std::min(b.xmin, p.x);
      b.ymin = std::min(b.ymin, p.y);
      b.xmax = std::max(b.xmax, p.x);
      b.ymax = std::max(b.ymax, p.y);
    }
    r.bbox = b;
    cell.coords.insert(cell.coords.end(), pts.begin(), pts.end());
    cell.objs.push_back(r);
  }
};

}  // namespace

bool IngestGshhg(const std::string& path, const TGdbDictionary& dict, CellData& out, std::string& error) {
  NcFile nc;
  if (nc_open(path.c_str(), NC_NOWRITE, &nc.id) != NC_NOERR) {
    // The handle is not valid after a failed open, so the destructor must not close it.
    nc.id = -1;
    error = "kan ikke åpne " + path;
    return false;
  }
  int binMinutes = 0, nx = 0, ny = 0, nBins = 0, nSegs = 0, nPts = 0;
  // The bin count must equal columns times rows, because a bin's position is worked out from its
  // number alone. Zero segments or points are allowed.
  if (!nc.scalar("Bin_size_in_minutes", &binMinutes) || !nc.scalar("N_bins_in_360_longitude_range", &nx) ||
      !nc.scalar("N_bins_in_180_degree_latitude_range", &ny) || !nc.scalar("N_bins_in_file", &nBins) ||
      !nc.scalar("N_segments_in_file", &nSegs) || !nc.scalar("N_points_in_file", &nPts) || binMinutes <= 0 ||
      nx <= 0 || ny <= 0 || nBins != nx * ny || nSegs < 0 || nPts < 0) {
    error = "ikke en GSHHG-fil: " + path;
    return false;
  }
  std::vector<int32_t> firstSeg, segInfo, firstPt;
  std::vector<int16_t> nodeLevels, segCount, dx, dy;
  if (!nc.array("Id_of_first_segment_in_a_bin", nBins, firstSeg) ||
      !nc.array("Embedded_node_levels_in_a_bin", nBins, nodeLevels) ||
      !nc.array("N_segments_in_a_bin", nBins, segCount) ||
      !nc.array("Embedded_npts_levels_exit_entry_for_a_segment", nSegs, segInfo) ||
      !nc.array("Id_of_first_point_in_a_segment", nSegs, firstPt) ||
      !nc.array("Relative_longitude_from_SW_corner_of_bin", nPts, dx) ||
      !nc.array("Relative_latitude_from_SW_corner_of_bin", nPts, dy)) {
    error = "ufullstendig GSHHG-fil: " + path;
    return false;
  }

  // Up to here a failure leaves the caller's cell untouched. The cell keeps a pointer to the
  // dictionary, which must therefore outlive it.
  out = CellData{};
  out.dict = &dict;
  Builder b{out, dict, {}, {}};
  const double size = binMinutes / 60.0;  // degrees per bin side
  // Perimeter of a bin in degrees, walked counter-clockwise from the south-west corner:
  // south side eastwards, east side northwards, north side westwards, west side southwards.
  const double W = size, H = size, P = 2 * W + 2 * H;
  // Maps a point on a side to its distance along the perimeter. With a 10 degree bin, a point on
  // the north side at x = 3 gives 10 + 10 + 7 = 27.
  auto perim = [&](int side, double x, double y) {
    switch (side) {
      case 0: return x;
      case 1: return W + y;
      case 2: return W + H + (W - x);
      default: return 2 * W + H + (H - y);
    }
  };
  const double cornerT[4] = {0, W, W + H, 2 * W + H};
  const double cornerX[4] = {0, W, W, 0}, cornerY[4] = {0, 0, H, H};

  for (int bin = 0; bin < nBins; ++bin) {
    // Bins run eastwards from Greenwich in rows from the north pole down. With 10 degree bins and
    // 36 columns, bin 40 is column 4 of row 1, so its south-west corner is at 40E 70N.
    const double lonSW = (bin % nx) * size;
    const double latSW = 90.0 - (bin / nx + 1) * size;
    auto toGeo = [&](double x, double y) {
      // Bins east of 180 are given from 180 to 360: their points, west edge included, lie
      // in the western hemisphere, so that no polygon spans the 180 degree meridian.
      double lon = lonSW + x;
      if (lonSW >= 180.0) lon -= 360.0;
      return GeoPoint{deg2nrm(lon), deg2nrm(latSW + y)};
    };
    // Level at the south-west corner; it decides below whether a bin that no segment of a level
    // crosses is filled.
    const int corner0 = (nodeLevels[bin] >> 9) & 7;
    std::vector<Seg> segs;
    const int first = firstSeg[bin], count = segCount[bin];
    // A bin whose segment range does not fit the file is left out whole, its fill included.
    if (first < 0 || count < 0 || first + count > nSegs) continue;
    for (int s = first; s < first + count; ++s) {
      const int32_t info = segInfo[s];
      // One integer packs four values: 2643 is 5 points (2643 >> 9), level 1, entry side 2 and
      // exit side 3.
      Seg g{(info >> 6) & 7, (info >> 3) & 7, info & 7, static_cast<uint32_t>(firstPt[s]),
            static_cast<uint32_t>(info >> 9)};
      if (g.level < 1 || g.level > 4) continue;  // the alternative Antarctic outlines
      // The sum is made in 64 bits so that it cannot wrap, and a negative offset has become a huge
      // unsigned one that fails here. Empty segments must go because the code below uses a
      // segment's first and last point.
      if (g.first + static_cast<uint64_t>(g.n) > static_cast<uint64_t>(nPts) || g.n == 0) continue;
      segs.push_back(g);
    }
    // The offsets are stored as signed shorts but span 0 to 65535: a stored -1 reads as 65535, the
    // far side of the bin.
    auto px = [&](uint32_t i) { return static_cast<uint16_t>(dx[i]) / 65535.0 * size; };
    auto py = [&](uint32_t i) { return static_cast<uint16_t>(dy[i]) / 65535.0 * size; };

    for (const Seg& g : segs) {
      std::vector<GeoPoint> line;
      for (uint32_t i = 0; i < g.n; ++i) line.push_back(toGeo(px(g.first + i), py(g.first + i)));
      b.shores[g.level].push_back(std::move(line));
    }

    for (int level = 1; level <= 4; ++level) {
      std::vector<const Seg*> crossing;
      for (const Seg& g : segs) {
        if (g.level != level) continue;
        // Sides are numbered 0 to 3, so a larger value marks a segment that crosses no side: a
        // closed ring within the bin.
        if (g.entry > 3 || g.exit > 3) {
          std::vector<GeoPoint> ring;
          for (uint32_t i = 0; i < g.n; ++i) ring.push_back(toGeo(px(g.first + i), py(g.first + i)));
          if (ring.front() != ring.back()) ring.push_back(ring.front());
          b.rings[level].push_back(std::move(ring));
        } else {
          crossing.push_back(&g);
        }
      }
      if (crossing.empty()) {
        // With no crossing at this level the whole bin edge lies on one side of it. A corner level
        // of 2 gives a full square of land at level 1 and one of lake at level 2, but nothing at
        // level 3.
        if (corner0 >= level) {
          std::vector<GeoPoint> ring;
          for (int c = 0; c < 4; ++c) ring.push_back(toGeo(cornerX[c], cornerY[c]));
          ring.push_back(ring.front());
          b.rings[level].push_back(std::move(ring));
        }
        continue;
      }
      // Pieces that leave the bin are joined along its edge: from a piece's exit the edge is
      // followed to the next piece's entry, taking in the corners passed on the way. Land
      // (odd levels) runs counter-clockwise, lakes and ponds (even levels) clockwise, so the
      // walk goes the way that keeps the polygon's inside on the edge.
      const bool ccw = level % 2 == 1;
      // Distance along the edge in the walking direction, brought into one turn. With P = 40,
      // going from 35 to 5 is 10 counter-clockwise and 30 clockwise.
      auto along = [&](double from, double to) {
        double d = std::fmod(ccw ? to - from : from - to, P);
        if (d < 0) d += P;
        return d;
      };
      std::vector<double> entryT(crossing.size());
      for (size_t k = 0; k < crossing.size(); ++k) {
        const Seg& g = *crossing[k];
        entryT[k] = perim(g.entry, px(g.first), py(g.first));
      }
      std::vector<bool> used(crossing.size(), false);
      for (size_t start = 0; start < crossing.size(); ++start) {
        if (used[start]) continue;
        std::vector<GeoPoint> ring;
        size_t cur = start;
        // Each pass uses up another piece, so a ring never needs more passes than there are
        // pieces.
        for (size_t guard = 0; guard <= crossing.size(); ++guard) {
          used[cur] = true;
          const Seg& g = *crossing[cur];
          for (uint32_t i = 0; i < g.n; ++i) ring.push_back(toGeo(px(g.first + i), py(g.first + i)));
          const uint32_t last = g.first + g.n - 1;
          const double te = perim(g.exit, px(last), py(last));
          size_t next = crossing.size();
          double best = P + 1;
          for (size_t k = 0; k < crossing.size(); ++k) {
            const double d = along(te, entryT[k]);
            // The starting piece stays a candidate although it is used, so that the ring can
            // close; a lone piece joins its own entry.
            if (d < best && (!used[k] || k == start)) {
              best = d;
              next = k;
            }
          }
          if (next == crossing.size()) break;
          // Corners strictly between the exit and the next entry, in walking order.
          std::vector<std::pair<double, int>> corners;
          for (int c = 0; c < 4; ++c) {
            const double d = along(te, cornerT[c]);
            // Corners that coincide with the exit or the entry are left out, as the segments
            // already supply those points. From 35 to 5 counter-clockwise only the south-west
            // corner, at distance 5, is added.
            if (d > 0 && d < best) corners.push_back({d, c});
          }
          std::sort(corners.begin(), corners.end());
          for (const auto& [d, c] : corners) ring.push_back(toGeo(cornerX[c], cornerY[c]));
          // The test comes after the corners are added, since the closing stretch back to the
          // start may pass some too.
          if (next == start) break;
          cur = next;
        }
        if (ring.size() >= 3) {
          ring.push_back(ring.front());
          b.rings[level].push_back(std::move(ring));
        }
      }
    }
  }

  // Land first, then lakes on it, islands in the lakes and ponds on those. A ring with fewer
  // than three distinct points (a piece that touches a bin edge and turns straight back)
  // encloses nothing.
  auto enclosesSomething = [](const std::vector<GeoPoint>& ring) {
    int distinct = 0;
    for (size_t i = 0; i < ring.size() && distinct < 3; ++i) {
      // Counts a point only at its first occurrence and stops at three, so long rings are settled
      // early; A, B, A counts two and is dropped.
      if (std::find(ring.begin(), ring.begin() + i, ring[i]) == ring.begin() + i) ++distinct;
    }
    return distinct >= 3;
  };
  for (int level = 1; level <= 4; ++level) {
    for (const auto& ring : b.rings[level]) {
      if (enclosesSomething(ring)) b.Emit(level % 2 ? kLand : kLake, MapObject::kArea, ring);
    }
  }
  for (int level = 1; level <= 4; ++level) {
    // Odd levels bound land against water and become coast, even ones become lake shore; closed
    // and cut segments alike are emitted as they were read.
    for (const auto& line : b.shores[level]) b.Emit(level % 2 ? kCoast : kLakeShore, MapObject::kLine, line);
  }
  // The world is covered: one coverage object (CATCOV 1) over all of it.
  ObjRec cov;
  // This object is filled in by hand because it carries an attribute and must not get the
  // fill-only flag that Emit gives to areas.
  cov.cls = cls::M_COVR;
  cov.geom = MapObject::kArea;
  cov.coordOff = static_cast<uint32_t>(out.coords.size());
  const GeoPoint world[5] = {{kWorldRect.xmin, kWorldRect.ymin}, {kWorldRect.xmax, kWorldRect.ymin},
                             {kWorldRect.xmax, kWorldRect.ymax}, {kWorldRect.xmin, kWorldRect.ymax},
                             {kWorldRect.xmin, kWorldRect.ymin}};
  out.coords.insert(out.coords.end(), world, world + 5);
  cov.coordCount = 5;
  cov.partOff = static_cast<uint32_t>(out.parts.size());
  cov.partCount = 1;
  out.parts.push_back(0);
  cov.attrOff = static_cast<uint32_t>(out.attrs.size());
  // attrCode gives 0 for an unknown acronym; the coverage object is then written without the
  // attribute.
  if (const int catcov = dict.attrCode("CATCOV")) {
    out.attrs.insert(out.attrs.end(), {static_cast<uint8_t>(catcov), 1, 0, '1'});
    cov.attrCount = 1;
  }
  cov.bbox = kWorldRect;
  out.objs.push_back(cov);
  out.info.extent = kWorldRect;
  // The index comes last, when no more objects will be appended.
  out.BuildIndex();
  return true;
}

}  // namespace chart
