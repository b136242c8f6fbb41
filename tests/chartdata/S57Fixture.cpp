/*
 * Builds an S-57 cell through GDAL's writer, giving each object its spatial record first and its
 * feature record last. point, soundings, line and area write nodes or edges, keep the ids these
 * got, and hand them to feature, which refers to them by id and adds attributes and slave links.
 * Isolated nodes, connected nodes, edges and features are numbered separately, so an id is unique
 * only within its kind. A failed write sets failed_ and the work goes on. ok() is therefore
 * meaningful after the last object but before close, which clears the dataset pointer that ok()
 * also tests.
 */
#include "tests/chartdata/S57Fixture.h"

#include <gdal.h>
#include <ogr_api.h>
#include <cpl_string.h>

#include <cpl_conv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace charttest {

namespace {

constexpr int kAgency = 550;

// Keeps empty parts: "4,,3" gives three strings and an empty input gives one empty string, so the
// result is never empty.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t comma = s.find(',', start);
    // With no comma left, comma - start is a huge count, which substr cuts off at the end of the
    // string.
    out.push_back(s.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The S-57 object class code (OBJL) of an acronym, from GDAL's own table.
int ObjectClassCode(const std::string& acronym) {
  // Filled on the first call and kept for the whole run, so GDAL must be able to find its data
  // files by then. If the file can't be opened the table stays empty and every class gets code 0.
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> m;
    const char* file = CPLFindFile("s57", "s57objectclasses.csv");
    std::ifstream in(file ? file : "/usr/share/gdal/s57objectclasses.csv");
    std::string line;
    while (std::getline(in, line)) {
      const size_t a = line.find(',');
      if (a == std::string::npos) continue;
      // code,"name",acronym,...: the name is quoted and may hold commas.
      size_t b = line.find("\",", a + 1);
      // Leaves b on the comma after the name in both forms. In 7,"A, b",XYZ,... the closing quote
      // is at index 7, so b becomes 8 and the acronym starts at 9; an unquoted name simply ends at
      // the next comma.
      if (line.compare(a + 1, 1, "\"") != 0) b = line.find(',', a + 1);
      else b = b == std::string::npos ? b : b + 1;
      if (b == std::string::npos) continue;
      const size_t c = line.find(',', b + 1);
      m[line.substr(b + 1, c - b - 1)] = std::atoi(line.c_str());
    }
    return m;
  }();
  const auto it = table.find(acronym);
  return it == table.end() ? 0 : it->second;
}

}  // namespace

S57Cell::S57Cell(const std::string& path, int usageBand, int scale, int edition) {
  GDALAllRegister();
  GDALDriverH drv = GDALGetDriverByName("S57");
  char** opts = nullptr;
  opts = CSLSetNameValue(opts, "S57_INTU", std::to_string(usageBand).c_str());
  opts = CSLSetNameValue(opts, "S57_CSCL", std::to_string(scale).c_str());
  opts = CSLSetNameValue(opts, "S57_AGEN", std::to_string(kAgency).c_str());
  opts = CSLSetNameValue(opts, "S57_COMF", "10000000");
  opts = CSLSetNameValue(opts, "S57_SOMF", "10");
  opts = CSLSetNameValue(opts, "S57_EDTN", std::to_string(edition).c_str());
  opts = CSLSetNameValue(opts, "S57_UPDN", "0");
  // A missing driver and a failed create both leave ds_ null, which makes ok() false.
  ds_ = drv ? GDALCreate(drv, path.c_str(), 0, 0, 0, GDT_Unknown, opts) : nullptr;
  CSLDestroy(opts);
}

S57Cell::~S57Cell() { close(); }

// May be called more than once: ds_ is cleared after the first call, so the destructor does
// nothing after an explicit close. GDALClose is what completes the file on disk, so the cell
// shouldn't be read before it.
void S57Cell::close() {
  if (ds_) GDALClose(static_cast<GDALDatasetH>(ds_));
  ds_ = nullptr;
}

// Writes a single-position node and returns its id for the record that will refer to it. 110 goes
// to the isolated nodes, which carry point objects; callers pass 120 for the connected nodes at
// the ends of edges.
int S57Cell::node(int rcnm, double lon, double lat) {
  OGRLayerH layer = GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(ds_), rcnm == 110 ? "IsolatedNode" : "ConnectedNode");
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  const int id = rcnm == 110 ? nextIso_++ : nextConn_++;
  OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "RCNM"), rcnm);
  OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "RCID"), id);
  OGRGeometryH p = OGR_G_CreateGeometry(wkbPoint);
  OGR_G_SetPoint_2D(p, 0, lon, lat);
  // The feature takes over the geometry here, so OGR_F_Destroy frees both and p must not be
  // destroyed separately.
  OGR_F_SetGeometryDirectly(f, p);
  if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE) failed_ = true;
  OGR_F_Destroy(f);
  return id;
}

