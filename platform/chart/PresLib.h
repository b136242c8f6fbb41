#pragma once
// The presentation library: which symbolisation procedure draws which object class, and the
// table of procedures by code. The program plugs its own procedures in for some codes
// (setSymbProcedure returns the one registered before, so that it can put it back); every
// other code keeps the engine's own.
#include <cstdint>
#include <string>
#include <vector>

namespace chart {

class GdbObject;
class MapObject;
class TMapContext;
class TGdbDictionary;
struct SymbClassRule;

// The engine's procedure signature.
using SymbProcedure = void (*)(TMapContext* context, GdbObject* object, MapObject* geometry);

// Procedure codes. The program relies on 45, 147, 168 and 132; the rest are the engine's.
enum SymbProcedureCode : int {
  kSymbNone = 0,
  kSymbAreaFill = 1,       // land, built-up, lakes: a filled area with an outline style
  kSymbDepthArea = 2,      // depth and dredged areas, shaded by the context's contours
  kSymbCoastline = 3,      // coastline and shoreline constructions
  kSymbBoundary = 4,       // restricted, anchorage, cable, pipeline, caution areas, fairways
  kSymbStyledLine = 5,     // leading lines, tracks, cables, pipelines, fences
  kSymbLight = 6,
  kSymbBuoy = 7,
  kSymbBeacon = 8,
  kSymbTopmark = 9,        // topmarks and daymarks
  kSymbRock = 10,
  kSymbObstruction = 11,
  kSymbPointMark = 12,     // landmarks, piles, radar stations, fog signals, small marks
  kSymbNameText = 13,      // names of sea and land regions
  kSymbDepthContour = 45,
  kSymbPlainLine = 132,
  kSymbSoundings = 147,
  kSymbWreck = 168,
  kSymbProcedureCount = 256
};

class TPresLib {
 public:
  // name: the presentation's name ("INT1Pres"); folder: the dictionary folder. Neither is
  // needed to draw: the engine's symbolisation is built in. The newest library becomes the
  // one drawing contexts use.
  TPresLib(TGdbDictionary* dictionary, const char* name, const char* folder);
  ~TPresLib();
  TPresLib(const TPresLib&) = delete;
  TPresLib& operator=(const TPresLib&) = delete;

  // Registers procedure for code and returns the procedure registered before. A null
  // procedure puts the engine's own back; a code outside 0..255 changes nothing and
  // returns null.
  SymbProcedure setSymbProcedure(int code, SymbProcedure procedure);
  SymbProcedure symbProcedure(int code) const;
  static SymbProcedure engineProcedure(int code);

  // The procedure code for an object of a class and geometry kind (1 point, 2 line, 3 area,
  // 6 multi-point); kSymbNone for objects the engine does not draw.
  int procedureFor(int classCode, int geometryType) const;
  const SymbClassRule* ruleFor(int classCode) const;

  // Draws the object in the context through the procedure of its class; 1 when drawn.
  int Draw(TMapContext* context, GdbObject* object);

  const std::string& name() const { return name_; }
  TGdbDictionary* dictionary() const { return dictionary_; }

  // The library drawing contexts use: the newest one alive, else a built-in default.
  static TPresLib* current();

 private:
  TPresLib();  // the built-in default
  void BuildClassTable();

  TGdbDictionary* dictionary_ = nullptr;
  std::string name_;
  SymbProcedure procedures_[kSymbProcedureCount] = {};
  std::vector<const SymbClassRule*> rules_;  // by class code
  TPresLib* previous_ = nullptr;
};

}  // namespace chart
