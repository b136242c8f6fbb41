/*
 * Keeps the instrument bars over the chart in step with the settings, the alarm state and the
 * route, and writes current values into them. UpdateInstrumentBars decides through RunBarRules
 * which bars exist; creating one runs SetupWindow, which places it, and Refresh later rewrites its
 * texts. The bars stand in columns and share InfoBarLayout: a bar's place is worked out once from
 * the heights of the bars it stands on, so those must be created first. A null pointer in the
 * TMapWindow means the bar is not there. NavRecord and RoutePoints are read under NavDataMutex.
 */
#include "dialogs/InstrumentBars.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <locale.h>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimerState.h"
#include "dialogs/TargetDialogs.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysColors.h"
#include "routes/PathEditing.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/ColourHelpers.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"
#include "userdata/TextFormats.h"

// Which tip the position bar was made with; when the wanted tip differs, RunBarRules deletes the
// bar and makes it again.
uint8_t PositionTipIsCursor = 0;
// The minute the date bar shows. -1 equals no real minute, so it forces the next Refresh to write
// the text.
int LastDateMinute = -1;
// The limit the cross-track gauges were last drawn with, kept to notice when the shaded band must
// be redrawn.
int32_t LastIndexDistance = 0;

namespace {

constexpr double kMetresPerNm = 1851.851852;
const char* const kDeg = "\xC2\xB0";  // the degree sign (UTF-8)

// printf into a string with the C locale's decimal point, whatever locale the process runs in.
std::string Fmt(const char* format, ...) {
  // Created once and kept. uselocale switches the calling thread only, so other threads keep their
  // decimal point, and the previous locale must be put back before returning. Should newlocale
  // fail, the text is formatted in the current locale; anything beyond 127 bytes is cut off.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t previous = cLocale ? uselocale(cLocale) : nullptr;
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (previous) uselocale(previous);
  return buffer;
}

// Zeros pad the number to five characters: 7.5 gives 007.5, so the text keeps its width as the
// bearing turns.
std::string Bearing(double degrees) { return Fmt("%05.1f ", degrees) + kDeg; }

// The distance texts of the bearing bar: whole miles from 100, one decimal from 10, metres
// below half a mile when the option is set, else two decimals.
std::string CursorDistanceText(double d) {
  if (d >= 100) return Fmt("%.f Nm", d);
  if (d >= 10) return Fmt("%.1f Nm", d);
  // With the option set, 0.25 miles is 462.96 metres and shows as "463 mtr"; without it the text
  // is "0.25 Nm".
  if (MetresBelowHalfMile && d < 0.5) return Fmt("%.f mtr", d * kMetresPerNm);
  return Fmt("%.2f Nm", d);
}

// Callers work on a copy, so the values they show belong together and the lock is not held while
// controls are updated.
TNavRecord CopyNavRecord() {
  NavDataLock lock(NavDataMutex);
  return NavRecord;
}

// Takes the pointer by reference so that the window's own member becomes null. A null bar is
// accepted, which lets the Delete functions below run through a column with gaps in it.
template <class T> void DeleteBar(T*& bar) {
  delete bar;
  bar = nullptr;
}

}  // namespace

// ---- TInstrumentBar ----

std::string TInstrumentBar::Text(int id) const {
  ui::Control* c = GetControl(id);
  return c ? c->GetText() : std::string();
}

// An id the template lacks is ignored, so Refresh needs no checks of its own.
void TInstrumentBar::SetText(int id, const std::string& text) {
  if (ui::Control* c = GetControl(id)) c->SetText(text);
}

ui::Rect TInstrumentBar::ParentClient() const {
  ui::Window* parent = GetParent();
  if (parent && parent->IsWindow()) return parent->GetClientRect();
  return {0, 0, 0, 0};
}

void TInstrumentBar::PlaceAt(int x, int y) {
  // Dialogs are placed on the screen: the client point of the parent is converted.
  ui::Window* parent = GetParent();
  const ui::Point at = parent && parent->IsWindow() ? parent->ClientToScreen({x, y}) : ui::Point{x, y};
  SetWindowPos(at.x, at.y, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOREDRAW | ui::SWP_NOACTIVATE);
}

// ---- Bearing bar ----

