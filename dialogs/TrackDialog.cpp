/*
 * Shows the track options and filter held in globals, and writes the boxes and radio buttons back
 * to them in CanClose. SetupWindow also greys out buttons that have nothing to work on. EvCommand
 * turns a button press into requests and a mouse mode, or acts at once on the database, the track
 * ring or the radar target table, and then closes the dialog; a colour swatch acts at once and
 * leaves it open. RunTrackDialog runs the dialog and hands over to the selection filter after it
 * is destroyed.
 */
#include "dialogs/TrackDialog.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimerState.h"
#include "shell/ColourHelpers.h"
#include "chartwin/ChartDialogState.h"
#include "dialogs/SelectionDialog.h"
#include "navio/NavRecords.h"
#include "navio/TargetUpdate.h"
#include "routes/RouteFollowing.h"
#include "routes/StoredObjects.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"


namespace {

enum : int {
  kRingSave = 516, kRingClear = 517, kRecordStart = 524, kRecordStop = 525, kSaveTrails = 541,
  kPick = 536, kDelete = 537, kSplit = 544, kHide = 539, kSelection = 535, kFirstSwatch = 510,
};

std::string FilterLine(const char* format, time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[64];
  // The arguments are passed in the order hour, day, month, year, so each format needs four
  // integer fields in that order.
  std::snprintf(text, sizeof text, format, tm.tm_hour, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return text;
}


// The option takes the control's state; true when that changed it.
bool Take(uint8_t& option, const ui::CheckBox& control) {
  // Reduced to 0 or 1 before comparing, so an option holding another nonzero value counts as
  // changed under a ticked box.
  const uint8_t now = IsChecked(control) ? 1 : 0;
  if (now == option) return false;
  option = now;
  return true;
}

// The chart window's own database comes first, then the global one. The result can still be null,
// so callers test it.
DbaseWin* DatabaseOf(TMapWindow* w) { return w && w->Database ? w->Database : TheDatabase; }

}  // namespace

// The minutes are literal text: 14:37 shows as 14:00 here and as 14:59 in the "Til" line, so the
// range reads as whole hours.
std::string FilterFromText(time_t t) { return FilterLine(" Fra:   %02d:00  %02d/%02d-%d", t); }
std::string FilterToText(time_t t) { return FilterLine(" Til:     %02d:59  %02d/%02d-%d", t); }
std::string FilterAfterText(time_t t) { return FilterLine(" Etter: %02d:00  %02d/%02d-%d", t); }

TTrackDlg::TTrackDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      OwnOff(this, 502), OwnLine(this, 503), OwnPoints(this, 504), OwnThick(this, 505),
      Dense(this, 520), Fixed(this, 521), Dynamic(this, 522),
      StoredLine(this, 545), StoredPoints(this, 546), StoredThick(this, 547),
      ShowFlags(this, 527), ShowDateTime(this, 528), ByColour(this, 530), ByTime(this, 531), KeepLost(this, 542),
      FromText(this, 532), ToText(this, 533), AfterText(this, 534), LengthText(this, 548),
      ThickPicture(this, 506, ColorIndexToRgb(TrackColour)),
      LinePicture(this, 923, ColorIndexToRgb(TrackColour)),
      DotLinePicture(this, 803, ColorIndexToRgb(TrackColour)),
      DotPicture(this, 509, ColorIndexToRgb(TrackColour)),
      FilterBar(this, 538, ColorIndexToRgb(static_cast<unsigned>(TrackFilterColour))) {
  // Swatches 510 to 515 show colour indices 1 to 6; ColourClicked relies on the same offset.
  for (int k = 0; k < 6; ++k)
    swatches_[k] = new TColorControl(this, kFirstSwatch + k, ColorIndexToRgb(static_cast<unsigned>(k + 1)));
}

TTrackDlg::~TTrackDlg() {
  // CanClose makes the same call, so it can run twice for one dialog; here it covers a dialog
  // destroyed without passing CanClose.
  ReleaseDialogCursor();
  for (TColorControl* s : swatches_) delete s;
}

void TTrackDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceDialog(this, true);

