#include "platform/chart/S57Ingest.h"

#include <gdal.h>
#include <ogr_api.h>
#include <cpl_error.h>
#include <cpl_string.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/chart/BandScales.h"
#include "platform/chart/CellData.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Objects.h"

namespace chart {

namespace fs = std::filesystem;

namespace {

std::once_flag gRegister;

struct ErrorCollector {
  std::vector<std::string> failures;
  static void CPL_STDCALL Handler(CPLErr level, CPLErrorNum, const char* msg) {
    auto* self = static_cast<ErrorCollector*>(CPLGetErrorHandlerUserData());
    if (self && level >= CE_Failure) self->failures.push_back(msg ? msg : "");
  }
};

// An ISO 8211 record starts with a 24-byte leader: five digits of record length and the
// leader identifier 'L' at offset 6.
IngestResult CheckLeader(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  unsigned char lead[24] = {};
  in.read(reinterpret_cast<char*>(lead), sizeof lead);
  if (in.gcount() < static_cast<std::streamsize>(sizeof lead)) {
    error = "for kort";
    return IngestResult::kNotS57;
  }
  bool digits = true;
  for (int i = 0; i < 5; ++i) digits = digits && lead[i] >= '0' && lead[i] <= '9';
  if (digits && lead[6] == 'L') return IngestResult::kOk;
  // Encrypted cells (S-63) are compressed and enciphered: the bytes look random, where a
  // file that is merely something else is mostly text or zeros.
  int odd = 0;
  for (unsigned char c : lead) odd += (c < 0x20 || c > 0x7E) && c != 0;
  if (odd >= 8) {
    error = "kryptert (S-63)";
    return IngestResult::kEncrypted;
  }
  error = "ikke S-57";
  return IngestResult::kNotS57;
}

void AppendAttr(std::vector<uint8_t>& blob, int code, const std::string& value) {
  const size_t len = std::min<size_t>(value.size(), 0xFFFF);
  blob.push_back(static_cast<uint8_t>(code));
  blob.push_back(static_cast<uint8_t>(len & 0xFF));
  blob.push_back(static_cast<uint8_t>(len >> 8));
  blob.insert(blob.end(), value.begin(), value.begin() + len);
}

// The value as the cell's attribute text, into out (cleared first).
void FieldText(OGRFeatureH f, int i, OGRFieldType t, std::string& out) {
  out.clear();
  char buf[64];
  switch (t) {
    case OFTIntegerList: {
      int n = 0;
      const int* v = OGR_F_GetFieldAsIntegerList(f, i, &n);
      for (int k = 0; k < n; ++k) {
        if (k) out += ',';
        const auto r = std::to_chars(buf, buf + sizeof buf, v[k]);
        out.append(buf, r.ptr);
      }
      return;
    }
    case OFTStringList: {
      char** v = OGR_F_GetFieldAsStringList(f, i);
      for (int k = 0; v && v[k]; ++k) {
        if (k) out += ',';
        out += v[k];
      }
      return;
    }
    case OFTInteger: {
      // As GDAL would print it, without its formatting machinery for every attribute.
      const auto r = std::to_chars(buf, buf + sizeof buf, OGR_F_GetFieldAsInteger(f, i));
      out.append(buf, r.ptr);
      return;
    }
    case OFTReal: {
      // The same text as printf's "%.10g", which the standard defines this conversion by.
      const auto r = std::to_chars(buf, buf + sizeof buf, OGR_F_GetFieldAsDouble(f, i), std::chars_format::general, 10);
      out.append(buf, r.ptr);
      return;
    }
    default:
      out = OGR_F_GetFieldAsString(f, i);
      return;
  }
}

// A long name as the driver writes it: sixteen hex digits.
bool LnamKey(const char* text, uint64_t& key) {
  if (!text) return false;
  uint64_t v = 0;
  int n = 0;
  for (; text[n]; ++n) {
    const char c = text[n];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    if (n == 16) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  if (n != 16) return false;
  key = v;
  return true;
}

struct FieldMap {
  struct Attr {
    int field;
    int code;
    OGRFieldType type;
  };
  std::vector<Attr> attrs;  // OBJNAM first, then in layer order
  int lnam = -1, refs = -1, rind = -1, scamin = -1, scamax = -1;
};

FieldMap MapFields(OGRFeatureDefnH defn, const TGdbDictionary& dict) {
  static const char* const kSkip[] = {"RCID", "PRIM", "GRUP", "OBJL", "RVER", "AGEN", "FIDN", "FIDS", "LNAM",
                                      "LNAM_REFS", "FFPT_RIND", "NAME_RCNM", "NAME_RCID", "ORNT", "USAG", "MASK"};
  FieldMap m;
  const int n = OGR_FD_GetFieldCount(defn);
  for (int i = 0; i < n; ++i) {
    OGRFieldDefnH fd = OGR_FD_GetFieldDefn(defn, i);
    const char* name = OGR_Fld_GetNameRef(fd);
    if (!std::strcmp(name, "LNAM")) m.lnam = i;
    if (!std::strcmp(name, "LNAM_REFS")) m.refs = i;
    if (!std::strcmp(name, "FFPT_RIND")) m.rind = i;
    if (!std::strcmp(name, "SCAMIN")) m.scamin = i;
    if (!std::strcmp(name, "SCAMAX")) m.scamax = i;
    if (std::any_of(std::begin(kSkip), std::end(kSkip), [&](const char* s) { return !std::strcmp(s, name); })) continue;
    const int code = dict.attrCode(name);
    if (!code) continue;
    FieldMap::Attr a{i, code, OGR_Fld_GetType(fd)};
    if (code == att::OBJNAM) {
      m.attrs.insert(m.attrs.begin(), a);
    } else {
      m.attrs.push_back(a);
    }
  }
  return m;
}

struct Geometry {
  std::vector<double> x, y, z;
};

void ReadPoints(OGRGeometryH g, Geometry& buf, std::vector<GeoPoint>& out) {
  const int n = OGR_G_GetPointCount(g);
  if (n <= 0) return;
  if (buf.x.size() < static_cast<size_t>(n)) {
    buf.x.resize(n);
    buf.y.resize(n);
  }
  OGR_G_GetPoints(g, buf.x.data(), sizeof(double), buf.y.data(), sizeof(double), nullptr, 0);
  const size_t base = out.size();
  out.resize(base + n);
  GeoPoint* p = out.data() + base;
  for (int i = 0; i < n; ++i) p[i] = {deg2nrm(buf.x[i]), deg2nrm(buf.y[i])};
}

}  // namespace

std::string UpdatePath(const std::string& basePath, int n) {
  char ext[8];
  std::snprintf(ext, sizeof ext, ".%03d", n);
  fs::path p(basePath);
  p.replace_extension(ext);
  return p.string();
}

int CountUpdates(const std::string& basePath) {
  int n = 0;
  std::error_code ec;
  while (n < 999 && fs::is_regular_file(UpdatePath(basePath, n + 1), ec)) ++n;
  return n;
}

IngestResult IngestS57(const std::string& path, const TGdbDictionary& dict, CellData& out, std::string& error) {
  std::call_once(gRegister, [] { GDALAllRegister(); });
  const IngestResult leader = CheckLeader(path, error);
  if (leader != IngestResult::kOk) return leader;
  const int updates = CountUpdates(path);
  for (int u = 1; u <= updates; ++u) {
    std::string e;
    if (CheckLeader(UpdatePath(path, u), e) != IngestResult::kOk) {
      error = "oppdatering " + std::to_string(u) + " " + e;
      return IngestResult::kUnreadable;
    }
  }

  ErrorCollector errors;
  CPLPushErrorHandlerEx(&ErrorCollector::Handler, &errors);
  const char* const allowed[] = {"S57", nullptr};
  const char* const options[] = {"UPDATES=APPLY", "LNAM_REFS=ON", "SPLIT_MULTIPOINT=OFF",
                                 "RECODE_BY_DSSI=YES", "RETURN_PRIMITIVES=OFF", nullptr};
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, allowed, options, nullptr);
  auto fail = [&](IngestResult r, std::string why) {
    if (ds) GDALClose(ds);
    CPLPopErrorHandler();
    error = std::move(why);
    return r;
  };
  if (!ds && updates > 0) {
    // The driver answers a failed update as if the cell were none: see whether the cell
    // itself reads, so that the navigator is told which of the two is wrong.
    const std::vector<std::string> failures = errors.failures;
    const char* const plain[] = {"UPDATES=NO", "RETURN_LINKAGES=ON", "LNAM_REFS=ON", "SPLIT_MULTIPOINT=OFF",
                                 "RECODE_BY_DSSI=YES", "RETURN_PRIMITIVES=OFF", nullptr};
    if (GDALDatasetH base = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, allowed, plain, nullptr)) {
      GDALClose(base);
      std::string why = updates == 1 ? std::string("oppdatering 1 kan ikke brukes")
                                     : "en av oppdateringene 1 til " + std::to_string(updates) + " kan ikke brukes";
      if (!failures.empty()) why += " (" + failures.front() + ")";
      return fail(IngestResult::kUnreadable, why);
    }
    errors.failures = failures;
  }
  if (!ds) return fail(IngestResult::kNotS57, errors.failures.empty() ? "ikke S-57" : errors.failures.front());

