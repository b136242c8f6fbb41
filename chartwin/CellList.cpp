// Reading the chart-cell list and outlining its cells on the chart.
#include "chartwin/CellList.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowChart.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/ColorsMap.h"
#include "platform/os/Paths.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"

namespace {

// The list's Mercator metres are on the sphere of radius 6378388 m.
constexpr double kMetresToRadians = 1.5677942451917318e-7;
constexpr double kRadToDeg = 57.295779;

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Clear(ChartCellList& list) {
  for (int16_t& c : list.Counts) c = 0;
  list.Block.reset();
  list.Held = 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The list is emptied first and filled only after the header and the allocation have succeeded, so
// a false return leaves the counts 0 and no block.
bool LoadChartCellList(const char* folder, ChartCellList& list) {
  Clear(list);
  std::string path = folder ? folder : "";
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  path += "chrlist.bin";
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(os::MapPath(path).c_str(), "rb"));
  if (!f) return false;

  uint8_t header[kChartCellListHeaderSize];
  if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) return false;
  int16_t counts[kChartCellGroups];
  size_t sum = 0;
  for (int g = 0; g < kChartCellGroups; ++g) {
    counts[g] = static_cast<int16_t>(Le16(header + 2 * g));
    // A negative count is no list the engine writes; trusting it would misplace every group.
    if (counts[g] < 0) return false;
    sum += static_cast<size_t>(counts[g]);
  }
  if (sum == 0) return false;

  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[sum * kChartCellRecordSize]);
  if (!block) return false;
  const size_t bytes = std::fread(block.get(), 1, sum * kChartCellRecordSize, f.get());
  std::memcpy(list.Counts, counts, sizeof counts);
  list.Block = std::move(block);
  // A short read is not a failure. The division drops a partly read last record: 100 bytes give
  // Held 3, and the remaining 19 bytes are ignored.
  list.Held = bytes / kChartCellRecordSize;
  return true;
}

// Groups lie one behind the other, so a record's position is its index plus the counts of the
// groups before it. With counts 2, 3, ... index 2 of group 1 is record 4, which is present only
// when Held is at least 5.
bool GetChartCell(const ChartCellList& list, int group, int index, ChartCellRecord& out) {
  if (group < 0 || group >= kChartCellGroups || !list.Block) return false;
  if (index < 0 || index >= list.Counts[group]) return false;
  size_t n = static_cast<size_t>(index);
  for (int g = 0; g < group; ++g) n += static_cast<size_t>(list.Counts[g]);
  if (n >= list.Held) return false;
  const uint8_t* r = list.Block.get() + n * kChartCellRecordSize;
  out.X0 = Le32(r);
  out.Y0 = Le32(r + 4);
  out.X1 = Le32(r + 8);
  out.Y1 = Le32(r + 12);
  out.Scale = Le16(r + 16);
  out.Producer = r[18];
  std::memcpy(out.Name, r + 19, 8);
  out.Name[8] = '\0';
  return true;
}

// Counts stay as they were; GetChartCell still refuses every index because the block is gone.
void FreeChartCellList(ChartCellList& list) {
  list.Block.reset();
  list.Held = 0;
}

// Inverts the spherical Mercator projection: longitude is x over the radius, latitude is 2
// atan(exp(y / radius)) - pi/2. So x = 6378388 gives about 57.2958 degrees, and y = 0 gives
// latitude 0. deg2nrm then turns the degrees into chart units.
chart::GeoRect CellGeoRect(const ChartCellRecord& c) {
  auto lon = [](int32_t x) { return chart::deg2nrm(x * kMetresToRadians * kRadToDeg); };
  auto lat = [](int32_t y) {
    return chart::deg2nrm((2.0 * std::atan(std::exp(y * kMetresToRadians)) - 1.5707963267948966) * kRadToDeg);
  };
  return {lon(c.X0), lat(c.Y0), lon(c.X1), lat(c.Y1)};
}

// Level 7 comes before level 0 and takes the two lowest groups. Level 0 takes groups 0, 1 and 2,
// so bits 2, 3 and 4 are set and the mask is 28. The shift by 2 must match the one in
// CellLimitMaskHasGroup.
int32_t CellLimitMaskFor(int level) {
  auto groups = [](std::initializer_list<int> gs) {
    int32_t m = 0;
    for (int g : gs) m |= 1 << (2 + g);
    return m;
  };
  switch (level) {
    case 7: return groups({0, 1});
    case 0: return groups({0, 1, 2});
    case 1: return groups({1, 2, 3});
    case 2: return groups({2, 3, 4});
    case 3: return groups({3, 4, 5});
    case 4: return groups({4, 5});
    case 5: return groups({5});
    default: return 0;
  }
}

