#include "dialogs/TideCurve.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/chart/ColorsMap.h"
#include "platform/tides/TideWave.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "shell/Palette.h"

int SummerTimeHours(int day, int month, int year) {
  // Noon of the day shown, in local time: whether summer time is in force then, not whether
  // the zone has summer time at all (in winter the times would show an hour late).
  std::tm noon{};
  noon.tm_mday = day;
  noon.tm_mon = month - 1;
  noon.tm_year = year - 1900;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  if (mktime(&noon) == static_cast<time_t>(-1)) return 0;
  return noon.tm_isdst > 0 ? 1 : 0;
}

int SummerTimeHours(const TideWave& wave) {
  TideDate date{};
  wave.GetPredictionDate(date);
  return SummerTimeHours(date.day, date.month, date.year);
}

CurveReading ReadCurveAt(int clientX, int innerWidth, int pointCount, int summer) {
  const int last = pointCount > 0 ? pointCount - 1 : 0;
  const int x = clientX - 5;
  char text[16];
  // The curve spans the inner width only; beyond it the day is over (the margin would
  // otherwise read as the next day's first hour and as points past the curve's end).
  if (x <= 0 || innerWidth <= 0) return {"00:00", 0};
  if (x >= innerWidth) return {"24:00", last};
  const double hourWidth = innerWidth / 24.0;
  const int hour = static_cast<int>(x / hourWidth);
  const int minute = static_cast<int>((x - hour * hourWidth) / hourWidth * 60.0);
  int shown = static_cast<int>(x / hourWidth + summer);
  if (shown >= 24) shown -= 24;
  std::snprintf(text, sizeof text, "%02i:%02i", shown, minute);
  int point = static_cast<int>(static_cast<long long>(pointCount) * x / innerWidth);
  if (point > last) point = last;
  return {text, point};
}

TGraphWindow::TGraphWindow(ui::Window* parent, int id) : ui::Control(parent, id) {}

void TGraphWindow::SetupWindow() {
  ui::Control::SetupWindow();
  SetCursor(kCursorResource);
  SetNoBackground();
}

void TGraphWindow::Paint(ui::DC& dc, bool erase, const ui::Rect& rect) {
  (void)erase;
  (void)rect;
  DrawCurve(dc, GetClientRect());
}

namespace {

int MinuteOf(const TideTime& t) { return t.hour * 60 + t.minute; }

}  // namespace

