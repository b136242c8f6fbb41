/*
 * Shows one day's tide prediction for a port: its name, position, high and low water, zone and
 * curve. The dialog owns the wave and lends it to the graph control by bare pointer, so both work
 * on the same prediction. The constructor calculates a first day, SetupWindow fills the date edits
 * and ends in Recalculate, and the new-curve button calls Recalculate again. Recalculate runs the
 * prediction before reading anything from the wave, then writes the texts and has the graph
 * redrawn.
 */
#include "dialogs/TidesDialog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "dialogs/MapDialog.h"
#include "navio/NavRecords.h"
#include "platform/chart/CoordText.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/GeoTypes.h"
#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"

namespace {

// A typed date field as a decimal number; text that is no number reads as 0 and a huge one
// saturates, so any typing gives a date the tide library can normalise.
int DecimalField(const std::string& s) {
  errno = 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  // The limits are applied while the value is still a long, so the cast below cannot cut off high
  // bits. An overflowing text comes back from strtol as the largest or smallest long and ends on
  // the same limits.
  if (v > 99999) return 99999;
  if (v < -99999) return -99999;
  return static_cast<int>(v);
}

}  // namespace


TTideDialog::TTideDialog(ui::Window* parent, int latMinutes, int lonMinutes, int date, float step)
    : ui::Dialog(parent, kResource),
      wave_(std::make_unique<TideWave>(latMinutes, lonMinutes, TidesPath, 0)),
      step_(step),
      graph_(this, kGraph),
      day_(this, kDay, 3),
      month_(this, kMonth, 3),
      year_(this, kYear, 5),
      daySpin_(this, kDaySpin),
      monthSpin_(this, kMonthSpin),
      yearSpin_(this, kYearSpin) {
  // Unpacks the date byte by byte: 0x07E8060F gives day 15, month 6, year 2024.
  wave_->Calculate(step_, date & 0xFF, (date >> 8) & 0xFF, (date >> 16) & 0xFFFF);
  graph_.SetWave(wave_.get());
}

// The graph is detached before the members are destroyed, so it holds no pointer to a wave that is
// going away.
TTideDialog::~TTideDialog() { graph_.SetWave(nullptr); }

void TTideDialog::SetupWindow() {
  ui::Dialog::SetupWindow();
  ParkCursorOnButton(*this, 1, 75, 15, true);
  const time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", local.tm_mday);
  day_.SetText(buf);
  std::snprintf(buf, sizeof buf, "%02d", local.tm_mon + 1);
  month_.SetText(buf);
  std::snprintf(buf, sizeof buf, "%04d", local.tm_year + 1900);
  year_.SetText(buf);
  daySpin_.SetRange(1, 31);
  monthSpin_.SetRange(1, 12);
  yearSpin_.SetRange(1900, 2050);
  daySpin_.SetBuddy(&day_);
  monthSpin_.SetBuddy(&month_);
  yearSpin_.SetBuddy(&year_);
  Recalculate();
}

void TTideDialog::Recalculate() {
  const int day = DecimalField(day_.GetText());
  const int month = DecimalField(month_.GetText());
  const int year = DecimalField(year_.GetText());
  wave_->Calculate(step_, day, month, year);

  char buf[128];
  wave_->GetPortName(buf, sizeof buf);
  if (auto* c = GetControl(kName)) c->SetText(buf);
  // The port's position is in minutes of arc, hence the division: 3600 minutes are 60 degrees.
  const int32_t lat = chart::deg2nrm(wave_->GetPortLat() / 60.0);
  const int32_t lon = chart::deg2nrm(wave_->GetPortLon() / 60.0);
  chart::_crd2str(buf, sizeof buf, lat, chart::_apszgpFormat, chart::kLatLetters, 0x40000000u, 3, 90, 60, 100);
  if (auto* c = GetControl(kLatitude)) c->SetText(buf);
  chart::_crd2str(buf, sizeof buf, lon, chart::_apszgpFormat, chart::kLonLetters, 0x80000000u, 3, 90, 60, 100);
  if (auto* c = GetControl(kLongitude)) c->SetText(buf);

  const int summer = SummerTimeHours(day, month, year);
  const float step = wave_->GetStep();
  auto showExtreme = [&](float height, int index, int heightId, int hourId, int minuteId) {
    std::snprintf(buf, sizeof buf, "%.1f M", height * 0.01);
    if (auto* c = GetControl(heightId)) c->SetText(buf);
    // The index counts steps from midnight: step 0.1 and index 77 give 7.7 hours, so 7 and 42
    // minutes, shown as 08 and 42 in summer time.
    const double t = static_cast<double>(step) * index;
    const int h = static_cast<int>(t);
    int minute = static_cast<int>((t - h) * 60 + 0.5);
    int hour = h + summer;
    // A time rounding up to the full hour reads as the next hour, never as minute 60.
    if (minute >= 60) {
      minute -= 60;
      ++hour;
    }
    if (hour >= 24) hour -= 24;
    std::snprintf(buf, sizeof buf, "%02i", hour);
    if (auto* c = GetControl(hourId)) c->SetText(buf);
    std::snprintf(buf, sizeof buf, "%02i", minute);
    if (auto* c = GetControl(minuteId)) c->SetText(buf);
  };
  int index = 0;
  // The call sets index to the point of the extreme, so it must be finished before showExtreme
  // receives index.
  const float high = wave_->GetMaxValue(index);
  showExtreme(high, index, kHigh, kHighHour, kHighMinute);
  const float low = wave_->GetMinValue(index);
  showExtreme(low, index, kLow, kLowHour, kLowMinute);
  std::snprintf(buf, sizeof buf, "%i", wave_->GetTimeZone() - summer);
  if (auto* c = GetControl(kZone)) c->SetText(buf);
  if (graph_.IsWindow()) graph_.Invalidate();
}

void TTideDialog::EvCommand(int id, int notifyCode) {
  if (id == 1 && notifyCode == ui::BN_CLICKED) {
    CmOkPressed();
    return;
  }
  if (id == kNewCurve && notifyCode == ui::BN_CLICKED) {
    Recalculate();
    return;
  }
  ui::Dialog::EvCommand(id, notifyCode);
}

void TTideDialog::CmOkPressed() {
  MouseMode = 0;
  ReleaseDialogCursor();
  CloseWindow(1);
  const int cx = (ChartWindowRect.left + ChartWindowRect.right) / 2;
  const int cy = (ChartWindowRect.top + ChartWindowRect.bottom) / 2;
  ui::SetCursorPos(cx + CursorWindowPoint.x + 3, cy - CursorWindowPoint.y + 33);
}
