/*
 * Builds an S-57 cell record by record through the layers of GDAL's S57 driver. A drawing call
 * first writes the geometry as vector records, then one feature record that points at the node or
 * edge by its id, so these steps must stay in this order. The dataset, the id counters and a
 * success flag sit in one private state that the calls share. A record that fails only clears the
 * flag, which Close hands to the caller; when no dataset could be opened, the drawing calls do
 * nothing and Close returns false.
 */
#include "S57Fixture.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fixture {
namespace {

// The S-57 object class code of an acronym, from GDAL's class table.
int ClassCode(const std::string& acronym) {
  // The result is 0 both when the table cannot be opened and when the acronym is not in it.
  const char* csv = CPLFindFile("gdal", "s57objectclasses.csv");
  FILE* f = csv ? std::fopen(csv, "r") : nullptr;
  if (!f) return 0;
  char line[4096];
  int code = 0;
  while (std::fgets(line, sizeof line, f)) {
    // code,"name",ACRONYM,...: the acronym is the third field; names may hold commas in quotes.
    const char* p = line;
    int field = 0;
    bool quoted = false;
    const char* start = p;
    for (; *p; ++p) {
      if (*p == '"') quoted = !quoted;
      // In a line such as 42,"Depth area",DEPARE, the acronym starts after the second comma
      // outside quotes and ends at the third; atoi then reads 42, as it stops at the first comma.
      if (*p == ',' && !quoted) {
        if (++field == 2) start = p + 1;
        else if (field == 3) {
          if (std::string(start, p) == acronym) code = std::atoi(line);
          break;
        }
      }
    }
    if (code) break;
  }
  std::fclose(f);
  return code;
}

}  // namespace

struct S57Cell::Impl {
  std::string path;
  GDALDataset* ds = nullptr;
  // Nodes and edges draw from this one counter, so no two vector records share an id; features are
  // counted apart.
  int nextVector = 1;
  int nextFeature = 1;
  // Once a record fails this stays false, whatever is written later.
  bool ok = true;

  OGRLayer* Layer(const char* name) { return ds ? ds->GetLayerByName(name) : nullptr; }

  // The feature takes ownership of geom, so callers pass a new object and must not delete it.
  int IsolatedNode(OGRGeometry* geom) {
    OGRLayer* l = Layer("IsolatedNode");
    OGRFeature f(l->GetLayerDefn());
    const int id = nextVector++;
    f.SetField("RCNM", 110);
    f.SetField("RCID", id);
    f.SetGeometryDirectly(geom);
    if (l->CreateFeature(&f) != OGRERR_NONE) ok = false;
    return id;
  }

  int ConnectedNode(LonLat p) {
    OGRLayer* l = Layer("ConnectedNode");
    OGRFeature f(l->GetLayerDefn());
    const int id = nextVector++;
    f.SetField("RCNM", 120);
    f.SetField("RCID", id);
    f.SetGeometryDirectly(new OGRPoint(p.lon, p.lat));
    if (l->CreateFeature(&f) != OGRERR_NONE) ok = false;
    return id;
  }

  // An edge between two connected nodes through the interior points.
  int Edge(const std::vector<LonLat>& pts, int startNode, int endNode) {
    OGRLayer* l = Layer("Edge");
    OGRFeature f(l->GetLayerDefn());
    const int id = nextVector++;
    f.SetField("RCNM", 130);
    f.SetField("RCID", id);
    // Slot 0 is the start node and slot 1 the end node, told apart by TOPI 1 and 2; 255 is the
    // S-57 null value for the fields that do not apply here.
    f.SetField("NAME_RCNM_0", 120);
    f.SetField("NAME_RCID_0", startNode);
    f.SetField("ORNT_0", 255);
    f.SetField("USAG_0", 255);
    f.SetField("TOPI_0", 1);
    f.SetField("MASK_0", 255);
    f.SetField("NAME_RCNM_1", 120);
    f.SetField("NAME_RCID_1", endNode);
    f.SetField("ORNT_1", 255);
    f.SetField("USAG_1", 255);
    f.SetField("TOPI_1", 2);
    f.SetField("MASK_1", 255);
    auto* line = new OGRLineString;
    // The end points are left out because the connected nodes already hold them; a line of two
    // points therefore has an edge without points of its own.
    for (size_t i = 1; i + 1 < pts.size(); ++i) line->addPoint(pts[i].lon, pts[i].lat);
    f.SetGeometryDirectly(line);
    if (l->CreateFeature(&f) != OGRERR_NONE) ok = false;
    return id;
  }