TBearingInfoDlg::~TBearingInfoDlg() { InfoBarLayout.BearingBarHeight = 0; }

void TBearingInfoDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAt(InfoBarLayout.BottomBarsLeft, ParentClient().bottom - BarHeight());
  // Published for the bars above. In a client area 600 high with bars 20 high, bearing stands at
  // 580, course at 560 and depth at 540. The destructor sets the height back to 0, so a bar made
  // afterwards closes the gap.
  InfoBarLayout.BearingBarHeight = BarHeight();
}

void TBearingInfoDlg::Refresh() {
  SetText(1501, Bearing(CursorBearing));
  float relative = static_cast<float>(CursorBearing) - SteeringHeading;
  // Bearing 10 with heading 350 gives -340, which becomes 20. One addition is enough while both
  // angles lie between 0 and 360.
  if (relative < 0) relative += 360;
  SetText(1502, Bearing(relative));
  SetText(1503, CursorDistanceText(CursorDistance));
}

// ---- Course/speed bar ----

TSOGCOGDlg::~TSOGCOGDlg() { InfoBarLayout.CourseBarHeight = 0; }

void TSOGCOGDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAt(InfoBarLayout.BottomBarsLeft, ParentClient().bottom - BarHeight() - InfoBarLayout.BearingBarHeight);
  InfoBarLayout.CourseBarHeight = BarHeight();
}

void TSOGCOGDlg::Refresh() {
  const TNavRecord nav = CopyNavRecord();
  // Course over ground wins when both it and the heading are switched on.
  SetText(1602, Bearing(BarShowsCog ? nav.cog : SteeringHeading));
  SetText(1601, Fmt("%.1f kt", nav.sog));
}

// ---- Date bar ----

TDateDlg::~TDateDlg() { InfoBarLayout.DateBarHeight = 0; }

void TDateDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAt(InfoBarLayout.TopBarsLeft, InfoBarLayout.PositionBarHeight);
  InfoBarLayout.DateBarHeight = BarHeight();
  // A newly made bar has no text yet, and without this reset Refresh would skip it if the minute
  // had already been shown by an earlier bar.
  LastDateMinute = -1;
  Refresh();
}

void TDateDlg::Refresh() {
  if (NowTm.tm_min == LastDateMinute) return;
  LastDateMinute = NowTm.tm_min;
  SetText(1801, Fmt("%02d.%02d.%02d   %02d:%02d", NowTm.tm_mday, NowTm.tm_mon + 1, NowTm.tm_year, NowTm.tm_hour,
                    NowTm.tm_min));
}

// ---- Cross-track gauge ----

TGaugeX::TGaugeX(ui::Window* parent, int id, int x, int y, int w, int h) : ui::Control(parent, id) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
}

void TGaugeX::SetValue(int v) {
  // An unchanged value causes no repaint; TRouteInfoDlg1::Refresh has to work around this when
  // only the limit changes.
  if (v == value_) return;
  value_ = v;
  if (IsWindow()) Invalidate(false);
}

void TGaugeX::Paint(ui::DC& dc, bool erase, const ui::Rect& rect) {
  (void)erase;
  (void)rect;
  ui::Rect r = GetClientRect();
  r.left += 2;
  r.top += 2;
  r.right -= 2;
  r.bottom -= 2;
  // At least 1, because both lengths below are divided by it.
  const int span = std::max(1, max_ - min_);
  ui::Brush light(ui::GetSysColor(ui::COLOR_3DLIGHT));
  // With the client area starting at 0, left is 2 here, so left + right - 2 is simply right; the
  // bottom works the same way.
  dc.FillRect({r.left, r.top, r.left + r.right - 2, r.top + r.bottom - 2}, &light);
  // The limit times 10 is on the scale of the bar itself: a limit of 5 gives 50, the same length
  // as a cross-track error of 0.050 miles. It stops at the top of the range, where the band fills
  // the gauge.
  const int band = std::min(ActiveIndexDistance * 10, max_) * (r.right - r.left) / span;
  if (band > 0) {
    ui::Brush shadow(ui::GetSysColor(ui::COLOR_BTNSHADOW));
    const int x = spacing_ ? r.left : r.right - band;
    dc.FillRect({x, r.top + 1, x + band, r.top + 1 + r.bottom - 4}, &shadow);
  }
  const int v = (r.right - r.left) * value_ / span;
  if (v > 0) {
    ui::Brush bar(colour_);
    // A nonzero spacing_ makes the bar grow from the left edge rightwards, zero from the right
    // edge leftwards. The shaded band follows the same rule and is drawn first, so the bar lies on
    // top of it.
    const int x = spacing_ ? r.left : r.right - v;
    dc.FillRect({x, r.top, x + v, r.top + r.bottom - 2}, &bar);
  }
}

