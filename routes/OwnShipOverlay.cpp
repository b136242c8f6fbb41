/*
 * Turns the navigation record into pixel vectors and draws the own ship, its track and its inset
 * mark. UpdateOwnShipVectors stores the vectors and radar values at a fix, and DrawHeadingLine
 * later only reads them, so it shows whatever the last update left. The navigation record is read
 * under NavDataMutex, and the lock is released before any drawing. DrawOwnTrack also leaves
 * LastTrackPoint behind, from which the next pass works out where the track ends.
 */
#include "routes/OwnShipOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowTimerState.h"
#include "navio/NavRecords.h"
#include "platform/chart/Geodesy.h"
#include "platform/ui/DC.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayPrimitives.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

chart::Point CourseVector{};
chart::Point HeadingVector{};
int32_t RadarCursorRange = 0;
float RadarCursorBearing = 0;
DrawStoredObjectFn DrawStoredObjectHook = nullptr;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kNmPerMetre = 0.0005399568034557236;
constexpr int kMaxRingRadius = 8150;

// Courses run clockwise from north, screen angles from the x axis with y down, hence the quarter
// turn. With Azimuth 0, a length of 100 at 0 degrees gives (0, -100) and at 90 degrees (100, 0).
double ScreenAngle(double deg) { return deg * kDegToRad - kQuarterTurn - MainView.Azimuth; }

chart::Point VectorOf(double length, double angle) {
  return {overlays::TruncPixel(length * std::cos(angle)), overlays::TruncPixel(length * std::sin(angle))};
}

// A ring radius in pixels, limited where the system's drawing layer would overflow.
int RingRadius(double r) {
  int v = overlays::TruncPixel(r);
  if (!OsIsNT) v = std::min(v, kMaxRingRadius);
  return v;
}

void Cross(ui::DC& dc, int x, int y) {
  DrawClampedLine(dc, x - 20, y, x + 20, y);
  DrawClampedLine(dc, x, y - 20, x, y + 20);
}

}  // namespace

void UpdateOwnShipVectors() {
  TNavRecord nav;
  {
    NavDataLock lock(NavDataMutex);
    nav = NavRecord;
  }
  // Distance covered in CourseVectorMinutes, in pixels: 12 knots for 6 minutes at 50 pixels per
  // mile gives 60.
  float v = static_cast<float>(nav.sog * PixelsPerNm * CourseVectorMinutes / 60.0);
  if (!OsIsNT) v = std::min(v, 11000.0f);
  if (!OwnShipDrawn) return;
  RadarCursorRange = nav.radarCursorRange;
  RadarCursorBearing = nav.radarCursorBearing;
  CourseVector = VectorOf(v, ScreenAngle(nav.cog));
  // Without a fresh heading the old vector stays in place; DrawHeadingLine checks the countdown
  // itself and then leaves the line out.
  if (nav.headingCountdown > 0) HeadingVector = VectorOf(2.0 * ScreenPixels.cy, ScreenAngle(nav.heading));
}