namespace {

// The texts of one cell, written from its north-west corner downwards, each only where it
// fits inside the outline.
void WriteCellTexts(ui::DC& dc, const ChartCellRecord& cell, chart::Point a, chart::Point b) {
  // Point a is the south-west corner and b the north-east one; window y grows northwards here, so
  // lines move down by subtracting from b.y.
  const int w = b.x - a.x, h = b.y - a.y;
  const int x = a.x + 10;
  int o = 8;  // from the top edge to the top of the next line
  // Writes one line when it is narrow enough for the cell and heightFits accepts its height;
  // answers whether it was written and the line's height.
  auto write = [&](const std::string& text, auto heightFits) {
    const ui::Size e = dc.GetTextExtent(text);
    const bool fits = !text.empty() && e.cx + 10 < w && heightFits(e.cy);
    // The caller has set TA_BOTTOM, so y names the bottom of the line: a name 12 high with o = 8
    // is anchored 20 below b.y.
    if (fits) dc.TextOut(x, b.y - o - e.cy, text);
    return std::pair<bool, int>{fits, e.cy};
  };
  // The offset advances by the line's height even when the name was not written, so the scale
  // keeps its place.
  o += write(cell.Name, [&](int th) { return th + 16 < h; }).second;

  const chart::HosEntry* hosts = chart::LoadHostTable();
  if (!hosts || cell.Producer >= chart::_nHosNum) return;
  auto roomBelow = [&](int th) { return o + 2 * th < h; };
  o += write(std::to_string(cell.Scale * 1000), roomBelow).second;
  const chart::HosEntry& host = hosts[cell.Producer];
  if (!write(host.longName ? host.longName : "", roomBelow).first) write(host.shortName ? host.shortName : "", roomBelow);
}

}  // namespace

void TMapWindowChart::DrawChartCellLimits(ui::DC* dc, const chart::Rect* windowRect, const char* folder) {
  if (!dc || !windowRect) return;
  const chartwin::ChartPassSettings s = PassSettings();
  // A rotated, following chart shows no cell limits: the outlines would be axis-parallel
  // boxes over a turned chart.
  if (!s.NorthUp && s.FollowShip) return;

  const ui::COLORREF colour = ui::PALETTEINDEX(chart::_anSp57ColorsMap[4]);
  ui::Pen pen(ui::PS_SOLID, 0, colour);
  ui::Font font("Arial", -12, 100);
  ui::GdiObject* oldBrush = dc->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  ui::GdiObject* oldPen = dc->SelectObject(&pen);
  ui::GdiObject* oldFont = dc->SelectObject(&font);
  const ui::COLORREF oldText = dc->SetTextColor(colour);
  const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
  const unsigned oldAlign = dc->SetTextAlign(ui::TA_BOTTOM);

  // Cells are clipped to this larger rectangle, so the cut edges of a cell that runs on beyond
  // windowRect are drawn outside it.
  const chart::Rect grown{windowRect->left - 10, windowRect->top - 10, windowRect->right + 10,
                          windowRect->bottom + 10};
  const chart::GeoRect view = MainView.WindowRectToGeo(grown);
  CellLimitMask = CellLimitMaskFor(Level);
  if (CellLimitMask != 0) {
    ChartCellList list;
    if (LoadChartCellList(folder, list)) {
      for (int g = 0; g < kChartCellGroups; ++g) {
        if (!CellLimitMaskHasGroup(CellLimitMask, g)) continue;
        for (int i = 0; i < list.Counts[g]; ++i) {
          ChartCellRecord cell;
          // Records are stored in order, so once one is past Held the rest of the group is too.
          if (!GetChartCell(list, g, i, cell)) break;
          chart::GeoCover cover = view & CellGeoRect(cell);
          for (const chart::GeoRect& piece : cover) {
            const chart::Point a = MainView.GeoToWindow({piece.xmin, piece.ymin});
            const chart::Point b = MainView.GeoToWindow({piece.xmax, piece.ymax});
            dc->Rectangle(a.x, a.y, b.x, b.y);
            // Texts are fitted to the clipped piece, not the whole cell, so they stand at the
            // corner of the part in view.
            WriteCellTexts(*dc, cell, a, b);
          }
          cover.clear();
        }
      }
      FreeChartCellList(list);
    }
  }

  // The old objects go back before the pen and font are destroyed at the end of the function,
  // since a GDI object must not be deleted while it is selected.
  dc->SetTextAlign(oldAlign);
  dc->SetBkMode(oldBk);
  dc->SetTextColor(oldText);
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