  // Several flags may be set at once, so thick wins over points and points over line. With thick
  // and points both 1, only OwnThick is checked, and exactly one button of the group ends up set.
  OwnThick.SetCheck(Checked(OwnTrackThick));
  OwnPoints.SetCheck(Checked(!OwnTrackThick && OwnTrackPoints));
  OwnLine.SetCheck(Checked(!OwnTrackThick && !OwnTrackPoints && OwnTrackLine));
  OwnOff.SetCheck(Checked(!OwnTrackThick && !OwnTrackPoints && !OwnTrackLine));
  Dense.SetCheck(Checked(TrackIntervalDense));
  Fixed.SetCheck(Checked(!TrackIntervalDense && TrackIntervalFixed));
  Dynamic.SetCheck(Checked(!TrackIntervalDense && !TrackIntervalFixed));
  StoredThick.SetCheck(Checked(StoredTrackThick));
  StoredPoints.SetCheck(Checked(!StoredTrackThick && StoredTrackPoints));
  // Stored tracks have no "off" choice; line is what remains when neither flag is set.
  StoredLine.SetCheck(Checked(!StoredTrackThick && !StoredTrackPoints));
  ShowFlags.SetCheck(Checked(TrackShowFlags));
  ShowDateTime.SetCheck(Checked(TrackShowDateTime));
  ByColour.SetCheck(Checked(TrackFilterByColour));
  ByTime.SetCheck(Checked(TrackFilterByTime));
  KeepLost.SetCheck(Checked(KeepLostTargets));

  FromText.SetText(FilterFromText(TrackFilterFrom));
  ToText.SetText(FilterToText(TrackFilterTo));
  AfterText.SetText(FilterAfterText(TrackFilterAfter));
  {
    CNumericLocale c;
    char text[48];
    std::snprintf(text, sizeof text, "Dist.: %.1f Nm.\n", ShownTrackLength);
    LengthText.SetText(text);
  }

  // A ring that never wrapped and holds fewer than 5 fixes is not worth a stored track.
  if (TrackRingIndex < 5 && TrackRingLat[kTrackRingSlots - 1] == 0.0)
    if (ui::Control* b = GetControl(kRingSave)) b->EnableWindow(false);

  ui::Control* start = GetControl(kRecordStart);
  ui::Control* stop = GetControl(kRecordStop);
  int dx;
  // Recording locks saving and clearing the ring as well. Nothing below enables those buttons
  // again, so this adds to the short-ring test above.
  if (TrackRecordingOn) {
    if (stop) stop->EnableWindow(true);
    if (start) start->EnableWindow(false);
    if (ui::Control* b = GetControl(kRingSave)) b->EnableWindow(false);
    if (ui::Control* b = GetControl(kRingClear)) b->EnableWindow(false);
    dx = 170;  // over "STOPP"
  } else {
    if (start) start->EnableWindow(true);
    if (stop) stop->EnableWindow(false);
    dx = 80;
  }

  // A number of -1 marks a free slot. With no radar source the table is not read and the trails
  // button stays disabled.
  bool targetsInUse = false;
  if (RadarSource != 0) {
    NavDataLock lock(NavDataMutex);
    for (const TTargetRecord& t : TargetTable)
      if (t.number != -1) {
        targetsInUse = true;
        break;
      }
  }
  if (!targetsInUse)
    if (ui::Control* b = GetControl(kSaveTrails)) b->EnableWindow(false);

  // Mode 1 is what the delete button sets, so opening the dialog again cancels a deletion still
  // waiting on the chart.
  if (StoredObjectMode == 1) {
    StoredObjectMode = 0;
    CursorShapeRequest = 1;
  }
  ParkCursorOnButton(*this, kRecordStart, dx, 15, true);
}

bool TTrackDlg::CanClose() {
  bool changed = false;
  // The |= form runs every Take even after a change is found; a short-circuiting || would leave
  // later options unsaved.
  changed |= Take(TrackFilterByTime, ByTime);
  changed |= Take(TrackFilterByColour, ByColour);
  changed |= Take(TrackShowFlags, ShowFlags);
  changed |= Take(TrackShowDateTime, ShowDateTime);
  changed |= Take(OwnTrackThick, OwnThick);
  changed |= Take(OwnTrackPoints, OwnPoints);
  changed |= Take(OwnTrackLine, OwnLine);
  changed |= Take(StoredTrackThick, StoredThick);
  changed |= Take(StoredTrackPoints, StoredPoints);
  // These three are stored without asking for a redraw.
  KeepLostTargets = IsChecked(KeepLost);
  TrackIntervalDense = IsChecked(Dense);
  TrackIntervalFixed = IsChecked(Fixed);
  if (changed) RedrawRequest = 1;
  // Only mode 8 is reset; the modes 9, 13 and 15 set by the buttons must outlive the dialog.
  if (MouseMode == 8) MouseMode = 0;
  ReleaseDialogCursor();
  return true;
}

