/*
 * Formats navigation values as status-bar texts and paints them. The scale and coordinate gadgets
 * keep a value that their setters store before invalidating the gadget; the info gadget keeps only
 * its kind and fetches current values through the installed source at each paint. Drawing goes
 * through one shared routine, and the desired size comes from a fixed sample text, so it does not
 * follow the text being shown.
 */
#include "shell/Gadgets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/ui/SysColors.h"
#include "shell/ColourHelpers.h"

namespace {

// Desired size: the gadget's borders plus a sample text's extent and 2 pixels each way.
void SampleSize(ui::Gadget& g, const char* sample, ui::Size& size) {
  // Adds to the size the base class has already filled in; without a window or font that size
  // stays as it is.
  ui::GadgetWindow* w = g.GetGadgetWindow();
  if (!w || !w->GetFont()) return;
  ui::MemoryDC dc;
  dc.SelectObject(w->GetFont());
  ui::Size ext = dc.GetTextExtent(sample);
  size.cx += ext.cx + 2;
  size.cy += ext.cy + 2;
}

// The gadgets' paint: centred when narrower than the inner rectangle, opaque and clipped.
void PaintText(ui::Gadget& g, ui::DC& dc, const std::string& text, ui::COLORREF background) {
  g.PaintBorder(dc);
  ui::Rect inner = g.GetInnerRect();
  if (ui::GadgetWindow* w = g.GetGadgetWindow())
    if (w->GetFont()) dc.SelectObject(w->GetFont());
  dc.SetTextColor(ui::GetSysColor(ui::COLOR_BTNTEXT));
  // kButtonFace is a marker, not a colour to draw with, so it is swapped for the system colour
  // here.
  dc.SetBkColor(background == kButtonFace ? ui::GetSysColor(ui::COLOR_BTNFACE) : background);
  ui::Size ext = dc.GetTextExtent(text);
  int x = inner.left;
  // A 60 pixel text in a 100 pixel rectangle starts 20 pixels in; one that is too wide starts at
  // the left edge and loses its end.
  if (ext.cx < inner.Width()) x += (inner.Width() - ext.cx) / 2;
  int y = inner.top + (inner.Height() - ext.cy) / 2;
  dc.SetTextAlign(ui::TA_LEFT | ui::TA_TOP);
  // The opaque fill covers the whole inner rectangle, which is why the setters can invalidate
  // without erasing: no remains of a longer old text stay behind.
  dc.ExtTextOut(x, y, ui::ETO_OPAQUE | ui::ETO_CLIPPED, &inner, text);
}

// Guards infoSource, which is replaced and copied under it but called outside it.
std::mutex sourceMutex;
std::function<InfoValues()> infoSource;

}  // namespace

// ---- Scale ----

TScaleGadget::TScaleGadget(int id, BorderStyle border) : Gadget(id, border) { SetShrinkWrap(true, true); }

void TScaleGadget::SetScale(double scale) {
  // An unchanged value causes no repaint, so frequent calls are cheap.
  if (scale == scale_) return;
  scale_ = scale;
  InvalidateRect(GetInnerRect(), false);
}

std::string TScaleGadget::Text() const {
  // Written as a negation so that NaN also gives an empty text, as zero and negative scales do.
  if (!(scale_ > 0)) return {};
  char digits[40];
  std::snprintf(digits, sizeof digits, "%0.0f", scale_);
  // At most 24 digits leave 15 bytes of the buffer for the separators GroupDigits inserts in
  // place.
  if (std::strlen(digits) > 24) return {};
  GroupDigits(digits, 0);
  return std::string("1: ") + digits;
}

void TScaleGadget::GetDesiredSize(ui::Size& size) {
  Gadget::GetDesiredSize(size);
  SampleSize(*this, "1: 000 000 000", size);
}

void TScaleGadget::Paint(ui::DC& dc) { PaintText(*this, dc, Text(), kButtonFace); }

// ---- Coordinates ----

TCoordGadget::TCoordGadget(int id, bool isLongitude, int isOwnShip, BorderStyle border)
    : Gadget(id, border), isLongitude_(isLongitude ? 1 : 0), isOwnShip_(isOwnShip) {
  SetShrinkWrap(true, true);
}

void TCoordGadget::SetValue(double degrees) {
  if (degrees == value_) return;
  value_ = degrees;
  InvalidateRect(GetInnerRect(), false);
}