// ---- Next-waypoint bar ----

TRouteInfoDlg1::~TRouteInfoDlg1() {
  InfoBarLayout.WaypointBarHeight = 0;
  starboard_.reset();
  port_.reset();
}

void TRouteInfoDlg1::SetupWindow() {
  TMapDialog::SetupWindow();
  // The template's control only marks the place: its screen rectangle is converted to dialog
  // coordinates and a gauge with the same id is created there. If the control is missing the
  // result is null, which is why Refresh tests both gauges.
  auto makeGauge = [this](int id, int spacing) {
    std::unique_ptr<TGaugeX> g;
    ui::Control* s = GetControl(id);
    if (!s || !s->IsWindow()) return g;
    const ui::Rect r = s->GetWindowRect();
    const ui::Point topLeft = ScreenToClient({r.left, r.top});
    g = std::make_unique<TGaugeX>(this, id, topLeft.x, topLeft.y, r.Width(), r.Height());
    g->SetRange(0, 100);
    g->SetLed(spacing, 50);
    g->Create();
    return g;
  };
  starboard_ = makeGauge(1904, 1);
  port_ = makeGauge(1905, 0);
  const ui::Rect client = ParentClient();
  PlaceAt(client.right - BarWidth(), client.bottom - BarHeight());
  InfoBarLayout.WaypointBarHeight = BarHeight();
}

void TRouteInfoDlg1::Refresh() {
  TWaypoint row{};
  int count, active;
  {
    // Row, count and active waypoint are taken under one lock so that they belong to the same
    // route. The row keeps its zeros when the active waypoint lies outside the route.
    NavDataLock lock(NavDataMutex);
    count = RoutePointCount;
    active = ActiveWaypoint;
    if (active >= 0 && active < count && active < kRouteRows) row = RoutePoints[active];
  }
  const bool validRow = active >= 0 && active < count && active < kRouteRows;
  // A row outside the loaded rows (a route replaced under us) shows no next leg.
  std::string course;
  if (!validRow || active == count - 1)
    course = Bearing(WaypointBearing) + "  ( end )  ";
  else
    course = Bearing(WaypointBearing) + "  ( " + Bearing(row.legBearing) + ")  ";
  course += row.forward ? "tur" : "ret";
  SetText(1901, course);

  const double d = WaypointDistance;
  if (MetresBelowHalfMile && d < 0.5) SetText(1902, Fmt("%.f mtr", d * kMetresPerNm));
  else if (d < 1.0) SetText(1902, Fmt("%.2f Nm", d));
  else SetText(1902, Fmt("%.1f Nm", d));

  if (RouteEditState.load() == 1) {
    // At the first row there is no leg to stray from: the limit becomes 0, which removes the
    // shaded band, and the error text is left untouched.
    if (ActiveWaypoint == 0) {
      ActiveIndexDistance = 0;
    } else {
      const float x = std::fabs(static_cast<float>(CrossTrackError));
      std::string t = MetresBelowHalfMile && x < 0.5f ? Fmt("%.f mtr", x * kMetresPerNm) : Fmt("%.2f Nm", x);
      t += CrossTrackError >= 0 ? " port" : " stbd";
      SetText(1903, t);
    }
  }

  // Thousandths of a mile, so an error of 0.05 gives 50, half of the gauge's range. The cap is
  // applied before the conversion, as a huge double would not fit an int.
  const int level = static_cast<int>(std::min(std::fabs(CrossTrackError * 1000.0), 1.0e6));
  const int c = ColourScheme >= 2 ? 191 : 255;
  int starboard = 0, port = 0;
  // Only the side the ship is off to gets a length, positive meaning port as in the text above;
  // the other gauge goes to 0. At row 0 both stay empty.
  if (ActiveWaypoint > 0) {
    if (CrossTrackError > 0) port = level;
    else starboard = level;
  }
  if (starboard_) starboard_->SetColor(ui::RGB(0, c, 0));
  if (port_) port_->SetColor(ui::RGB(c, 0, 0));
  // The detour over 1 is needed because SetValue ignores an equal value: a gauge resting at 0 goes
  // 0, 1, 0 and is redrawn with the new band.
  if (ActiveIndexDistance != LastIndexDistance) {
    // A value change repaints the gauge, and with it the new limit band.
    if (starboard_) starboard_->SetValue(1);
    if (port_) port_->SetValue(1);
    LastIndexDistance = ActiveIndexDistance;
  }
  if (starboard_) starboard_->SetValue(starboard);
  if (port_) port_->SetValue(port);
}

