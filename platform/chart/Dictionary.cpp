/*
 * Holds the numeric codes for S-57 classes and attributes and answers lookups by code or acronym.
 * build copies the two constant tables into vectors indexed by code, fills the acronym maps, and
 * then overlays readable names from GDAL's CSV tables when their folder is known. The CSV step
 * relies on the acronym maps, so these must be filled first. The TCm93Dictionary constructor finds
 * the folder and runs build; the lookups just read what it stored. An unknown code or acronym
 * yields null, zero, -1 or empty text.
 */
#include "platform/chart/Dictionary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace chart {

namespace {

// The code table. The program hard-wires some codes (see cls:: and att::); the others are
// numbered in S-57 order into the codes left free. Changing a code changes tableVersion(),
// which retires every ingest cache.
struct ClassEntry {
  // Also the index of the record in classes_, so it must be positive and unique; 0 marks an unused
  // index.
  int code;
  const char* acronym;
  // Stored in the low four bits of ClassRecord::record, so 0 to 15 is the usable range.
  int category;
};
struct AttrEntry {
  // Own numbering, not that of S-57; build links the two through the acronym.
  int code;
  const char* acronym;
  // Cast straight to AttrType in build, so the letter must be one of its values.
  char type;
};

// clang-format off
const ClassEntry kClassTable[] = {
    {1, "ADMARE", 1}, {2, "AIRARE", 12}, {3, "BCNLAT", 3}, {4, "ACHBRT", 9}, {5, "ACHARE", 9}, {6, "BCNISD", 3},
    {7, "BCNSAW", 3}, {8, "BCNSPP", 3}, {9, "LNDMRK", 3}, {10, "BERTHS", 13}, {11, "BCNCAR", 3},
    {12, "BRIDGE", 0}, {13, "BUISGL", 12}, {14, "BUAARE", 12}, {15, "BOYCAR", 3}, {16, "BOYINB", 3},
    {17, "BOYISD", 3}, {18, "BOYLAT", 3}, {19, "BOYSAW", 3}, {20, "BOYSPP", 3}, {21, "CBLARE", 8},
    {22, "CBLOHD", 8}, {23, "CBLSUB", 8}, {24, "CANALS", 0}, {25, "CANBNK", 12}, {26, "CTSARE", 10},
    {27, "CAUSWY", 0}, {28, "CTNARE", 10}, {29, "CHKPNT", 12}, {30, "CGUSTA", 12}, {31, "CONZNE", 10},
    {32, "COSARE", 10}, {33, "CTRPNT", 12}, {34, "CONVYR", 0}, {35, "COALNE", 0}, {36, "CRANES", 12},
    {37, "CURENT", 15}, {38, "CUSZNE", 10}, {39, "DAMCON", 0}, {40, "DAYMAR", 3}, {41, "DWRTCL", 5},
    {42, "DWRTPT", 5}, {43, "DISMAR", 3}, {44, "DEPARE", 0}, {45, "DEPCNT", 4}, {46, "DOCARE", 0},
    {47, "DRGARE", 0}, {48, "DRYDOC", 0}, {49, "DMPGRD", 10}, {50, "DYKCON", 0}, {51, "EXEZNE", 10},
    {52, "FAIRWY", 5}, {53, "FNCLNE", 12}, {54, "FERYRT", 5}, {55, "FSHZNE", 10}, {56, "FSHFAC", 10},
    {57, "FSHGRD", 10}, {58, "FLODOC", 0}, {59, "FOGSIG", 3}, {60, "FORSTC", 12}, {61, "FRPARE", 10},
    {62, "GATCON", 0}, {63, "GRIDRN", 13}, {64, "HRBARE", 13}, {65, "HRBFAC", 13}, {66, "HULKES", 0},
    {67, "ICEARE", 2}, {68, "ICNARE", 10}, {69, "ISTZNE", 5}, {70, "LAKARE", 0}, {71, "LAKSHR", 12},
    {72, "LNDELV", 12}, {73, "LNDRGN", 1}, {74, "LITFLT", 3}, {75, "LITVES", 3}, {76, "LOCMAG", 15},
    {77, "LOKBSN", 0}, {78, "LNDARE", 0}, {79, "LOGPON", 10}, {80, "MAGVAR", 15}, {81, "MARCUL", 10},
    {82, "MIPARE", 10}, {83, "MORFAC", 3}, {84, "NAVLNE", 5}, {85, "OBSTRN", 2}, {86, "LIGHTS", 7},
    {87, "OFSPLF", 0}, {88, "OSPARE", 10}, {89, "OILBAR", 10}, {90, "PILPNT", 3}, {91, "PILBOP", 12},
    {92, "PIPARE", 8}, {93, "PIPOHD", 8}, {94, "PIPSOL", 8}, {95, "PONTON", 0}, {96, "PRCARE", 5},
    {97, "PRDARE", 10}, {98, "PYLONS", 12}, {99, "RADLNE", 5}, {100, "RADRNG", 5}, {101, "RADRFL", 3},
    {102, "RADSTA", 3}, {103, "RTPBCN", 3}, {104, "RDOCAL", 5}, {105, "RDOSTA", 3}, {106, "RAILWY", 12},
    {107, "RAPIDS", 2}, {108, "RCRTCL", 5}, {109, "RECTRC", 5}, {110, "RCTLPT", 5}, {111, "RSCSTA", 12},
    {112, "RESARE", 10}, {113, "RETRFL", 3}, {114, "RIVERS", 0}, {115, "RIVBNK", 12}, {116, "ROADWY", 12},
    {117, "RUNWAY", 12}, {118, "SNDWAV", 6}, {119, "SEAARE", 1}, {120, "SPLARE", 10}, {121, "SBDARE", 6},
    {122, "SLCONS", 0}, {123, "SISTAT", 12}, {124, "SISTAW", 12}, {125, "SILTNK", 0}, {126, "SLOTOP", 12},
    {127, "SLOGRD", 12}, {128, "SMCFAC", 14}, {129, "SPRING", 6}, {130, "SQUARE", 15}, {131, "STSLNE", 5},
    {132, "SUBTLN", 10}, {133, "SWPARE", 10}, {134, "TESARE", 10}, {135, "TS_PRH", 15}, {136, "TS_PNH", 15},
    {137, "TS_PAD", 15}, {138, "TS_TIS", 15}, {139, "T_HMON", 15}, {140, "T_NHMN", 15}, {141, "T_TIMS", 15},
    {142, "TIDEWY", 10}, {143, "TOPMAR", 3}, {144, "TSELNE", 5}, {145, "TSSBND", 5}, {146, "TSSCRS", 5},
    {147, "SOUNDG", 11}, {148, "TSSLPT", 5}, {149, "TSSRON", 5}, {150, "TSEZNE", 5}, {151, "TUNNEL", 12},
    {152, "TWRTPT", 5}, {153, "UWTROC", 2}, {154, "UNSARE", 0}, {155, "VEGATN", 12}, {156, "WATTUR", 2},
    {157, "WATFAL", 12}, {158, "WEDKLP", 6}, {159, "TS_FEB", 15}, {160, "ARCSLN", 10}, {161, "ASLXIS", 10},
    {162, "NEWOBJ", 15}, {168, "WRECKS", 2}, {177, "M_QUAL", 15}, {193, "M_SREL", 15}, {198, "M_NSYS", 15},
    {210, "M_CSCL", 15}, {217, "M_COVR", 0},
};
const AttrEntry kAttrTable[] = {
    {1, "AGENCY", 'A'}, {2, "BCNSHP", 'E'}, {3, "BUISHP", 'E'}, {4, "BOYSHP", 'E'}, {5, "BURDEP", 'F'},
    {6, "CALSGN", 'A'}, {7, "CATAIR", 'L'}, {8, "CATACH", 'L'}, {9, "CATBRG", 'L'}, {10, "CATBUA", 'E'},
    {11, "CATCBL", 'E'}, {12, "CATCAN", 'E'}, {13, "CATCAM", 'E'}, {14, "CATCHP", 'E'}, {15, "CATCOA", 'E'},
    {16, "CATCTR", 'E'}, {17, "CATCON", 'E'}, {18, "CATCOV", 'E'}, {19, "CATCRN", 'E'}, {20, "CATDAM", 'E'},
    {21, "CATDIS", 'E'}, {22, "CATDOC", 'E'}, {23, "CATDPG", 'L'}, {24, "CATFNC", 'E'}, {25, "CATFRY", 'E'},
    {26, "CATFIF", 'E'}, {27, "CATFOG", 'E'}, {28, "CATFOR", 'E'}, {29, "CATGAT", 'E'}, {30, "CATHAF", 'L'},
    {31, "CATHLK", 'L'}, {32, "CATICE", 'E'}, {33, "CATINB", 'E'}, {34, "CATLND", 'L'}, {35, "CATLMK", 'L'},
    {36, "CATLAM", 'E'}, {37, "CATLIT", 'L'}, {38, "CATMFA", 'E'}, {39, "CATMPA", 'L'}, {40, "CATMOR", 'E'},
    {41, "CATNAV", 'E'}, {42, "CATOBS", 'E'}, {43, "CATOFP", 'L'}, {44, "CATOLB", 'E'}, {45, "CATPLE", 'E'},
    {46, "CATPIL", 'E'}, {47, "CATPIP", 'L'}, {48, "CATPRA", 'E'}, {49, "CATPYL", 'E'}, {50, "CATQUA", 'E'},
    {51, "CATRAS", 'E'}, {52, "CATRTB", 'E'}, {53, "CATROS", 'L'}, {54, "CATTRK", 'E'}, {55, "CATRSC", 'L'},
    {56, "CATREA", 'L'}, {57, "CATROD", 'E'}, {58, "LITCHR", 'E'}, {59, "COLOUR", 'L'}, {60, "CATRUN", 'E'},
    {61, "CATSEA", 'E'}, {62, "CATSLC", 'E'}, {63, "CATSIT", 'L'}, {64, "CATSIW", 'L'}, {65, "CATSIL", 'E'},
    {66, "DRVAL1", 'F'}, {67, "DRVAL2", 'F'}, {68, "CATSLO", 'E'}, {69, "QUASOU", 'L'}, {70, "CATSCF", 'L'},
    {71, "CATSPM", 'L'}, {72, "SIGGRP", 'A'}, {73, "CATTSS", 'E'}, {74, "CATVEG", 'L'}, {75, "CATWAT", 'E'},
    {76, "CATWED", 'E'}, {77, "CATZOC", 'E'}, {78, "COLPAT", 'L'}, {79, "COMCHA", 'A'}, {80, "OBJNAM", 'A'},
    {81, "CPDATE", 'A'}, {82, "CSCALE", 'I'}, {83, "CONDTN", 'E'}, {84, "CONRAD", 'E'}, {85, "CONVIS", 'E'},
    {86, "SIGPER", 'F'}, {87, "CURVEL", 'F'}, {88, "DATEND", 'A'}, {89, "DATSTA", 'A'}, {90, "DUNITS", 'E'},
    {91, "ELEVAT", 'F'}, {92, "TECSOU", 'L'}, {93, "ESTRNG", 'F'}, {94, "EXCLIT", 'E'}, {95, "EXPSOU", 'E'},
    {96, "FUNCTN", 'L'}, {97, "HEIGHT", 'F'}, {98, "HUNITS", 'E'}, {99, "HORACC", 'F'}, {100, "SECTR1", 'F'},
    {101, "SECTR2", 'F'}, {102, "HORCLR", 'F'}, {103, "HORLEN", 'F'}, {104, "HORWID", 'F'}, {105, "ICEFAC", 'F'},
    {106, "JRSDTN", 'E'}, {107, "LIFCAP", 'F'}, {108, "LITVIS", 'L'}, {109, "MARSYS", 'E'}, {110, "MLTYLT", 'I'},
    {111, "STATUS", 'L'}, {112, "NATION", 'A'}, {113, "VALDCO", 'F'}, {114, "NATCON", 'L'}, {115, "NATSUR", 'L'},
    {116, "VALSOU", 'F'}, {117, "NOBJNM", 'A'}, {118, "NATQUA", 'L'}, {119, "NMDATE", 'A'}, {120, "ORIENT", 'F'},
    {121, "PEREND", 'A'}, {122, "PERSTA", 'A'}, {123, "PICREP", 'A'}, {124, "CATWRK", 'E'}, {125, "PILDST", 'A'},
    {126, "PRCTRY", 'A'}, {127, "PRODCT", 'L'}, {128, "PUBREF", 'A'}, {129, "INFORM", 'A'}, {130, "RADWAL", 'A'},
    {131, "RADIUS", 'F'}, {132, "RECDAT", 'A'}, {133, "RECIND", 'A'}, {134, "RYRMGV", 'A'}, {135, "RESTRN", 'L'},
    {136, "SCAMAX", 'I'}, {137, "SCAMIN", 'I'}, {138, "SCVAL1", 'I'}, {139, "SCVAL2", 'I'}, {140, "SHIPAM", 'A'},
    {141, "SIGFRQ", 'I'}, {142, "SIGGEN", 'E'}, {143, "SIGSEQ", 'A'}, {144, "SOUACC", 'F'}, {145, "SDISMX", 'I'},
    {146, "SDISMN", 'I'}, {147, "SORDAT", 'A'}, {148, "SORIND", 'A'}, {149, "SURATH", 'A'}, {150, "SUREND", 'A'},
    {151, "SURSTA", 'A'}, {152, "SURTYP", 'L'}, {153, "TXTDSC", 'A'}, {154, "TS_TSP", 'A'}, {155, "TS_TSV", 'A'},
    {156, "T_ACWL", 'E'}, {157, "T_HWLW", 'A'}, {158, "T_MTOD", 'E'}, {159, "T_THDF", 'A'}, {160, "T_TINT", 'I'},
    {161, "T_TSVL", 'A'}, {162, "T_VAHC", 'A'}, {163, "TIMEND", 'A'}, {164, "TIMSTA", 'A'}, {165, "TOPSHP", 'E'},
    {166, "TRAFIC", 'E'}, {167, "VALACM", 'F'}, {168, "VALLMA", 'F'}, {169, "VALMAG", 'F'}, {170, "VALMXR", 'F'},
    {171, "VALNMR", 'F'}, {172, "VERACC", 'F'}, {173, "VERCLR", 'F'}, {174, "VERCCL", 'F'}, {175, "VERCOP", 'F'},
    {176, "VERCSA", 'F'}, {177, "VERDAT", 'E'}, {178, "VERLEN", 'F'}, {179, "WATLEV", 'E'}, {180, "CAT_TS", 'E'},
    {181, "PUNITS", 'E'}, {182, "CLSDEF", 'A'}, {183, "CLSNAM", 'A'}, {184, "SYMINS", 'A'}, {185, "NINFOM", 'A'},
    {186, "NPLDST", 'A'}, {187, "NTXTDS", 'A'}, {188, "HORDAT", 'E'}, {189, "POSACC", 'F'}, {190, "QUAPOS", 'E'},
};
// clang-format on

constexpr uint32_t kTableVersion = 1;

// Makes lookups indifferent to case: map keys and search terms both pass through it. The unsigned
// char cast keeps toupper defined for bytes above 127.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// One line of GDAL's CSV tables: comma separated, fields optionally in double quotes.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character; the second is skipped so
      // that it does not close the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cur += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r' && c != '\n') {
      // Line-end characters do not get here: getline leaves a carriage return on CRLF files, which
      // would otherwise stick to the last field.
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// A file that cannot be opened gives no rows, since the first getline fails; build then keeps the
// names it has.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    // A blank line from a CRLF file still holds a carriage return and passes this test; it becomes
    // a one-field row, which build drops for having fewer than three.
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(SplitCsv(line));
  }
  return rows;
}