void TGraphWindow::DrawCurve(ui::DC& dc, const ui::Rect& r) {
  ui::Palette* oldPalette = ChartPalette ? dc.SelectPalette(ChartPalette) : nullptr;
  dc.RealizePalette();
  const int W = r.Width() - 10, H = r.Height() - 10;
  const int bottom = r.bottom;

  ui::Brush black(ui::RGB(0, 0, 0));
  dc.FillRect(r, &black);
  const ui::Rect inner{r.left + 5, r.top + 5, r.right - 5, r.bottom - 5};
  ui::Brush grey(ui::RGB(70, 70, 70));
  dc.FillRect(inner, &grey);
  if (W <= 0 || H <= 0) {
    if (oldPalette) dc.SelectPalette(oldPalette);
    return;
  }

  if (wave_) {
    ui::Brush twilight(chart::MapColour(12));
    ui::Brush day(chart::MapColour(14));
    TideTime rise{}, set{}, dawn{}, dusk{};
    wave_->GetSunRize(rise);
    wave_->GetSunSet(set);
    wave_->GetBeginTwilight(dawn);
    wave_->GetEndTwilight(dusk);
    auto xAt = [&](int minutes) { return 5 + minutes * W / 1440; };
    auto span = [&](const TideTime& from, const TideTime& to, ui::Brush& brush) {
      if (from.hour < 0 || to.hour < 0) return;
      const int a = MinuteOf(from), b = MinuteOf(to);
      if (a <= b) {
        dc.FillRect({r.left + xAt(a), inner.top, r.left + xAt(b), inner.bottom}, &brush);
      } else {
        // Light that ends after midnight (a northern summer night): the evening and the
        // morning of the day are lit, the hours between are not.
        dc.FillRect({r.left + xAt(a), inner.top, r.left + xAt(1440), inner.bottom}, &brush);
        dc.FillRect({r.left + xAt(0), inner.top, r.left + xAt(b), inner.bottom}, &brush);
      }
    };
    const bool haveSun = rise.hour >= 0 && set.hour >= 0;
    const bool haveTwilight = dawn.hour >= 0 && dusk.hour >= 0;
    if (!haveTwilight && haveSun) dc.FillRect(inner, &twilight);
    span(dawn, dusk, twilight);
    span(rise, set, day);
    if (rise.hour < 0 && set.hour < 0 && dawn.hour < 0 && dusk.hour < 0) {
      // Midnight sun or polar night: the season of the station's hemisphere decides.
      const int month = wave_->GetPredictionMonth();
      const bool northSummer = month >= 5 && month <= 9;
      const bool north = wave_->GetPortLat() > 0;
      if (north == northSummer) dc.FillRect(inner, &day);
    }
  }

  ui::Pen gridPen(ui::PS_SOLID, 1, ui::RGB(150, 150, 150));
  ui::GdiObject* oldPen = dc.SelectObject(&gridPen);
  for (int i = 1; i <= 23; ++i) {
    const int x = r.left + static_cast<int>(i * W / 24.0 + 5);
    dc.MoveTo(x, inner.top);
    dc.LineTo(x, inner.bottom);
  }
  for (int i = 0; i <= 5; ++i) {
    const int y = static_cast<int>(bottom - i * H * 0.2 - 5);
    dc.MoveTo(inner.left, y);
    dc.LineTo(inner.right, y);
  }

  const int zone = wave_ ? wave_->GetTimeZone() : 0;
  const time_t now = clock_ ? clock_ : std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  double nowHours = utc.tm_hour + utc.tm_min / 60.0 - zone;
  // The station's day runs 0..24 h; the line shows the time of day there.
  nowHours = std::fmod(nowHours + 48.0, 24.0);
  ui::Pen nowPen(ui::PS_SOLID, 1, ui::RGB(255, 0, 0));
  dc.SelectObject(&nowPen);
  const int nowX = r.left + static_cast<int>(nowHours * W / 24 + 5);
  dc.MoveTo(nowX, inner.top);
  dc.LineTo(nowX, inner.bottom);

  const int n = wave_ ? wave_->GetNumPoints() : 0;
  if (n >= 2) {
    int maxIndex = 0;
    const float highest = wave_->GetMaxValue(maxIndex);
    // A day that never rises above datum still gets a one-metre scale.
    double metres = std::ceil(highest / 100.0);
    if (!(metres >= 1)) metres = 1;
    const double s = H / (metres * 100.0);
    ui::Pen curvePen(ui::PS_SOLID, 2, ui::RGB(255, 0, 0));
    dc.SelectObject(&curvePen);
    for (int i = 0; i < n; ++i) {
      const int x = r.left + 5 + static_cast<int>(std::ceil(static_cast<double>(i) * W / (n - 1)));
      const double y = bottom - 5 - std::ceil(wave_->GetPoint(i) * s);
      const int yi = static_cast<int>(std::fmax(-1e6, std::fmin(1e6, y)));
      if (i == 0) dc.MoveTo(x, yi);
      else dc.LineTo(x, yi);
    }
  }
  dc.SelectObject(oldPen);
  if (oldPalette) dc.SelectPalette(oldPalette);
}

void TGraphWindow::EvMouseMove(unsigned modKeys, ui::Point p) {
  (void)modKeys;
  const ui::Rect r = GetClientRect();
  const int n = wave_ ? wave_->GetNumPoints() : 0;
  const CurveReading reading = ReadCurveAt(p.x, r.Width() - 10, n, wave_ ? SummerTimeHours(*wave_) : 0);
  auto* dialog = dynamic_cast<ui::Dialog*>(GetParent());
  if (!dialog) return;
  char height[32];
  std::snprintf(height, sizeof height, "%.1f M", wave_ ? wave_->GetPoint(reading.point) * 0.01 : 0.0);
  if (ui::Control* c = dialog->GetControl(kTimeStatic)) c->SetText(reading.time);
  if (ui::Control* c = dialog->GetControl(kHeightStatic)) c->SetText(height);
}