// ---- ETA bar ----

void TRouteInfoDlg2::SetupWindow() {
  TMapDialog::SetupWindow();
  const ui::Rect client = ParentClient();
  // Stands on the next-waypoint bar, or at the bottom when that bar is absent and its height is 0.
  PlaceAt(client.right - BarWidth(), client.bottom - BarHeight() - InfoBarLayout.WaypointBarHeight);
}

void TRouteInfoDlg2::Refresh() {
  // Turns a row into the waypoint number shown: row 3 reads as 4, but as 3 when the own position
  // has been inserted in the route.
  const int k = OwnPosInserted ? 0 : 1;
  float dist = WaypointDistance;
  int count;
  {
    NavDataLock lock(NavDataMutex);
    count = RoutePointCount;
    // WaypointDistance reaches to the active waypoint, and the legs from there to the selected one
    // are added: active 1 and selected 3 add rows 1 and 2. A selected waypoint at or before the
    // active one adds nothing.
    const int last = std::min({SelectedWaypoint, count, kRouteRows});
    for (int i = std::max(0, ActiveWaypoint); i < last; ++i) dist += RoutePoints[i].legDistance;
  }
  SetText(2006, Fmt("%d:", SelectedWaypoint + k));
  SetText(2007, SelectedWaypoint == count - 1 ? "end" : "");
  if (MetresBelowHalfMile && dist < 0.5f) {
    SetText(2004, Fmt("%.f", dist * kMetresPerNm));
    SetText(2001, "mtr");
  } else {
    SetText(2004, Fmt(dist < 1.0f ? "%.2f" : "%.1f", dist));
    SetText(2001, "Nm");
  }
  const float sog = CopyNavRecord().sog;
  const std::string active = Fmt("%d:  ", ActiveWaypoint + k);
  if (sog > 0) {
    const double t = dist / sog;
    // A speed just above zero gives no arrival time, as the time to go is guarded: the
    // seconds would not fit the clock.
    if (std::isfinite(t) && t < 2147483647.0 / 3600.0) {
      // Hours to seconds: 12 miles at 8 knots is 1.5 hours, or 5400 seconds from NowTime.
      const time_t eta = NowTime + static_cast<time_t>(t * 3600.0);
      struct tm local {};
      localtime_r(&eta, &local);
      // Beyond 24 hours the clock time alone would be ambiguous, so the day and month replace the
      // label.
      SetText(2002, t > 24 ? Fmt("%02d/%02d", local.tm_mday, local.tm_mon + 1) : std::string("ETA:"));
      SetText(2003, Fmt("%02d:%02d", local.tm_hour, local.tm_min));
    } else {
      SetText(2002, "ETA:");
      SetText(2003, ".......");
    }
    char duration[64];
    // This is the time to the active waypoint, unlike the arrival time above, which is for the
    // selected one.
    FormatDuration(WaypointDistance, sog, duration, sizeof duration);
    SetText(2005, active + duration);
  } else {
    SetText(2002, "ETA:");
    SetText(2003, ".......");
    SetText(2005, active + " .............. ");
  }
}

// ---- Position bar ----

TGPSPosDlg::~TGPSPosDlg() { InfoBarLayout.PositionBarHeight = 0; }

void TGPSPosDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAt(InfoBarLayout.TopBarsLeft, 0);
  InfoBarLayout.PositionBarHeight = BarHeight();
}