std::string TCoordGadget::Text() const {
  // NaN fails this test too, so lround only sees values whose product fits an int32_t.
  if (!(std::fabs(value_) <= 180.0)) return {};
  char text[40];
  // Coordinates are stored in 1/600000 degree: 12.5 becomes 7500000.
  FormatCoord(static_cast<int32_t>(std::lround(value_ * 600000.0)), text, isLongitude_ != 0);
  return Cp1252ToUtf8(text);
}

void TCoordGadget::GetDesiredSize(ui::Size& size) {
  Gadget::GetDesiredSize(size);
  SampleSize(*this, "000°00.000 W", size);
}

void TCoordGadget::Paint(ui::DC& dc) { PaintText(*this, dc, Text(), kButtonFace); }

// ---- Info ----

void SetInfoValuesSource(std::function<InfoValues()> source) {
  std::lock_guard<std::mutex> lock(sourceMutex);
  infoSource = std::move(source);
}

InfoValues ReadInfoValues() {
  std::function<InfoValues()> source;
  {
    std::lock_guard<std::mutex> lock(sourceMutex);
    source = infoSource;
  }
  // Called on the copy with the mutex released, so a slow source blocks nobody and may itself
  // install another one.
  return source ? source() : InfoValues{};
}

TInfoGadget::TInfoGadget(int id, int kind, BorderStyle border) : Gadget(id, border), kind_(kind) {
  SetShrinkWrap(true, true);
}

void TInfoGadget::Refresh() { InvalidateRect(GetInnerRect(), false); }

std::string TInfoGadget::Text(int kind, const InfoValues& v) {
  char t[64];
  switch (kind) {
    case Gps:
      if (v.fixQuality == 0) return "GPS ERROR!";
      if (v.linkPresent && !v.gpsAlive) std::snprintf(t, sizeof t, " GPS slave");
      // 255 is no count: the parser's mark that the next fix is to set the clock.
      else if (v.satellites == 0 || v.satellites == 255) std::snprintf(t, sizeof t, " GPS ok");
      else std::snprintf(t, sizeof t, " GPS %d sats.", v.satellites);
      // Each text above starts with a blank that gives way to the D: " GPS 9 sats." becomes "DGPS
      // 9 sats.".
      if (v.fixQuality == 2) t[0] = 'D';
      return t;
    case Track:
      if (v.recordingToDatabase) std::snprintf(t, sizeof t, "Track: %dpt", v.recordingPointNumber);
      else if (v.trackRingFull) return "Track: FULL";
      else std::snprintf(t, sizeof t, "Track: %dpt", v.trackRingIndex);
      return t;
    case TripTime: {
      // More than seven days counts as no valid time and shows as zero; 3725 seconds gives 1 hour
      // and 02 minutes.
      uint32_t s = v.tripSeconds > 604800u ? 0u : v.tripSeconds;
      std::snprintf(t, sizeof t, " %u t.  %02u m.", s / 3600u, (s % 3600u) / 60u);
      return t;
    }
    case TripDistance:
      std::snprintf(t, sizeof t, "%.1f Nm.", v.tripDistance);
      return t;
    default: return {};
  }
}

ui::COLORREF TInfoGadget::Background(int kind, const InfoValues& v) {
  // Plain RGB at the scheme's brightness, so a night scheme does not get a glaring red.
  if (kind == Gps && v.fixQuality == 0) return ColorIndexToRgb(1);
  if (kind == Gps && v.fixQuality == 1 && v.qualitySentences) return ColorIndexToRgb(4);
  // The track colour shows only in one blink phase, so the field flashes while recording to the
  // database.
  if (kind == Track && v.recordingToDatabase && v.blinkPhase) return ColorIndexToRgb(static_cast<unsigned>(v.trackColour));
  return kButtonFace;
}

void TInfoGadget::GetDesiredSize(ui::Size& size) {
  Gadget::GetDesiredSize(size);
  SampleSize(*this, "SOG: 23.4 kt °", size);
}

void TInfoGadget::Paint(ui::DC& dc) {
  // One snapshot serves both text and background, so the two cannot disagree.
  InfoValues v = ReadInfoValues();
  PaintText(*this, dc, Text(kind_, v), Background(kind_, v));
}
