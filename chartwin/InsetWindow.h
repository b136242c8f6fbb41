#pragma once
// The orientation inset: a small window at the chart window's top right that shows a
// coarser band around the chart window's centre with the own track. It has its own view
// (InsetView) and draws through the chart window's drawing operations in their inset mode.
// The left button zooms in at the cursor, the right button out, the middle one re-centres.
#include <cstdint>
#include <functional>

#include "platform/chart/GeoTypes.h"
#include "platform/ui/Window.h"

class TMapWindow;
namespace ui { class ClientDC; class Pen; }

inline constexpr int kInsetWidth = 400;
inline constexpr int kInsetHeight = 355;

class TXMapWindow : public ui::Window {
 public:
  // The chart window passes itself and an empty title.
  TXMapWindow(TMapWindow* parent, const char* title);
  ~TXMapWindow() override;

  void SetupWindow() override;
  // Rebuilds the inset's view around a point at a scale and asks for a full repaint.
  void RebuildView(const chart::GeoPoint& centre, double scale);

  void EvPaint() override;
  void EvSize(unsigned sizeType, ui::Size size) override;
  void EvMouseMove(unsigned modKeys, ui::Point p) override;
  void EvLButtonDown(unsigned modKeys, ui::Point p) override;
  void EvMButtonDown(unsigned modKeys, ui::Point p) override;
  void EvRButtonDown(unsigned modKeys, ui::Point p) override;

  ui::ClientDC* InsetDC = nullptr;
  int32_t Level = 7;
  double BandScale = 0;
  double DisplayScale = 0;
  chart::GeoPoint Centre{};
  chart::Rect ClientRect{-1, -1, -1, -1};
  chart::Point CursorPoint{0, 0};
  ui::Pen* FramePen = nullptr;
  // Where the own ship was last drawn in the inset (client pixels; y 0: not yet) and
  // whether it has been drawn since the inset was last painted.
  chart::Point LastOwnShipPoint{0, 0};
  uint8_t OwnShipShown = 0;

 private:
  TMapWindow* chartWindow_;
};

// The inset last set up; cleared when that inset goes.
extern TXMapWindow* TheInsetWindow;
// Width the inset takes at the chart window's right edge (its last painted width plus 6),
// 0 while there is none: the instrument bars keep clear of it.
extern int32_t InsetLayoutWidth;
// A mouse move over the inset cleared NoModalDialog; the chart window's next mouse move
// sets it back.
extern uint8_t NoModalDialogRestore;

// The own ship at window point p of the inset, with the track line from where it was last
// drawn (the timer calls it at every fix while the inset is open).
void DrawInsetOwnShip(TXMapWindow* inset, const chart::Point& p);

namespace chartwin {

using LevelHasData = std::function<bool(int level)>;

// The inset's level for a chart window at mainLevel: one band coarser, the world for band A,
// and for bands D..G the first coarser band down to B with chart data (B when none has).
int InsetLevelFor(int mainLevel, const LevelHasData& hasData);

struct InsetZoom {
  int Level;
  bool HalfScale;  // no more detailed band has data: same level and scales, half the display scale
};
InsetZoom InsetZoomIn(int level, const LevelHasData& hasData);
int InsetZoomOut(int level, const LevelHasData& hasData);

}  // namespace chartwin