void TGPSPosDlg::Refresh() {
  const TNavRecord nav = CopyNavRecord();
  constexpr double kChartUnitDegrees = 8.381903171539305e-8;
  auto coord = [](double degrees, bool isLongitude) {
    char text[32];
    // A value outside any position would make the conversion undefined.
    if (!std::isfinite(degrees)) degrees = 0;
    degrees = std::clamp(degrees, -180.0, 180.0);
    // The formatter gets 600000 units per degree, so 60.5 degrees is 36300000. The limit of 180
    // gives 108000000, well inside 32 bits.
    FormatCoord(static_cast<int32_t>(degrees * 600000.0), text, isLongitude);
    return Cp1252ToUtf8(text);
  };
  SetText(2201, coord(nav.latitude, false));
  SetText(2202, coord(nav.longitude, true));
  SetText(2204, coord(CursorPosition.y * kChartUnitDegrees, false));
  SetText(2203, coord(CursorPosition.x * kChartUnitDegrees, true));
}

// ---- Depth bar ----

TDepthDlg::TDepthDlg(TMapWindow* w, int resourceId) : TInstrumentBar(w, resourceId) {
  const uint32_t face = ui::GetSysColor(ui::COLOR_BTNFACE);
  left_ = std::make_unique<TColorControl>(this, 2402, face);
  right_ = std::make_unique<TColorControl>(this, 2403, face);
  // Both swatches do the same: a click on either starts or stops the survey recording.
  OnNotify(2402, kSwatchClicked, [this] { SwatchClicked(); });
  OnNotify(2403, kSwatchClicked, [this] { SwatchClicked(); });
}

void TDepthDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAt(InfoBarLayout.BottomBarsLeft, ParentClient().bottom - BarHeight() - InfoBarLayout.BearingBarHeight -
                                            InfoBarLayout.CourseBarHeight);
  Refresh();
}

void TDepthDlg::Refresh() {
  const float depth = CopyNavRecord().depth;
  double value;
  const char* unit;
  if (!DepthNotMetric) {
    value = depth + DepthOffset.load();
    unit = " mtr";
  } else {
    // With a factor of 0.328 a depth of 10 gives 32.8 and counts as feet; a factor below 0.1 is
    // taken as fathoms.
    value = depth * DepthFactor * 10.0;
    unit = DepthFactor >= 0.1f ? " feet" : " fath";
  }
  SetText(2401, Fmt(value >= 100 ? "%.0f" : "%.1f", value) + unit);
  // The swatches blink because repeated calls find BlinkPhase on and off in turn. Sailing mode
  // keeps the right one from turning red and field mode the left one; with neither set, both do.
  if (SurveyRecording.load() && BlinkPhase) {
    const uint32_t red = ColorIndexToRgb(1);
    if (!SurveySailingMode.load()) right_->SetColor(red);
    if (!SurveyFieldMode.load()) left_->SetColor(red);
  } else {
    const uint32_t face = ui::GetSysColor(ui::COLOR_BTNFACE);
    left_->SetColor(face);
    right_->SetColor(face);
  }
}

void TDepthDlg::SwatchClicked() {
  const bool recording = !SurveyRecording.load();
  SurveyRecording.store(recording ? 1 : 0);
  // Set only when recording stops. The Refresh that follows then clears the red at once instead of
  // waiting for the next blink.
  if (!recording) SeabedBlockFlag.store(1);
  Refresh();
}

// ---- Wind bar ----

void TWindDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAt(InfoBarLayout.TopBarsLeft, InfoBarLayout.PositionBarHeight + InfoBarLayout.DateBarHeight);
  Refresh();
}

void TWindDlg::Refresh() {
  const TNavRecord nav = CopyNavRecord();
  SetText(2501, Fmt("%4.1f m/s  %03.0f ", nav.windSpeed, nav.windDirection) + kDeg);
}

// ---- Alarm box ----

void TAlarmDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  // Red with yellow text on a transparent text background.
  SetBkgndColor(kAlarmBrush);
  for (int id : {2701, 2702}) {
    ui::Control* c = GetControl(id);
    // The palette is set on the Qt widget itself, so a control without one is passed over.
    if (!c || !c->Inner()) continue;
    c->SetBkgndColor(kAlarmBrush);
    c->Invalidate(true);
    QPalette p = c->Inner()->palette();
    p.setColor(QPalette::WindowText, QColor(255, 255, 0));
    c->Inner()->setPalette(p);
    c->Inner()->setAutoFillBackground(false);
  }
  const ui::Rect client = ParentClient();
  PlaceAt(client.right - BarWidth(), client.top);
  Refresh();
}