bool FileExists(const std::string& p) {
  std::ifstream f(p);
  return f.good();
}

}  // namespace

// Returns the first folder that holds a readable s57objectclasses.csv, or an empty string; the
// other two tables are not checked for.
std::string S57TableFolder() {
  // Where GDAL's S-57 reader looks itself: S57_CSV, then GDAL's data folder.
  for (const char* var : {"S57_CSV", "GDAL_DATA"}) {
    const char* env = std::getenv(var);
    if (env && *env && FileExists(std::string(env) + "/s57objectclasses.csv")) return env;
  }
  for (const char* dir : {"/usr/share/gdal", "/usr/local/share/gdal"}) {
    if (FileExists(std::string(dir) + "/s57objectclasses.csv")) return dir;
  }
  return {};
}

// A constant set by hand, not derived from the table: whoever renumbers a code must raise
// kTableVersion in the same change, or the version stays as it was.
uint32_t TGdbDictionary::tableVersion() { return kTableVersion; }

void TGdbDictionary::build(const std::string& folder) {
  // The highest code plus one sizes the vectors so that a code indexes directly. Codes left out,
  // such as 163 to 167, keep a default record with code 0.
  int maxClass = 0, maxAttr = 0;
  for (const auto& e : kClassTable) maxClass = std::max(maxClass, e.code);
  for (const auto& e : kAttrTable) maxAttr = std::max(maxAttr, e.code);
  classes_.assign(maxClass + 1, ClassRecord{});
  attrs_.assign(maxAttr + 1, AttrRecord{});
  values_.assign(maxAttr + 1, {});
  for (const auto& e : kClassTable) {
    ClassRecord& r = classes_[e.code];
    r.code = e.code;
    r.record = static_cast<uint16_t>(e.category & 0x0F);
    r.acronym = e.acronym;
    r.name = e.acronym;
  }
  for (const auto& e : kAttrTable) {
    AttrRecord& r = attrs_[e.code];
    r.code = e.code;
    r.type = static_cast<AttrType>(e.type);
    r.acronym = e.acronym;
    r.name = e.acronym;
  }
  // Looked up by acronym for every field of every layer of a cell at ingest. In code order,
  // so that an acronym given twice names the lower code, as a scan of the table would.
  classByAcronym_.clear();
  attrByAcronym_.clear();
  for (const ClassRecord& r : classes_) {
    // emplace does not overwrite, which is what lets the lower code win; records with code 0 are
    // gaps and are skipped.
    if (r.code) classByAcronym_.emplace(Upper(r.acronym), r.code);
  }
  for (const AttrRecord& r : attrs_) {
    if (r.code) attrByAcronym_.emplace(Upper(r.acronym), r.code);
  }
  // Without the CSV tables the acronyms remain as names and valueName finds no texts.
  if (folder.empty()) return;

  // Names for the information dialog come from GDAL's own S-57 tables.
  for (const auto& row : ReadCsv(folder + "/s57objectclasses.csv")) {
    if (row.size() < 3) continue;
    // Columns are S-57 code, name, acronym. The acronym does the matching, as the S-57 number can
    // differ from the code here: a row 7,Beacon lateral,BCNLAT names class 3. Unknown acronyms
    // give 0 and are passed over.
    if (const int code = classCode(row[2])) classes_[code].name = row[1];
  }
  // The value table refers to attributes by S-57 number, so this map must be filled from the
  // attribute table before that file is read.
  std::map<int, int> attrByS57Code;
  for (const auto& row : ReadCsv(folder + "/s57attributes.csv")) {
    if (row.size() < 3) continue;
    if (const int code = attrCode(row[2])) {
      attrs_[code].name = row[1];
      attrByS57Code[std::atoi(row[0].c_str())] = code;
    }
  }
  for (const auto& row : ReadCsv(folder + "/s57expectedinput.csv")) {
    if (row.size() < 3) continue;
    const auto it = attrByS57Code.find(std::atoi(row[0].c_str()));
    const int id = std::atoi(row[1].c_str());
    // atoi gives 0 for text that is not a number, which drops rows with such an id; the limit of
    // 255 bounds how far a vector grows.
    if (it == attrByS57Code.end() || id <= 0 || id > 255) continue;
    auto& names = values_[it->second];
    if (names.size() <= static_cast<size_t>(id)) names.resize(id + 1);
    // A row 75,3,red for COLOUR, code 59 here, ends up in values_[59][3]; ids without a row are
    // empty strings.
    names[id] = row[2];
  }
}

