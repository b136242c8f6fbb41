#pragma once
// The chart dictionary: the numeric codes of object classes and attributes that the program
// works with, the S-57 acronyms they stand for, their names for the information dialog, and
// each class's display category (the program's category switches 0..15).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace chart {

class TPresLib;

// Display categories (low four bits of a class record).
enum DisplayCategory : int {
  kCatBase = 0,          // coastline, land, depth areas, coverage, harbour works
  kCatTexts = 1,         // named sea and land regions
  kCatDangers = 2,       // wrecks, obstructions, rocks
  kCatAids = 3,          // buoys, beacons, topmarks, landmarks, fog signals
  kCatContours = 4,      // depth contours
  kCatRouteing = 5,      // traffic separation, fairways, tracks, ferry routes
  kCatSeabed = 6,        // seabed type, sand waves, weed
  kCatLights = 7,
  kCatCables = 8,        // cables and pipelines
  kCatAnchorages = 9,
  kCatRegulated = 10,    // restricted, military, fishing and other regulated areas
  kCatSoundings = 11,
  kCatLand = 12,         // buildings, roads, vegetation and other land features
  kCatHarbour = 13,      // harbour limits and facilities, berths
  kCatSmallCraft = 14,
  kCatOther = 15         // meta objects, tides, currents, magnetic data
};

// How an attribute's value is kept and read.
enum AttrType : char {
  kAttrEnum = 'E',     // one value of a code list (a byte)
  kAttrList = 'L',     // several values of a code list (count byte, then the bytes)
  kAttrFloat = 'F',
  kAttrInteger = 'I',
  kAttrText = 'A'      // S-57 'A' and 'S'
};

struct ClassRecord {
  int code = 0;
  uint16_t record = 0;  // low four bits: display category
  std::string acronym;  // S-57 acronym, e.g. "LIGHTS"
  std::string name;     // S-57 long name, e.g. "Light"
  int category() const { return record & 0x0F; }
};

struct AttrRecord {
  int code = 0;
  AttrType type = kAttrText;
  std::string acronym;  // e.g. "VALSOU"
  std::string name;     // e.g. "Value of sounding"
};

// Codes the program hard-wires.
namespace cls {
inline constexpr int BCNLAT = 3, LNDMRK = 9, BCNCAR = 11, BOYCAR = 15, BOYINB = 16, BOYISD = 17,
                     BOYLAT = 18, BOYSAW = 19, BOYSPP = 20, COALNE = 35, DEPARE = 44, DEPCNT = 45,
                     LNDARE = 78, LIGHTS = 86, SOUNDG = 147, WRECKS = 168, M_QUAL = 177, M_SREL = 193,
                     M_NSYS = 198, M_CSCL = 210, M_COVR = 217;
}
namespace att {
inline constexpr int LITCHR = 58, COLOUR = 59, DRVAL1 = 66, DRVAL2 = 67, QUASOU = 69, SIGGRP = 72,
                     OBJNAM = 80, SIGPER = 86, TECSOU = 92, SECTR1 = 100, SECTR2 = 101, STATUS = 111,
                     VALDCO = 113, VALSOU = 116, NOBJNM = 117, CATWRK = 124, INFORM = 129;
}

class TGdbDictionary {
 public:
  virtual ~TGdbDictionary() = default;

  // Class record by code; null for a code without one.
  const ClassRecord* classRecord(int code) const;
  // Code of an S-57 class acronym (any case); 0 when the dictionary has none.
  int classCode(std::string_view acronym) const;
  // Acronym and name of a class code ("" when unknown).
  const char* classAcronym(int code) const;
  const char* className(int code) const;
  // Display category of a class, -1 when the class has no record.
  int category(int code) const;
  // Largest class code in use (codes are 1..maxClassCode()).
  int maxClassCode() const { return static_cast<int>(classes_.size()) - 1; }

  const AttrRecord* attrRecord(int code) const;
  int attrCode(std::string_view acronym) const;
  const char* attrAcronym(int code) const;
  const char* attrName(int code) const;
  int maxAttrCode() const { return static_cast<int>(attrs_.size()) - 1; }

  // Meaning of a code-list value ("port-hand lateral mark"); empty when unknown.
  std::string valueName(int attrCode, int value) const;

  void SetPresentation(TPresLib* presLib) { presLib_ = presLib; }
  TPresLib* presentation() const { return presLib_; }

  // Identifies the code assignment; ingest caches made with another one are not used.
  static uint32_t tableVersion();

 protected:
  TGdbDictionary() = default;
  // Fills the tables from the built-in code table and GDAL's S-57 tables for the names.
  void build(const std::string& s57Folder);

 private:
  std::vector<ClassRecord> classes_;  // by code; code 0 unused
  std::vector<AttrRecord> attrs_;     // by code
  std::vector<std::vector<std::string>> values_;  // by attribute code, then value
  std::unordered_map<std::string, int> classByAcronym_;  // upper-case acronym to code
  std::unordered_map<std::string, int> attrByAcronym_;
  TPresLib* presLib_ = nullptr;
};

class TCm93Dictionary : public TGdbDictionary {
 public:
  // name and folder are the program's dictionary name and folder; the names of classes,
  // attributes and values come from GDAL's S-57 tables (S57_CSV or GDAL's data folder).
  TCm93Dictionary(const char* name, const char* folder);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Folder of GDAL's S-57 tables (s57objectclasses.csv and the others); empty when not found.
std::string S57TableFolder();

}  // namespace chart