void TAlarmDlg::Refresh() {
  // Each call flips the word, so the caller's rate of refreshing is the rate of blinking.
  textVisible_ = !textVisible_;
  SetText(2701, textVisible_ ? "Alarm" : "");
  // Several causes can hold at once; a lost GPS is named before a cross-track alarm, and the last
  // text stands for the rest.
  SetText(2702, GpsLostAlarm ? "Manglende GPS" : XteAlarm ? "Ruteavvik" : "Nytt WP / CTS");
}

// ---- Lifecycle ----

namespace {

// Creates the bar on the chart window with its tool tip; null when the window cannot be made.
template <class T> T* MakeBar(TMapWindow& w, const char* tip) {
  // SetupWindow runs inside Create, before the caller has stored the pointer. After a failure the
  // window's pointer stays null, so the next pass of the rules tries again.
  T* bar = new T(&w);
  if (tip) bar->SetTipText(tip);
  if (!bar->Create()) {
    delete bar;
    return nullptr;
  }
  if (tip && bar->Widget()) bar->Widget()->setToolTip(QString::fromUtf8(tip));
  return bar;
}

// Deleting a bar takes the bars stacked on it in its column with it.
void DeleteWind(TMapWindow& w) { DeleteBar(w.WindBar); }
void DeleteDate(TMapWindow& w) { DeleteBar(w.DateBar); DeleteWind(w); }
// Bars do not move once placed. When one goes, those stacked on it must go too, so that
// RunBarRules can make them again at their new place.
void DeletePosition(TMapWindow& w) { DeleteBar(w.PositionBar); DeleteDate(w); }
void DeleteDepth(TMapWindow& w) { DeleteBar(w.DepthBar); }
void DeleteCourse(TMapWindow& w) { DeleteBar(w.CourseSpeedBar); DeleteDepth(w); }
void DeleteBearing(TMapWindow& w) { DeleteBar(w.BearingBar); DeleteCourse(w); }
void DeleteEta(TMapWindow& w) { DeleteBar(w.WaypointEtaBar); }
void DeleteWaypoint(TMapWindow& w) { DeleteBar(w.NextWaypointBar); DeleteEta(w); }

// Brings the existing bars in line with the settings. Each column is handled from its base
// outwards: before a base bar is made, the bars stacked on it are deleted, and the later steps of
// the same pass make them again using its height.
void RunBarRules(TMapWindow& w) {
  if (AlarmActive && !w.AlarmBox) w.AlarmBox = MakeBar<TAlarmDlg>(w, nullptr);
  else if (!AlarmActive && w.AlarmBox) DeleteBar(w.AlarmBox);
  if (AlarmActive) {
    // An alarm must be seen: the program comes back from the task bar, and a target
    // dialog that stands where the alarm box shows gives way.
    if (!MainWindowVisible) MaximizeMainWindow();
    if (w.TargetDialog && !TargetDlgAtLeft) CloseTargetDialog(&w);
  }

  const uint8_t cursorTip = CursorPositionShown || CursorBearingState != 0;
  // The tip is fixed when the bar is made, so a changed tip means a new bar; the next step creates
  // it in this same pass.
  if (w.PositionBar && PositionBarOn && cursorTip != PositionTipIsCursor) DeletePosition(w);
  if (PositionBarOn && !w.PositionBar) {
    DeleteDate(w);
    w.PositionBar = MakeBar<TGPSPosDlg>(w, cursorTip ? "Cursor POSISJON" : "Egen POSISJON");
    PositionTipIsCursor = cursorTip;
  } else if (!PositionBarOn && w.PositionBar) {
    DeletePosition(w);
  }

  if (DateBarOn && !w.DateBar) {
    DeleteWind(w);
    w.DateBar = MakeBar<TDateDlg>(w, nullptr);
  } else if (!DateBarOn && w.DateBar) {
    DeleteDate(w);
  }

  if (WindBarOn && !w.WindBar) w.WindBar = MakeBar<TWindDlg>(w, nullptr);
  else if (!WindBarOn && w.WindBar) DeleteWind(w);

  const bool bearing = BearingMeasureOn || BearingBarOn;
  if (bearing && !w.BearingBar) {
    DeleteCourse(w);
    w.BearingBar = MakeBar<TBearingInfoDlg>(w, "PEILING (sann og relativ), DISTANSE");
  } else if (!bearing && w.BearingBar) {
    DeleteBearing(w);
  }

  const bool course = BarShowsCog || BarShowsHdt;
  if (course && !w.CourseSpeedBar) {
    DeleteDepth(w);
    w.CourseSpeedBar = MakeBar<TSOGCOGDlg>(w, "Egen KURS og FART");
  } else if (!course && w.CourseSpeedBar) {
    DeleteCourse(w);
  }

  if (DepthBarOn && !w.DepthBar) w.DepthBar = MakeBar<TDepthDlg>(w, nullptr);
  else if (!DepthBarOn && w.DepthBar) DeleteDepth(w);

  int fixQuality;
  {
    NavDataLock lock(NavDataMutex);
    fixQuality = NavRecord.fixQuality;
  }
  const bool routeShown = ActiveRouteId.load() != 0;
  // Making a route bar needs a fix and edit state 1, but keeping one needs only a route and its
  // setting. A bar already open therefore stays when the fix is lost.
  const bool mayCreate = routeShown && RouteEditState.load() == 1 && fixQuality != 0;
  if (!w.NextWaypointBar && mayCreate && RouteWpBarOn) {
    DeleteEta(w);
    w.NextWaypointBar = MakeBar<TRouteInfoDlg1>(w, "KURS / DISTANSE / AVVIK til neste WP");
  } else if (w.NextWaypointBar && (!routeShown || !RouteWpBarOn)) {
    DeleteWaypoint(w);
  }
  if (!w.WaypointEtaBar && mayCreate && RouteEtaBarOn) {
    w.WaypointEtaBar = MakeBar<TRouteInfoDlg2>(w, "DISTANSE / TID til valgt WP");
  } else if (w.WaypointEtaBar && (!routeShown || !RouteEtaBarOn)) {
    DeleteEta(w);
  }
}

}  // namespace