// Codes start at 1, and a gap in the table is recognised by its record's code 0. The pointer leads
// into classes_ and holds until build runs again.
const ClassRecord* TGdbDictionary::classRecord(int code) const {
  if (code <= 0 || code >= static_cast<int>(classes_.size()) || classes_[code].code == 0) return nullptr;
  return &classes_[code];
}

// 0 can stand for unknown because no table entry has that code.
int TGdbDictionary::classCode(std::string_view acronym) const {
  const auto it = classByAcronym_.find(Upper(acronym));
  return it == classByAcronym_.end() ? 0 : it->second;
}

// Returns empty text, not null, for an unknown code, so callers can print it untested. The pointer
// belongs to the dictionary.
const char* TGdbDictionary::classAcronym(int code) const {
  const ClassRecord* r = classRecord(code);
  return r ? r->acronym.c_str() : "";
}

const char* TGdbDictionary::className(int code) const {
  const ClassRecord* r = classRecord(code);
  return r ? r->name.c_str() : "";
}

// -1 is used for an unknown code because 0 is a real category, that of DEPARE for one.
int TGdbDictionary::category(int code) const {
  const ClassRecord* r = classRecord(code);
  return r ? r->category() : -1;
}

const AttrRecord* TGdbDictionary::attrRecord(int code) const {
  if (code <= 0 || code >= static_cast<int>(attrs_.size()) || attrs_[code].code == 0) return nullptr;
  return &attrs_[code];
}