// The common last step for every object. rcnm, rcid, ornt and usag run in parallel, one entry per
// spatial record referred to, and must have equal lengths.
int S57Cell::feature(const std::string& cls, int prim, const std::vector<int>& rcnm, const std::vector<int>& rcid,
                     const std::vector<int>& ornt, const std::vector<int>& usag, const Attrs& attrs,
                     const std::vector<int>& slaves) {
  OGRLayerH layer = GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(ds_), cls.c_str());
  // Ids start at 1, so 0 can't be mistaken for an object. This return uses up no id and leaves
  // failed_ alone.
  if (!layer) return 0;
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  OGRFeatureH f = OGR_F_Create(defn);
  const int id = nextFeature_++;
  auto setInt = [&](const char* n, int v) { OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, n), v); };
  auto setList = [&](const char* n, const std::vector<int>& v) {
    OGR_F_SetFieldIntegerList(f, OGR_F_GetFieldIndex(f, n), static_cast<int>(v.size()), v.data());
  };
  setInt("RCID", id);
  setInt("PRIM", prim);
  // S-57 keeps the areas that cover the earth's surface in group 1; this fixture puts DEPARE and
  // LNDARE there and everything else in group 2.
  setInt("GRUP", cls == "DEPARE" || cls == "LNDARE" ? 1 : 2);
  setInt("OBJL", ObjectClassCode(cls));
  setInt("RVER", 1);
  setInt("AGEN", kAgency);
  // FIDN equals the returned id, which is what lets a master name its slaves by plain ids, even
  // ones not written yet.
  setInt("FIDN", id);
  setInt("FIDS", 1);
  setList("NAME_RCNM", rcnm);
  setList("NAME_RCID", rcid);
  setList("ORNT", ornt);
  setList("USAG", usag);
  // 255 is the S-57 null value; one is needed per spatial reference to keep the lists parallel.
  setList("MASK", std::vector<int>(rcnm.size(), 255));
  if (!slaves.empty()) {
    std::vector<std::string> refs;
    for (int s : slaves) {
      char buf[17];
      // A long name is agency, FIDN and FIDS in hex: 4 + 8 + 4 digits and the terminator fill the
      // 17 bytes. Slave 3 becomes 0226000000030001, since 550 is 0x226. The parts must match the
      // AGEN, FIDN and FIDS set above, or the link finds no object.
      std::snprintf(buf, sizeof buf, "%04X%08X%04X", kAgency, s, 1);
      refs.push_back(buf);
    }
    std::vector<const char*> ptrs;
    // Taken in a second loop because refs may move its strings while it grows, which would leave
    // earlier pointers dangling.
    for (const auto& r : refs) ptrs.push_back(r.c_str());
    ptrs.push_back(nullptr);
    OGR_F_SetFieldStringList(f, OGR_F_GetFieldIndex(f, "LNAM_REFS"), const_cast<char**>(ptrs.data()));
    setList("FFPT_RIND", std::vector<int>(slaves.size(), 2));
  }
  for (const auto& [name, value] : attrs) {
    const int i = OGR_F_GetFieldIndex(f, name.c_str());
    // An acronym that the layer has no field for is skipped without marking the cell as failed.
    if (i < 0) continue;
    // The text is converted to the type GDAL gave the field, so callers write all attributes as
    // strings; a list such as COLOUR is given as "3,4".
    switch (OGR_Fld_GetType(OGR_FD_GetFieldDefn(defn, i))) {
      case OFTInteger: OGR_F_SetFieldInteger(f, i, std::atoi(value.c_str())); break;
      case OFTReal: OGR_F_SetFieldDouble(f, i, std::atof(value.c_str())); break;
      case OFTStringList: {
        const auto parts = Split(value);
        std::vector<const char*> ptrs;
        for (const auto& p : parts) ptrs.push_back(p.c_str());
        ptrs.push_back(nullptr);
        OGR_F_SetFieldStringList(f, i, const_cast<char**>(ptrs.data()));
        break;
      }
      default: OGR_F_SetFieldString(f, i, value.c_str());
    }
  }
  if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE) failed_ = true;
  OGR_F_Destroy(f);
  return id;
}

int S57Cell::point(const std::string& cls, LonLat p, const Attrs& attrs, const std::vector<int>& slaves) {
  const int n = node(110, p.first, p.second);
  // Orientation and usage are null (255), as a point has neither a direction nor a side.
  return feature(cls, 1, {110}, {n}, {255}, {255}, attrs, slaves);
}