void UpdateInstrumentBars(TMapWindow& w) {
  RunBarRules(w);
  // A replace request deletes the whole column, and the second pass builds it again at once from
  // the current layout.
  if (TopBarsReplace || BottomBarsReplace) {
    if (TopBarsReplace) DeletePosition(w);
    if (BottomBarsReplace) DeleteBearing(w);
    TopBarsReplace = 0;
    BottomBarsReplace = 0;
    RunBarRules(w);
  }
  // Here the bars are only deleted; the next call of this function makes them again if the rules
  // still want them. The ETA bar goes with the waypoint bar it stands on.
  if (WaypointBarReplace) {
    DeleteWaypoint(w);
    WaypointBarReplace = 0;
  }
  if (EtaBarReplace) {
    DeleteEta(w);
    EtaBarReplace = 0;
  }
}

void DeleteInstrumentBars(TMapWindow& w) {
  DeleteBar(w.AlarmBox);
  // Deleting the base of each of the three columns takes the other bars along; the alarm box
  // belongs to no column and goes by itself.
  DeletePosition(w);
  DeleteBearing(w);
  DeleteWaypoint(w);
}

void RefreshShipBars(TMapWindow& w) {
  if (w.BearingBar) w.BearingBar->Refresh();
  if (w.PositionBar) w.PositionBar->Refresh();
  if (w.CourseSpeedBar) w.CourseSpeedBar->Refresh();
  // Cheap to call often, as the date bar writes its text only when the minute has changed.
  if (w.DateBar) w.DateBar->Refresh();
}

void RefreshRouteBars() {
  // There is no window argument here, so the global one is used, and nothing happens while it is
  // null.
  if (!TheMapWindow) return;
  if (TheMapWindow->NextWaypointBar) TheMapWindow->NextWaypointBar->Refresh();
  if (TheMapWindow->WaypointEtaBar) TheMapWindow->WaypointEtaBar->Refresh();
}