void TTrackDlg::Close() { CloseWindow(2); }

void TTrackDlg::EvCommand(int id, int notifyCode) {
  // Swatch notifications are handled here first, and those other than a click are dropped.
  if (id >= kFirstSwatch && id < kFirstSwatch + 6) {
    if (notifyCode == kSwatchClicked) ColourClicked(id);
    return;
  }
  if (notifyCode != ui::BN_CLICKED) {
    TMapDialog::EvCommand(id, notifyCode);
    return;
  }
  DbaseWin* db = DatabaseOf(MapWindow());
  switch (id) {
    case kRingSave: TrackSaveRequest = 1; break;
    case kRingClear: ClearRing(); break;
    case kRecordStart:
      if (db) db->StartTrackRecording();
      break;
    case kRecordStop:
      if (db) db->StopTrackRecording();
      break;
    case kSaveTrails: SaveAllTargetTrails(); break;
    case kPick:
      SelectedTrackId = 0;
      PickAllTracks = 1;
      MouseMode = 9;
      RedrawRequest = 1;
      break;
    case kDelete:
      // The delete mode and cursor are set only when a chosen track or a filter says what to
      // delete; otherwise just the mouse mode changes.
      if (SelectedTrackId != 0 || IsChecked(ByColour) || IsChecked(ByTime)) {
        StoredObjectMode = 1;
        CursorShapeRequest = 4;
      }
      MouseMode = 13;
      break;
    case kSplit:
      if (SelectedTrackId != 0 || IsChecked(ByColour) || IsChecked(ByTime)) {
        SplitTrackMode = 1;
        CursorShapeRequest = 6;
      }
      MouseMode = 15;
      break;
    case kHide:
      HideObjectsRequest = 1;
      SelectedTrackId = 0;
      break;
    case kSelection:
      // The boxes are read now because the selection dialog runs after these controls are gone.
      selectionAsked_ = true;
      selectionByTime_ = IsChecked(ByTime);
      selectionByColour_ = IsChecked(ByColour);
      break;
    default:
      TMapDialog::EvCommand(id, notifyCode);
      return;
  }
  // Reached by every button handled above; the default branch returns first, leaving closing to
  // the base class.
  Close();
}

void TTrackDlg::ColourClicked(int id) {
  // The track being recorded keeps the colour it was started with.
  if (RecordingTrackId != 0) return;
  // Id 510 gives colour 1 and id 515 gives colour 6.
  TrackColour = static_cast<uint8_t>(id - (kFirstSwatch - 1));
  const uint32_t rgb = swatches_[id - kFirstSwatch]->GetColor();
  for (TColorControl* picture : {&ThickPicture, &LinePicture, &DotLinePicture, &DotPicture}) picture->SetColor(rgb);
}

void TTrackDlg::ClearRing() {
  ClearTrackRing();
  if (RadarSource != 0) {
    NavDataLock lock(NavDataMutex);
    // Only the trails are emptied; the targets keep their numbers and slots.
    for (TTargetRecord& t : TargetTable) t.trailCount = 0;
  }
  TripDistance = 0;
  TrackPointCount = 0;
  TrackSaveRequest = 1;
  RedrawRequest = 1;
}

void TTrackDlg::SaveAllTargetTrails() {
  DbaseWin* db = DatabaseOf(MapWindow());
  for (int slot = 0; slot < kTargetSlots; ++slot) {
    if (db) db->SaveTargetTrack(slot);
    // Taken after the save and released on each pass, so the lock covers just the marking of one
    // slot as free.
    NavDataLock lock(NavDataMutex);
    TargetTable[slot].number = -1;
  }
}

void RunTrackDialog(TMapWindow* mapWindow) {
  SelectionAsk ask;
  {
    TTrackDlg dialog(mapWindow, 5);
    dialog.Execute();
    // Copied while the dialog still exists; the closing brace destroys it before the next dialog
    // opens.
    ask = SelectionAsk::Of(dialog);
  }
  RunSelectionFilterIfAsked(mapWindow,
                            {TrackFilterByTime, TrackFilterByColour, TrackFilterColour, TrackFilterFrom, TrackFilterTo,
                             TrackFilterAfter},
                            ask);
}