// drval1 and DRVAL1 both give 66; an unknown acronym gives 0, which attrRecord turns into null.
int TGdbDictionary::attrCode(std::string_view acronym) const {
  const auto it = attrByAcronym_.find(Upper(acronym));
  return it == attrByAcronym_.end() ? 0 : it->second;
}

const char* TGdbDictionary::attrAcronym(int code) const {
  const AttrRecord* r = attrRecord(code);
  return r ? r->acronym.c_str() : "";
}

// The name from s57attributes.csv, or the acronym when that row or file was absent.
const char* TGdbDictionary::attrName(int code) const {
  const AttrRecord* r = attrRecord(code);
  return r ? r->name.c_str() : "";
}

// attrCode is the dictionary's own code, 59 for COLOUR, and not the S-57 number. An id beyond the
// names read, or one skipped in the table, gives an empty string.
std::string TGdbDictionary::valueName(int attrCode, int value) const {
  if (attrCode <= 0 || attrCode >= static_cast<int>(values_.size()) || value <= 0) return {};
  const auto& names = values_[attrCode];
  return static_cast<size_t>(value) < names.size() ? names[value] : std::string();
}

// The tables are read once, here, so environment changes made later have no effect on this
// dictionary. A null name is stored as an empty string.
TCm93Dictionary::TCm93Dictionary(const char* name, const char* /*folder*/) : name_(name ? name : "") {
  build(S57TableFolder());
}

}  // namespace chart