  // The lists refs and usage run in parallel and must be equally long; rcnm is the record type of
  // every entry in refs, and prim is 1 for a point, 2 for a line and 3 for an area.
  void Feature(const std::string& cls, int prim, int rcnm, const std::vector<int>& refs, const std::vector<int>& usage,
               const Attrs& attrs) {
    OGRLayer* l = Layer(cls.c_str());
    if (!l) {
      std::fprintf(stderr, "no S-57 class %s\n", cls.c_str());
      ok = false;
      return;
    }
    OGRFeature f(l->GetLayerDefn());
    const int id = nextFeature++;
    f.SetField("RCID", id);
    f.SetField("PRIM", prim);
    // Group 1 is the S-57 skin of the earth, to which depth and land areas belong.
    f.SetField("GRUP", cls == "DEPARE" || cls == "LNDARE" ? 1 : 2);
    f.SetField("OBJL", ClassCode(cls));
    f.SetField("AGEN", 550);
    f.SetField("FIDN", 1000 + id);
    f.SetField("FIDS", 1);
    // Edges are followed forward (1), while a node has no direction (255).
    std::vector<int> rcnmList(refs.size(), rcnm), ornt(refs.size(), prim == 1 ? 255 : 1),
        mask(refs.size(), 255);
    f.SetField("NAME_RCNM", static_cast<int>(rcnmList.size()), rcnmList.data());
    f.SetField("NAME_RCID", static_cast<int>(refs.size()), refs.data());
    f.SetField("ORNT", static_cast<int>(ornt.size()), ornt.data());
    f.SetField("USAG", static_cast<int>(usage.size()), usage.data());
    f.SetField("MASK", static_cast<int>(mask.size()), mask.data());
    for (const auto& [name, value] : attrs) {
      const int i = f.GetFieldIndex(name.c_str());
      // An attribute the class lacks is reported and left out without clearing ok, unlike an
      // unknown class above.
      if (i < 0) {
        std::fprintf(stderr, "class %s has no attribute %s\n", cls.c_str(), name.c_str());
        continue;
      }
      // List attributes need separate items: "3,4" becomes the two strings 3 and 4. SetField
      // copies them, so the list is freed here.
      if (f.GetFieldDefnRef(i)->GetType() == OFTStringList) {
        char** list = nullptr;
        std::stringstream s(value);
        std::string item;
        while (std::getline(s, item, ',')) list = CSLAddString(list, item.c_str());
        f.SetField(i, list);
        CSLDestroy(list);
      } else {
        f.SetField(i, value.c_str());
      }
    }
    if (l->CreateFeature(&f) != OGRERR_NONE) ok = false;
  }
};

S57Cell::S57Cell(std::string path, int usageBand, int scale) : impl_(new Impl) {
  GDALAllRegister();
  impl_->path = std::move(path);
  GDALDriver* drv = GetGDALDriverManager()->GetDriverByName("S57");
  char** opts = nullptr;
  opts = CSLSetNameValue(opts, "S57_INTU", std::to_string(usageBand).c_str());
  opts = CSLSetNameValue(opts, "S57_CSCL", std::to_string(scale).c_str());
  opts = CSLSetNameValue(opts, "S57_AGEN", "550");
  opts = CSLSetNameValue(opts, "S57_EDTN", "1");
  opts = CSLSetNameValue(opts, "S57_UPDN", "0");
  opts = CSLSetNameValue(opts, "S57_ISDT", "20240101");
  // A cell holds no raster, hence the zero sizes; without the driver ds stays null.
  if (drv) impl_->ds = drv->Create(impl_->path.c_str(), 0, 0, 0, GDT_Unknown, opts);
  CSLDestroy(opts);
}

S57Cell::~S57Cell() {
  Close();
  delete impl_;
}

bool S57Cell::Close() {
  // A second call returns false even after a good first one, so the result must be taken from the
  // first.
  if (!impl_->ds) return false;
  GDALClose(impl_->ds);
  impl_->ds = nullptr;
  return impl_->ok;
}

void S57Cell::Point(const std::string& cls, LonLat p, const Attrs& attrs) {
  if (!impl_->ds) return;
  const int node = impl_->IsolatedNode(new OGRPoint(p.lon, p.lat));
  impl_->Feature(cls, 1, 110, {node}, {255}, attrs);
}

void S57Cell::Soundings(const std::vector<std::pair<LonLat, double>>& soundings, const Attrs& attrs) {
  if (!impl_->ds) return;
  // All soundings share one node and one feature, with each depth stored as the z of its point.
  auto* mp = new OGRMultiPoint;
  for (const auto& [p, d] : soundings) mp->addGeometryDirectly(new OGRPoint(p.lon, p.lat, d));
  const int node = impl_->IsolatedNode(mp);
  impl_->Feature("SOUNDG", 1, 110, {node}, {255}, attrs);
}

void S57Cell::Line(const std::string& cls, const std::vector<LonLat>& pts, const Attrs& attrs) {
  if (!impl_->ds || pts.size() < 2) return;
  const int a = impl_->ConnectedNode(pts.front()), b = impl_->ConnectedNode(pts.back());
  const int e = impl_->Edge(pts, a, b);
  impl_->Feature(cls, 2, 130, {e}, {255}, attrs);
}

void S57Cell::Area(const std::string& cls, std::vector<LonLat> ring, const Attrs& attrs) {
  if (!impl_->ds || ring.size() < 3) return;
  // The ends are compared exactly, so a ring that only nearly closes gets one more vertex.
  if (ring.front().lon != ring.back().lon || ring.front().lat != ring.back().lat) ring.push_back(ring.front());
  const int a = impl_->ConnectedNode(ring.front());
  // The ring starts and ends at the same node. A box has 4 corners, 5 points once closed, and its
  // edge keeps the 3 between the ends.
  const int e = impl_->Edge(ring, a, a);
  impl_->Feature(cls, 3, 130, {e}, {1}, attrs);
}

void S57Cell::Box(const std::string& cls, LonLat sw, LonLat ne, const Attrs& attrs) {
  Area(cls, {sw, {ne.lon, sw.lat}, ne, {sw.lon, ne.lat}}, attrs);
}

}  // namespace fixture
