#pragma once
// Chart objects as queries return them: class code, attributes, geometry and components.
// An object holds its cell's data alive, so objects (and their copies) stay valid after the
// query is closed and after the cell was evicted from memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/GeoTypes.h"

namespace chart {

class Map;
struct CellData;

// One attribute of an object. Numbers are in the units the program reads: VALSOU (116) in
// decimetres, SIGPER (86) in tenths of a second, VALDCO (113), DRVAL1/2 (66, 67) in metres,
// sector limits (100, 101) in degrees. Texts show the value as the cell gives it (depths in
// metres, periods in seconds, code lists as their numbers separated by commas).
class GdbAttribute {
 public:
  GdbAttribute() = default;
  int code() const { return code_; }
  char type() const { return type_; }
  // The value as a number: numbers as they are, a code list's first value, a text read as a
  // number (NaN when it is none).
  float asFloat() const;
  // First value of a code list, the value of a number (truncated); 0 when there is none.
  int asInt() const;
  // Code values as a count byte followed by the values; an enumerated value is a list of
  // one. Null for numbers and texts.
  const uint8_t* asList() const;
  // Two-step text: with a null buffer (or size 0) the length; otherwise copies at most
  // size - 1 characters and a terminating zero, returning the length copied. style is the
  // program's -5 (plain text), kept for the calls that pass it.
  int text(char* buffer, int size, int style = -5) const;
  const std::string& text() const { return text_; }
  // Pointer to the value: a float for numbers, the list for code values, the terminated
  // text for texts.
  const void* value() const;

  // Builds an attribute (the chart database uses these).
  static GdbAttribute Number(int code, char type, float v, std::string text);
  static GdbAttribute Codes(int code, char type, std::vector<uint8_t> values, std::string text);
  static GdbAttribute Text(int code, std::string text);

 private:
  int code_ = 0;
  char type_ = 'A';
  float number_ = 0;
  std::vector<uint8_t> list_;  // count, values
  std::string text_;
};

// An object's geometry projected into a view: window coordinates (through the map and its
// view transform), bounding box in window coordinates.
class MapObject {
 public:
  enum Type : int { kNone = 0, kPoint = 1, kLine = 2, kArea = 3, kMultiPoint = 6 };
  // mode 1: window coordinates; maxPoints -1: no limit (kept for the program's calls).
  explicit MapObject(int mode = 1, int maxPoints = -1) : mode_(mode), maxPoints_(maxPoints) {}
  void clear();

  int type() const { return type_; }
  // Point geometry: the point.
  const Point& point() const { return points_.empty() ? origin_ : points_[0]; }
  // All points; lines and areas are split into parts (polylines, or closed rings with the
  // outer ring first), each the points from partStart(i) to partStart(i + 1) - 1.
  const std::vector<Point>& points() const { return points_; }
  int partCount() const { return static_cast<int>(parts_.size()); }
  int partStart(int i) const { return i < partCount() ? parts_[i] : static_cast<int>(points_.size()); }
  // Multi-point: one depth per point, decimetres; a value above 12000 is (v - 12000) metres.
  const std::vector<int32_t>& depths() const { return depths_; }
  int count() const { return static_cast<int>(points_.size()); }
  const Rect& bbox() const { return bbox_; }  // x0, y0, x1, y1 (minimum first)

  // Filled by GdbObject::geometry.
  void begin(Type t) { clear(); type_ = t; }
  void startPart() { parts_.push_back(static_cast<int>(points_.size())); }
  void add(const Point& p, int32_t depth = 0);
  void finish();

 private:
  int mode_, maxPoints_;
  int type_ = kNone;
  std::vector<Point> points_;
  std::vector<int> parts_;
  std::vector<int32_t> depths_;
  Rect bbox_;
  Point origin_;
};

class GdbObject {
 public:
  GdbObject() = default;
  GdbObject(std::shared_ptr<const CellData> cell, uint32_t index, bool reachedThroughMaster);
  virtual ~GdbObject();
  GdbObject(const GdbObject&);
  GdbObject& operator=(const GdbObject&);

  int classCode() const { return classCode_; }
  // A copy the caller owns (delete through the virtual destructor).
  virtual GdbObject* copy() const { return new GdbObject(*this); }

  // The per-object test: nonzero for an object that the query also delivers through its
  // master (a light, topmark or fog signal right after its buoy or beacon). Such objects are
  // to be skipped by walks that visit the components of their masters.
  int excluded() const { return throughMaster_ ? 1 : 0; }

  // Attributes: by code (null when the object lacks it), or in stored order (name first,
  // then as the cell lists them), null at the end.
  const GdbAttribute* attribute(int code) const;
  const GdbAttribute* firstAttribute();
  const GdbAttribute* nextAttribute();
  int attributeCount() const;
  const std::vector<GdbAttribute>& attributes() const;

  // The geometry within a chart rectangle, projected by the map (and its view) into out;
  // nonzero when the object has geometry there. Lines and areas far larger than the
  // rectangle are cut to a margin around it so that window coordinates stay in range.
  int geometry(const Map* map, const GeoRect& rect, MapObject* out) const;
  // Geographic points: with a null buffer the number of points; otherwise fills at most size
  // points and returns how many. Points, then line and area vertices, in order.
  int geoPoints(GeoPoint* buffer, int size) const;
  // Geometry kind as stored: MapObject::Type.
  int geometryType() const;
  // Chart-unit bounding box.
  GeoRect bounds() const;
  // An area whose outline is not all shore (the world coastlines' pieces of land and lake,
  // closed along the edges of their bins): to be filled, never stroked.
  bool fillOnly() const;
  // Scale limits (S-57 SCAMIN, SCAMAX; 0 when absent).
  int32_t scamin() const;
  int32_t scamax() const;

  // Components (slave objects: lights, topmarks, fog signals of a buoy or beacon), null at
  // the end. They live as long as this object.
  GdbObject* firstComponent();
  GdbObject* nextComponent();
  int componentCount() const;

  // Name text: the class name, and the object's name when it has one ("Light: Thomas
  // Point"). Listing text: a header line with the class, then one line per attribute
  // ("Colour: white"). Both two-step as GdbAttribute::text.
  int nameText(char* buffer, int size, int style = -5) const;
  int attrText(char* buffer, int size, int style = -5) const;
  std::string nameText() const;
  std::string attrText() const;

  // Cell name (e.g. "US4MD81M"), empty for the world coastlines.
  std::string cellName() const;

 private:
  void decode() const;
  std::shared_ptr<const CellData> cell_;
  uint32_t index_ = 0;
  int classCode_ = 0;
  bool throughMaster_ = false;
  mutable bool decoded_ = false;
  mutable std::vector<GdbAttribute> attrs_;
  int attrCursor_ = 0;
  mutable std::vector<std::unique_ptr<GdbObject>> components_;
  mutable bool componentsBuilt_ = false;
  int componentCursor_ = 0;
};

}  // namespace chart
