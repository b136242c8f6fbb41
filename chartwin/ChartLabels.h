#pragma once
// Placed chart text labels: buoys, beacons and (with flashing lights) lights, drawn as
// boxed labels over the chart.
#include <cstdint>
#include <string>
#include <string_view>

namespace chartwin {

inline constexpr int kChartLabelCapacity = 500;
inline constexpr int kChartLabelCrowdLimit = 498;  // more labels than this: none at all
inline constexpr size_t kChartLabelTextMax = 40;
inline constexpr int kRaisedLabelLift = 12;  // pixels

// Class codes of the label query; the ninth (lights) only with flashing lights shown.
inline constexpr int32_t kLabelClassList[9] = {15, 17, 18, 20, 19, 11, 3, 3, 86};

// Attribute codes that make up a label.
inline constexpr int kAttrObjectName = 80;

}  // namespace chartwin

#pragma pack(push, 1)
struct TChartLabelRecord {
  char Text[41];
  int32_t X;  // client pixels
  int32_t Y;
  uint8_t Raised;  // the object had a name (attribute 80): drawn higher
};
#pragma pack(pop)
static_assert(sizeof(TChartLabelRecord) == 50);

namespace chartwin {

// Builds a label from an object's attributes in their stored order: the name (80) and the
// attributes 117, 58, 86 each followed by a blank, the signal group (72) without one.
class LabelTextBuilder {
 public:
  void Add(int attributeCode, std::string_view text);
  // The text cut to 40 bytes (never inside a UTF-8 sequence).
  std::string Text() const;
  bool Raised() const { return raised_; }

 private:
  std::string text_;
  bool raised_ = false;
};

// Collects label records, refusing a point identical to the previous label's and giving up
// (count 0) on a crowded view rather than overrunning the table.
class ChartLabelCollector {
 public:
  ChartLabelCollector(TChartLabelRecord* records, int capacity, int* count);
  void Clear();
  bool IsDuplicatePoint(int32_t x, int32_t y) const;
  // Returns false when the collection must stop (the view was too crowded: count is 0 then).
  // An empty text is not stored.
  bool Add(int32_t x, int32_t y, const std::string& text, bool raised);

 private:
  TChartLabelRecord* records_;
  int capacity_;
  int* count_;
};

// Where a record is drawn: raised labels 12 pixels higher.
inline int32_t LabelDrawY(const TChartLabelRecord& r) { return r.Raised ? r.Y - kRaisedLabelLift : r.Y; }

// The user colour index of labels: 6 by day and dusk, 3 in the evening and at night.
inline int LabelColourIndex(int colourScheme) { return colourScheme < 2 ? 6 : 3; }

}  // namespace chartwin