void DrawHeadingLine(ui::DC& dc, ui::Pen* const* pens, TMapWindowCore& view, int x, int y, float heading,
                     const chart::GeoPoint& ownPosition, bool vrmOn) {
  double latitude;
  bool headingFresh;
  {
    NavDataLock lock(NavDataMutex);
    latitude = NavRecord.latitude;
    headingFresh = NavRecord.headingCountdown > 0;
  }
  // The negated comparison also stops on a NaN latitude, which a plain "greater than 80" test
  // would let through.
  if (!GpsAlive.load(std::memory_order_acquire) || !(latitude <= 80.0)) return;
  if (!OsIsNT && (std::abs(x) > 8100 || std::abs(y) > 8100)) return;

  if (RadarCursorRange > 0) {
    // The range is in hundredths of a mile: 250 at 40 pixels per mile puts the cross 100 pixels
    // from (x, y).
    const chart::Point d = VectorOf(RadarCursorRange * 0.01 * PixelsPerNm, ScreenAngle(RadarCursorBearing));
    overlays::SelectPen(dc, pens, 9);
    Cross(dc, x + d.x, y + d.y);
  }

  overlays::SelectPen(dc, pens, 2);
  chart::Point r{x, y};
  // The hull is drawn to scale only when it is large enough on the screen: a stem and stern sum of
  // 100 needs at least 300 pixels per mile. Below that two circles stand in for it.
  if ((VesselOutline.StemDistance + VesselOutline.SternDistance) * PixelsPerNm >= 30000) {
    ui::Point outline[6];
    for (int i = 0; i < 5; ++i) {
      const chart::GeoPoint g = chart::DPC(ownPosition, heading * kDegToRad + VesselOutline.OutlineAngle[i],
                                           VesselOutline.OutlineRadius[i] * kNmPerMetre);
      const chart::Point c = overlays::ClientPoint(view.GeoToWindow(g));
      outline[i] = {c.x, c.y};
    }
    outline[5] = outline[0];
    dc.Polyline(outline, 6);
    // With the hull shown, the vectors and the range ring start at its first outline point instead
    // of at (x, y).
    r = {outline[0].x, outline[0].y};
  } else {
    dc.Ellipse(x - 12, y - 12, x + 14, y + 14);
    overlays::SelectPen(dc, pens, 4);
    dc.Ellipse(x - 11, y - 11, x + 12, y + 12);
  }

  overlays::SelectPen(dc, pens, 9);
  DrawClampedLine(dc, r.x, r.y, r.x + CourseVector.x, r.y + CourseVector.y);
  if (headingFresh) {
    overlays::SelectPen(dc, pens, 7);
    DrawClampedLine(dc, r.x + HeadingVector.x, r.y + HeadingVector.y, r.x, r.y);
  }
  if (!vrmOn) {
    // VrmRadius is in hundredths of a mile: 50 at 100 pixels per mile gives a radius of 50 pixels.
    const int radius = RingRadius(VrmRadius * PixelsPerNm * 0.01);
    overlays::SelectPen(dc, pens, 7);
    dc.Ellipse(r.x - radius, r.y - radius, r.x + radius, r.y + radius);
  }

  // Four strokes from 10 to 3 pixels out mark (x, y) itself and leave its centre open.
  overlays::SelectPen(dc, pens, 4);
  DrawClampedLine(dc, x - 10, y, x - 3, y);
  DrawClampedLine(dc, x + 10, y, x + 3, y);
  DrawClampedLine(dc, x, y - 10, x, y - 3);
  DrawClampedLine(dc, x, y + 10, x, y + 3);
}

chart::Point DrawOwnTrack(ui::DC& dc, TMapWindowCore& view, bool main, const chart::Rect& client) {
  const chart::Rect& rect = main ? ChartWindowRect : client;
  // The main view's track tail and the timer's track spacing start at LastTrackWindowPoint:
  // the inset works out its own end of the track and leaves that one alone.
  const chart::Point trackEnd = LastTrackPoint.y == 0 ? (main ? OwnWindowPoint : view.GeoToWindow(OwnPosition))
                                                      : view.GeoToWindow(LastTrackPoint);
  // trackEnd was worked out before the ring is read below, so it is the end known from the
  // previous pass.
  if (main) LastTrackWindowPoint = trackEnd;
  const bool anyOption = OwnTrackLine || OwnTrackPoints || OwnTrackThick;

  chart::Point last{0, 0};
  if (RecordingTrackId == 0 && anyOption) {
    struct Fix { ui::Point p; float depth; };
    std::vector<Fix> fixes;
    fixes.reserve(kTrackRingSlots);
    // The upper limit is the slot count itself: the first loop below is then empty and the second
    // takes the whole ring.
    const int index = std::clamp(TrackRingIndex, 0, kTrackRingSlots);
    auto take = [&](int slot) {
      // A latitude of exactly 0 marks an empty slot.
      if (TrackRingLat[slot] == 0.0) return;
      const chart::GeoPoint g{chart::deg2nrm(TrackRingLon[slot]), chart::deg2nrm(TrackRingLat[slot])};
      const chart::Point c = overlays::ClientPoint(rect, view.GeoToWindow(g));
      // Far-off fixes are dropped, so the line joins the remaining neighbours directly.
      if (std::abs(c.x) < 3000 && std::abs(c.y) < 2000) fixes.push_back({{c.x, c.y}, TrackRingDepth[slot] * 0.1f});
    };
    // Reading from the index to the end and then from the start gives the fixes oldest first. With
    // 5 slots and index 2 the order is 2, 3, 4, 0, 1, and the newest slot is (2 + 4) % 5 = 1.
    for (int slot = index; slot < kTrackRingSlots; ++slot) take(slot);
    for (int slot = 0; slot < index; ++slot) take(slot);
    const int newest = (index + kTrackRingSlots - 1) % kTrackRingSlots;
    // The newest fix is kept even if it was too far off to be drawn, and the inset's pass updates
    // it too.
    if (TrackRingLat[newest] != 0.0)
      LastTrackPoint = {chart::deg2nrm(TrackRingLon[newest]), chart::deg2nrm(TrackRingLat[newest])};

    ui::Pen pen(ui::PS_SOLID, (!main || OwnTrackThick) ? 2 : 0, ColorIndexToPalette(TrackColour));
    ui::GdiObject* oldPen = dc.SelectObject(&pen);
    if (fixes.size() >= 2) {
      std::vector<ui::Point> line;
      line.reserve(fixes.size());
      for (const Fix& f : fixes) line.push_back(f.p);
      dc.Polyline(line.data(), static_cast<int>(line.size()));
      if (OwnTrackPoints && main)
        for (const Fix& f : fixes) DrawSoundingMark(dc, f.p.x, f.p.y, f.depth, TrackColour);
    }
    dc.SelectObject(oldPen);
    if (!fixes.empty()) last = {fixes.back().p.x, fixes.back().p.y};
  } else if (RecordingTrackId != 0) {
    // The stored track being recorded is drawn through the main view: not into the inset.
    if (main && DrawStoredObjectHook) DrawStoredObjectHook(dc, 1, RecordingTrackId);
    // While recording, the ring is not read; the returned point is the known track end in the
    // client coordinates of the view being drawn.
    last = overlays::ClientPoint(rect, trackEnd);
  }
  return last;
}