  out = CellData{};
  out.dict = &dict;
  CellInfo& info = out.info;
  info.path = path;
  info.name = fs::path(path).stem().string();
  for (char& c : info.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  info.updates = updates;
  {
    // Room for what a cell of this size holds, so that the arrays are not copied again and
    // again while they grow: a cell's coordinates take up to twice the bytes of its file, an
    // edge that areas and lines share being kept with each. Room not used is never touched.
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(path, ec);
    if (!ec && bytes < (1u << 30)) {
      out.coords.reserve(bytes / sizeof(GeoPoint) * 2);
      out.attrs.reserve(bytes / 8);
    }
  }

  // Objects by long name, for the master/slave references. The driver writes each name as
  // sixteen hex digits (agency, feature number, subdivision), so it is kept as their value;
  // the names are sorted only when some object refers to another.
  std::vector<std::pair<uint64_t, uint32_t>> byLnam;
  struct Link {
    uint32_t off = 0, count = 0;  // into refKeys and refRind
  };
  std::vector<Link> links;
  std::vector<uint64_t> refKeys;
  std::vector<int> refRind;  // relationship of each reference; 2 where the cell gives none
  std::vector<uint32_t> coverage;
  Geometry buf;
  std::string text;

  const int layers = GDALDatasetGetLayerCount(ds);
  {
    // The driver has counted each layer's features while opening the cell.
    size_t objects = 0;
    for (int li = 0; li < layers; ++li) objects += std::max<GIntBig>(0, OGR_L_GetFeatureCount(GDALDatasetGetLayer(ds, li), FALSE));
    if (objects < (1u << 24)) {
      out.objs.reserve(objects);
      links.reserve(objects);
      byLnam.reserve(objects);
    }
  }
  for (int li = 0; li < layers; ++li) {
    OGRLayerH layer = GDALDatasetGetLayer(ds, li);
    const char* lname = OGR_L_GetName(layer);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    if (!std::strcmp(lname, "DSID")) {
      OGR_L_ResetReading(layer);
      if (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        auto get = [&](const char* n) {
          const int i = OGR_FD_GetFieldIndex(defn, n);
          return i >= 0 ? OGR_F_GetFieldAsInteger(f, i) : 0;
        };
        info.usageBand = get("DSID_INTU");
        info.compilationScale = static_cast<uint32_t>(std::max(0, get("DSPM_CSCL")));
        info.agency = get("DSID_AGEN");
        info.edition = get("DSID_EDTN");
        info.updateNumber = get("DSID_UPDN");
        OGR_F_Destroy(f);
      }
      continue;
    }
    const int cls = dict.classCode(lname);
    if (!cls) continue;
    const FieldMap fm = MapFields(defn, dict);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      ObjRec r;
      r.cls = static_cast<uint16_t>(cls);
      r.attrOff = static_cast<uint32_t>(out.attrs.size());
      for (const auto& a : fm.attrs) {
        if (!OGR_F_IsFieldSetAndNotNull(f, a.field)) continue;
        FieldText(f, a.field, a.type, text);
        if (text.empty()) continue;
        AppendAttr(out.attrs, a.code, text);
        ++r.attrCount;
      }
      if (fm.scamin >= 0 && OGR_F_IsFieldSetAndNotNull(f, fm.scamin)) r.scamin = OGR_F_GetFieldAsInteger(f, fm.scamin);
      if (fm.scamax >= 0 && OGR_F_IsFieldSetAndNotNull(f, fm.scamax)) r.scamax = OGR_F_GetFieldAsInteger(f, fm.scamax);

      // The geometry goes straight into the cell's arrays; what an object turns out not to
      // have is taken back below.
      const size_t coordBase = out.coords.size();
      const size_t partBase = out.parts.size();
      const size_t depthBase = out.depths.size();
      auto partStart = [&] { return static_cast<uint32_t>(out.coords.size() - coordBase); };
      if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
        const OGRwkbGeometryType t = wkbFlatten(OGR_G_GetGeometryType(g));
        switch (t) {
          case wkbPoint:
            r.geom = MapObject::kPoint;
            ReadPoints(g, buf, out.coords);
            break;
          case wkbMultiPoint: {
            r.geom = MapObject::kMultiPoint;
            const int n = OGR_G_GetGeometryCount(g);
            for (int k = 0; k < n; ++k) {
              OGRGeometryH p = OGR_G_GetGeometryRef(g, k);
              out.coords.push_back({deg2nrm(OGR_G_GetX(p, 0)), deg2nrm(OGR_G_GetY(p, 0))});
              out.depths.push_back(EncodeSoundingDepth(OGR_G_GetZ(p, 0)));
            }
            break;
          }
          case wkbLineString:
            r.geom = MapObject::kLine;
            out.parts.push_back(0);
            ReadPoints(g, buf, out.coords);
            break;
          case wkbMultiLineString:
          case wkbPolygon:
          case wkbMultiPolygon: {
            r.geom = t == wkbMultiLineString ? MapObject::kLine : MapObject::kArea;
            auto addRings = [&](OGRGeometryH poly) {
              const int n = OGR_G_GetGeometryCount(poly);
              for (int k = 0; k < n; ++k) {
                out.parts.push_back(partStart());
                ReadPoints(OGR_G_GetGeometryRef(poly, k), buf, out.coords);
              }
            };
            if (t == wkbMultiPolygon) {
              for (int k = 0; k < OGR_G_GetGeometryCount(g); ++k) addRings(OGR_G_GetGeometryRef(g, k));
            } else {
              addRings(g);
            }
            break;
          }
          default:
            break;
        }
      }
      const size_t nCoords = out.coords.size() - coordBase;
      if (!nCoords) {
        r.geom = MapObject::kNone;
        out.parts.resize(partBase);
        out.depths.resize(depthBase);
      }
      r.coordOff = static_cast<uint32_t>(coordBase);
      r.coordCount = static_cast<uint32_t>(nCoords);
      if (r.geom == MapObject::kMultiPoint) {
        r.partOff = static_cast<uint32_t>(depthBase);
      } else if (r.geom == MapObject::kLine || r.geom == MapObject::kArea) {
        r.partOff = static_cast<uint32_t>(partBase);
        r.partCount = static_cast<uint32_t>(out.parts.size() - partBase);
      } else {
        out.parts.resize(partBase);
      }
      if (nCoords) {
        const GeoPoint* p = out.coords.data() + coordBase;
        GeoRect b{p[0].x, p[0].y, p[0].x, p[0].y};
        for (size_t k = 1; k < nCoords; ++k) {
          b.xmin = std::min(b.xmin, p[k].x);
          b.ymin = std::min(b.ymin, p[k].y);
          b.xmax = std::max(b.xmax, p[k].x);
          b.ymax = std::max(b.ymax, p[k].y);
        }
        r.bbox = b;
      }

      const uint32_t index = static_cast<uint32_t>(out.objs.size());
      Link link;
      link.off = static_cast<uint32_t>(refKeys.size());
      uint64_t key;
      if (fm.lnam >= 0 && LnamKey(OGR_F_GetFieldAsString(f, fm.lnam), key)) byLnam.push_back({key, index});
      if (fm.refs >= 0 && OGR_F_IsFieldSetAndNotNull(f, fm.refs)) {
        char** refs = OGR_F_GetFieldAsStringList(f, fm.refs);
        int nRind = 0;
        const int* rind = fm.rind >= 0 ? OGR_F_GetFieldAsIntegerList(f, fm.rind, &nRind) : nullptr;
        for (int k = 0; refs && refs[k]; ++k) {
          if (!LnamKey(refs[k], key)) continue;
          refKeys.push_back(key);
          refRind.push_back(rind && k < nRind ? rind[k] : 2);
        }
      }
      link.count = static_cast<uint32_t>(refKeys.size() - link.off);
      links.push_back(link);
      if (cls == cls::M_COVR) coverage.push_back(index);
      out.objs.push_back(r);
      OGR_F_Destroy(f);
    }
  }
  GDALClose(ds);
  ds = nullptr;
  CPLPopErrorHandler();
  if (!errors.failures.empty()) {
    error = errors.failures.front();
    return IngestResult::kUnreadable;
  }
  // Every update beside the cell must have been applied: a cell left at an older update
  // would show a chart the navigator believes to be corrected.
  if (updates > 0 && info.updateNumber < updates) {
    error = "oppdatering " + std::to_string(info.updateNumber + 1) + " ikke lest";
    return IngestResult::kUnreadable;
  }

  // Masters list their slaves (relationship 2) among their references; a slave may also
  // name its master (relationship 1).
  std::vector<std::vector<uint32_t>> slavesOf(out.objs.size());
  if (!refKeys.empty()) {
    std::stable_sort(byLnam.begin(), byLnam.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // A name given twice stands for the object read last.
  auto named = [&](uint64_t key) -> const uint32_t* {
    auto it = std::upper_bound(byLnam.begin(), byLnam.end(), key, [](uint64_t k, const auto& e) { return k < e.first; });
    return it == byLnam.begin() || (--it)->first != key ? nullptr : &it->second;
  };
  for (uint32_t i = 0; i < links.size(); ++i) {
    const Link& l = links[i];
    for (uint32_t k = l.off; k < l.off + l.count; ++k) {
      const int rind = refRind[k];
      const uint32_t* found = named(refKeys[k]);
      if (!found || *found == i) continue;
      const uint32_t other = *found;
      if (rind == 2 && out.objs[other].master < 0) {
        out.objs[other].master = static_cast<int32_t>(i);
        slavesOf[i].push_back(other);
      } else if (rind == 1 && out.objs[i].master < 0) {
        out.objs[i].master = static_cast<int32_t>(other);
        slavesOf[other].push_back(i);
      }
    }
  }
  for (uint32_t i = 0; i < out.objs.size(); ++i) {
    out.objs[i].slaveOff = static_cast<uint32_t>(out.slaves.size());
    out.objs[i].slaveCount = static_cast<uint32_t>(slavesOf[i].size());
    out.slaves.insert(out.slaves.end(), slavesOf[i].begin(), slavesOf[i].end());
  }

  // The cell's extent: its coverage areas (CATCOV 1), else all its objects.
  bool have = false;
  GeoRect ext;
  auto grow = [&](const GeoRect& b) {
    if (!have) {
      ext = b;
      have = true;
      return;
    }
    ext.xmin = std::min(ext.xmin, b.xmin);
    ext.ymin = std::min(ext.ymin, b.ymin);
    ext.xmax = std::max(ext.xmax, b.xmax);
    ext.ymax = std::max(ext.ymax, b.ymax);
  };
  const int catcov = dict.attrCode("CATCOV");
  for (uint32_t i : coverage) {
    const GdbObject o(std::shared_ptr<const CellData>(&out, [](const CellData*) {}), i, false);
    const GdbAttribute* a = o.attribute(catcov);
    if (out.objs[i].geom == MapObject::kArea && (!a || a->asInt() == 1)) grow(out.objs[i].bbox);
  }
  if (!have) {
    for (const ObjRec& r : out.objs) {
      if (r.coordCount) grow(r.bbox);
    }
  }
  info.extent = ext;
  LevelsForUsageBand(info.usageBand, info.levels);
  // Objects without geometry (meta data of the cell) are found by queries over the cell.
  for (ObjRec& r : out.objs) {
    if (!r.coordCount) r.bbox = ext;
  }
  out.coords.shrink_to_fit();
  out.attrs.shrink_to_fit();
  out.BuildIndex();
  if (!have) {
    error = "ingen objekter";
    return IngestResult::kUnreadable;
  }
  return IngestResult::kOk;
}

}  // namespace chart