// All soundings share one isolated node with a multipoint geometry and one SOUNDG feature, so the
// call returns one id however many depths it gets. The node id comes from the same counter as
// node(110, ...) because both end up in the same layer.
int S57Cell::soundings(const std::vector<std::tuple<double, double, double>>& pts, const Attrs& attrs) {
  OGRLayerH layer = GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(ds_), "IsolatedNode");
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  const int id = nextIso_++;
  OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "RCNM"), 110);
  OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "RCID"), id);
  OGRGeometryH mp = OGR_G_CreateGeometry(wkbMultiPoint25D);
  for (const auto& [lon, lat, depth] : pts) {
    OGRGeometryH p = OGR_G_CreateGeometry(wkbPoint25D);
    OGR_G_SetPoint(p, 0, lon, lat, depth);
    OGR_G_AddGeometryDirectly(mp, p);
  }
  OGR_F_SetGeometryDirectly(f, mp);
  if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE) failed_ = true;
  OGR_F_Destroy(f);
  return feature("SOUNDG", 1, {110}, {id}, {255}, {255}, attrs, {});
}

// Needs at least one position, as the first and last are read at once. The end nodes are written
// first because the edge stores their ids; lines that meet still get end nodes of their own.
int S57Cell::line(const std::string& cls, const std::vector<LonLat>& pts, const Attrs& attrs) {
  const int a = node(120, pts.front().first, pts.front().second);
  const int b = node(120, pts.back().first, pts.back().second);
  OGRLayerH layer = GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(ds_), "Edge");
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  const int id = nextEdge_++;
  auto setInt = [&](const char* n, int v) { OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, n), v); };
  setInt("RCNM", 130);
  setInt("RCID", id);
  setInt("NAME_RCNM_0", 120);
  setInt("NAME_RCID_0", a);
  setInt("NAME_RCNM_1", 120);
  setInt("NAME_RCID_1", b);
  OGRGeometryH ls = OGR_G_CreateGeometry(wkbLineString);
  for (const auto& [lon, lat] : pts) OGR_G_AddPoint_2D(ls, lon, lat);
  OGR_F_SetGeometryDirectly(f, ls);
  if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE) failed_ = true;
  OGR_F_Destroy(f);
  return feature(cls, 2, {130}, {id}, {1}, {255}, attrs, {});
}

// ring is taken by value so that it can be closed here: four corners become five positions, while
// a ring already closed stays as it is. It must not be empty. One connected node serves as both
// start and end of the edge.
int S57Cell::area(const std::string& cls, std::vector<LonLat> ring, const Attrs& attrs) {
  if (ring.front() != ring.back()) ring.push_back(ring.front());
  const int n = node(120, ring.front().first, ring.front().second);
  OGRLayerH layer = GDALDatasetGetLayerByName(static_cast<GDALDatasetH>(ds_), "Edge");
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  const int id = nextEdge_++;
  auto setInt = [&](const char* name, int v) { OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, name), v); };
  setInt("RCNM", 130);
  setInt("RCID", id);
  setInt("NAME_RCNM_0", 120);
  setInt("NAME_RCID_0", n);
  setInt("NAME_RCNM_1", 120);
  setInt("NAME_RCID_1", n);
  OGRGeometryH ls = OGR_G_CreateGeometry(wkbLineString);
  for (const auto& [lon, lat] : ring) OGR_G_AddPoint_2D(ls, lon, lat);
  OGR_F_SetGeometryDirectly(f, ls);
  if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE) failed_ = true;
  OGR_F_Destroy(f);
  // The edge is used in its forward direction and as the outer boundary.
  return feature(cls, 3, {130}, {id}, {1}, {1}, attrs, {});
}

// With lon0 10, lat0 60 and size 0.5 the coverage runs from 10 to 10.5 and 60 to 60.5, and the
// land is a triangle in its south-west corner with legs of 0.125 degrees. The cell is closed when
// c goes out of scope, so the file can be read on return.
void WriteSmallCell(const std::string& path, int usageBand, double lon0, double lat0, double size, int edition) {
  S57Cell c(path, usageBand, 50000, edition);
  const std::vector<LonLat> box{{lon0, lat0}, {lon0 + size, lat0}, {lon0 + size, lat0 + size}, {lon0, lat0 + size}};
  c.area("M_COVR", box, {{"CATCOV", "1"}});
  c.area("LNDARE", {{lon0, lat0}, {lon0 + size / 4, lat0}, {lon0 + size / 4, lat0 + size / 4}});
}

}  // namespace charttest
