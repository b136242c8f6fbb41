#pragma once
// The instrument bars: small caption-less modeless dialogs lying over the edges of the chart
// window with live values as text (cursor bearing and distance, date and time, depth, wind,
// the alarm box, course and speed, own and cursor positions, the next waypoint with its
// cross-track gauge, and distance / ETA to a chosen waypoint).
//
// The bars never decide their own existence: UpdateInstrumentBars (called by the chart
// window's timer every half tick) creates, deletes and re-stacks them from the option bytes
// and states; whoever changes a value calls the bar's Refresh. GUI thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "chartwin/ChartDialogState.h"
#include "dialogs/ColorControl.h"
#include "dialogs/MapDialog.h"

class TMapWindow;

// The position bar's tool tip names the cursor (else the own ship).
extern uint8_t PositionTipIsCursor;
// The minute the date bar last wrote (-1: write at the next refresh).
extern int LastDateMinute;
// The lane half-width shown by the gauges at the last refresh of the next-waypoint bar.
extern int32_t LastIndexDistance;

// A bar: a TMapDialog that places itself when it is set up and remembers its tool tip.
class TInstrumentBar : public TMapDialog {
 public:
  TInstrumentBar(TMapWindow* mapWindow, int resourceId) : TMapDialog(mapWindow, resourceId) {}
  // The tool tip registered for the bar's window (empty: none).
  const std::string& TipText() const { return tip_; }
  void SetTipText(std::string tip) { tip_ = std::move(tip); }
  // The static's text ("" when the control is missing).
  std::string Text(int id) const;

 protected:
  void SetText(int id, const std::string& text);
  // Moves the bar to (x, y) of the parent's client area without activation, z-order change
  // or redraw.
  void PlaceAt(int x, int y);
  // The parent's client rectangle (empty without a parent).
  ui::Rect ParentClient() const;
  int BarHeight() const { return GetWindowRect().Height(); }
  int BarWidth() const { return GetWindowRect().Width(); }

 private:
  std::string tip_;
};

class TBearingInfoDlg : public TInstrumentBar {
 public:
  explicit TBearingInfoDlg(TMapWindow* w, int resourceId = 15) : TInstrumentBar(w, resourceId) {}
  ~TBearingInfoDlg() override;
  void SetupWindow() override;
  void Refresh();
};

class TSOGCOGDlg : public TInstrumentBar {
 public:
  explicit TSOGCOGDlg(TMapWindow* w, int resourceId = 16) : TInstrumentBar(w, resourceId) {}
  ~TSOGCOGDlg() override;
  void SetupWindow() override;
  void Refresh();
};

class TDateDlg : public TInstrumentBar {
 public:
  explicit TDateDlg(TMapWindow* w, int resourceId = 18) : TInstrumentBar(w, resourceId) {}
  ~TDateDlg() override;
  void SetupWindow() override;
  void Refresh();
};

// The self-painted cross-track gauge: the LED spacing is its growth direction (non-zero
// grows from the left edge, 0 from the right edge).
class TGaugeX : public ui::Control {
 public:
  TGaugeX(ui::Window* parent, int id, int x, int y, int w, int h);
  void SetRange(int minimum, int maximum) { min_ = minimum; max_ = maximum; }
  void SetLed(int spacing, int thickness) { spacing_ = spacing; thickness_ = thickness; }
  void SetColor(ui::COLORREF c) { colour_ = c; }
  ui::COLORREF GetColor() const { return colour_; }
  void SetValue(int v);
  int GetValue() const { return value_; }
  int GetSpacing() const { return spacing_; }
  void Paint(ui::DC& dc, bool erase, const ui::Rect& rect) override;

 private:
  int min_ = 0, max_ = 100, value_ = 0, spacing_ = 0, thickness_ = 0;
  ui::COLORREF colour_ = 0;
};

class TRouteInfoDlg1 : public TInstrumentBar {
 public:
  explicit TRouteInfoDlg1(TMapWindow* w, int resourceId = 19) : TInstrumentBar(w, resourceId) {}
  ~TRouteInfoDlg1() override;
  void SetupWindow() override;
  void Refresh();
  TGaugeX* StarboardGauge() const { return starboard_.get(); }
  TGaugeX* PortGauge() const { return port_.get(); }

 private:
  std::unique_ptr<TGaugeX> starboard_, port_;
};

class TRouteInfoDlg2 : public TInstrumentBar {
 public:
  explicit TRouteInfoDlg2(TMapWindow* w, int resourceId = 20) : TInstrumentBar(w, resourceId) {}
  void SetupWindow() override;
  void Refresh();
};

class TGPSPosDlg : public TInstrumentBar {
 public:
  explicit TGPSPosDlg(TMapWindow* w, int resourceId = 22) : TInstrumentBar(w, resourceId) {}
  ~TGPSPosDlg() override;
  void SetupWindow() override;
  void Refresh();
};

class TDepthDlg : public TInstrumentBar {
 public:
  explicit TDepthDlg(TMapWindow* w, int resourceId = 24);
  void SetupWindow() override;
  void Refresh();
  TColorControl* LeftSwatch() const { return left_.get(); }
  TColorControl* RightSwatch() const { return right_.get(); }

 private:
  void SwatchClicked();
  std::unique_ptr<TColorControl> left_, right_;  // 2402, 2403
};

class TWindDlg : public TInstrumentBar {
 public:
  explicit TWindDlg(TMapWindow* w, int resourceId = 25) : TInstrumentBar(w, resourceId) {}
  void SetupWindow() override;
  void Refresh();
};

class TAlarmDlg : public TInstrumentBar {
 public:
  explicit TAlarmDlg(TMapWindow* w, int resourceId = 27) : TInstrumentBar(w, resourceId) {}
  void SetupWindow() override;
  void Refresh();
  bool TextVisible() const { return textVisible_ != 0; }
  static constexpr ui::COLORREF kAlarmBrush = ui::RGB(255, 0, 0);
  static constexpr ui::COLORREF kAlarmText = ui::RGB(255, 255, 0);

 private:
  uint8_t textVisible_ = 0;
};

// Creates, deletes and re-stacks the chart window's bars from the options and states, then
// carries out the re-stacking requests. Called by the timer every half tick.
void UpdateInstrumentBars(TMapWindow& w);
// Deletes every bar of the chart window (its pointers become null).
void DeleteInstrumentBars(TMapWindow& w);
// Refreshes the bars that follow the own ship and the cursor (bearing, position, course/speed
// and date), as each drawing of the own ship does.
void RefreshShipBars(TMapWindow& w);
// Refreshes the open route bars, the next-waypoint bar first (route following's hook).
void RefreshRouteBars();