void DrawInsetOwnShip(ui::DC& dc, ui::Pen* insetPen, const chart::Rect& insetClient, int x, int y,
                      chart::Point& lastPoint, uint8_t& ownShipDrawn) {
  if (!MainWindowVisible) return;
  if (!OsIsNT && (std::abs(x) > 1500 || std::abs(y) > 1500 || std::abs(lastPoint.x) > 1500 ||
                  std::abs(lastPoint.y) > 1500))
    return;
  const chart::Point p = overlays::ClientPoint(insetClient, {x, y});
  // A y of 0 means there is no earlier point, which matches the (0, 0) that DrawOwnTrack returns
  // for an empty track.
  if (lastPoint.y != 0) {
    ui::Pen track(ui::PS_SOLID, 2, ColorIndexToPalette(TrackColour));
    ui::GdiObject* old = dc.SelectObject(&track);
    dc.MoveTo(lastPoint.x, lastPoint.y);
    dc.LineTo(p.x, p.y);
    dc.SelectObject(old);
  }
  if (insetPen) dc.SelectObject(insetPen);
  dc.Ellipse(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
  // Kept in client coordinates, unlike the window point passed in, so the next call can start its
  // line here without converting it.
  lastPoint = p;
  ownShipDrawn = 1;
}

bool IsBeyondLookAhead(int x, int y) { return IsBeyondLookAhead(x, y, LookAheadTolerance); }

bool IsBeyondLookAhead(int x, int y, int tolerance) {
  float cog;
  {
    NavDataLock lock(NavDataMutex);
    cog = NavRecord.cog;
  }
  // Course relative to the top of the view, in degrees; Azimuth is in radians.
  double a = cog - 57.29577951308232 * MainView.Azimuth;
  if (a < 0) a += 360.0;
  const double m = tolerance;
  // Within 10 degrees of an axis the line across the course is taken as exactly level or upright.
  // Near 90 and 270 this also avoids the tangent and 1 / cos, which grow without limit there.
  if (a > 350 || a < 10) return y > -m;
  if (a > 170 && a < 190) return y < m;
  if (a > 80 && a < 100) return x > -m;
  if (a > 260 && a < 280) return x < m;
  const double rad = a * kDegToRad;
  const double t = std::tan(rad), c = m / std::cos(rad);
  // The test is x * sin(a) + y * cos(a) > -m, with y upwards, divided by cos(a); the last return
  // is the same test with the sign turned, because cos(a) is negative there. For a = 45 and m =
  // 10, c is 14.1: the centre gives 0 < 14.1, true, while (-10, -10) gives 10 < 4.1, false.
  if (a <= 90 || a >= 270) return -y < x * t + c;
  return x * t + c < -y;
}
