/*
 * Shows what is known about things on the chart: a stored object with editable name and note, a
 * tree of chart objects with their attributes, and a small box for a light. The stored-object
 * dialog works on the global SelectedObject, which must stay the same object from SetupWindow
 * until CanClose has written the edits back. The first two dialogs are reached through hooks
 * installed during static initialization. Records hold Windows-1252 text and the controls UTF-8,
 * so text is converted on the way in and out.
 */
#include "dialogs/ObjectInfo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimerState.h"
#include "dialogs/TextHelpers.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Screen.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/TextFormats.h"
#include "userdata/TrackRecording.h"

uint8_t NoteMissing = 0;
float LoadedRouteLength = 0.0f;

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed buffer, so a single call adds at most 159 characters and cuts the rest.
void Append(std::string& out, const char* format, ...) {
  CNumericLocale c;
  char buffer[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  out += buffer;
}

std::string Coord(int32_t angle, bool isLongitude) {
  char text[40] = {};
  FormatCoord(angle, text, isLongitude);
  text[sizeof text - 1] = 0;
  return text;
}

// DepthFactor sets both scale and unit, and applies to tenths of a metre. For 10 metres a factor
// of 0.328 prints 32.8 feet, while 0.0547 is below 0.1 and prints 5.5 fathoms.
void AppendDepth(std::string& out, double metres) {
  if (!DepthNotMetric) Append(out, "Dybde: %.1f mtr.\n", metres);
  else if (DepthFactor >= 0.1f) Append(out, "Dybde: %.1f feet.\n", metres * 10 * DepthFactor);
  else Append(out, "Dybde: %.1f fath.\n", metres * 10 * DepthFactor);
}

std::tm LocalTime(int32_t t) {
  std::tm tm{};
  const time_t tt = t;
  localtime_r(&tt, &tm);
  return tm;
}

// The Windows-1252 bytes of an edit's text, at most `limit` of them.
std::string Bytes(const std::string& utf8, size_t limit) {
  std::string b = Utf8ToCp1252(utf8);
  // Cutting after the conversion counts single-byte characters, so a multi-byte UTF-8 character is
  // never split.
  if (b.size() > limit) b.resize(limit);
  return b;
}

// Puts the dialog on the half of the screen away from the click, or at the left whenever the 3D
// view is on. On a screen 1920 wide, a 400 wide dialog goes to x 1515 for a click at 300.
void PlaceAwayFromClick(ui::Dialog& d, int clickX) {
  const int screenWidth = ui::GetScreenInfo().primary.cx;
  const ui::Rect own = d.GetWindowRect();
  const int x = clickX > screenWidth / 2 || View3DOn ? 5 : screenWidth - own.Width() - 5;
  d.SetWindowPos(x, 5, own.Width(), own.Height(), ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

}  // namespace

std::string StoredObjectFacts() {
  const TObjectRecord& o = SelectedObject;
  std::string s;
  switch (o.Type) {
    case kTrack: s = "TRACK"; break;
    case kRoute: s = "RUTE"; break;
    case kLine: s = "LINJE"; break;
    case kSymbol: s = "SYMBOL"; break;
    case kCircleZone: s = "SONE"; break;
    case kRectangle: s = "FELT"; break;
    default: break;
  }
  // Guards the reads of RoutePoints below, since PickedPointIndex may lie outside the table.
  const bool rowValid = PickedPointIndex >= 0 && PickedPointIndex < kRouteRows;
  if (o.Type == kRoute) s += rowValid && RoutePoints[PickedPointIndex].forward ? " (tur)" : " (ret.)";
  if (o.Type == kRoute && RouteAppended) {
    s += " utvidet\n";
  } else {
    Append(s, "       ( id: %ld )\n", static_cast<long>(o.Id));
    const std::tm tm = LocalTime(o.Time);
    Append(s, "Lagret:  %02d / %02d - %d  %02d:%02d\n", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
           tm.tm_min);
  }
  if (o.Type < 4) {
    // An appended route takes length and count from the loaded rows instead of the record. The
    // record's Length is in tenths: 123 prints as 12.3 Nm.
    if (o.Type == kRoute && RouteAppended) Append(s, "Lengde: %.1f Nm.  %d punkter\n", LoadedRouteLength, RoutePointCount);
    else Append(s, "Lengde: %.1f Nm.  %d punkter\n", o.Length / 10.0, static_cast<int>(o.Count));
  }
  if (o.Type == kSymbol) {
    s += "\nPos.: " + Coord(o.Lat, false) + "  " + Coord(o.Lon, true);
    if (o.Length > 0) {
      s += "\n\n";
      // A symbol keeps its depth in Length, and Lat2 tells the unit: equal to Lat means
      // centimetres, otherwise decimetres. A Length of 250 is thus 2.5 or 25 metres.
      AppendDepth(s, o.Lat2 == o.Lat ? o.Length * 0.01 : o.Length * 0.1);
    }
  }
  if (o.Type == kTrack) {
    // Turns the zero-based pick into the one-based number used in both the text and the point key.
    // The global stays changed, so a second call would describe the next point.
    ++PickedPointIndex;
    Append(s, "\nPunkt: %d", PickedPointIndex);
    TKey1 key = PointKey(o.Id, static_cast<uint16_t>(PickedPointIndex));
    if (isam::EQLREC(kPointKey, key.b, &PointBuffer) == isam::kOk) {
      const std::tm tm = LocalTime(PointBuffer.Time);
      Append(s, "   Tid: %02d:%02d\nPos.: ", tm.tm_hour, tm.tm_min);
      s += Coord(PointBuffer.Lat, false) + "  " + Coord(PointBuffer.Lon, true);
      Append(s, "\nKurs: %05.1f \xB0\nFart: %.1f Kt.\n", PointBuffer.Value2 / 10.0, PointBuffer.Value1 / 10.0);
      // Value5 above 0 marks Value4 as decimetres, otherwise it is centimetres. A depth of 0 or
      // less gets no line.
      if (PointBuffer.Value4 > 0) AppendDepth(s, PointBuffer.Value5 > 0 ? PointBuffer.Value4 * 0.1 : PointBuffer.Value4 * 0.01);
      if (PointBuffer.Value3 != 0) Append(s, "Temp: %.1f \xB0 \n", PointBuffer.Value3 * 0.01);
    }
  }
  if (o.Type == kRoute && rowValid) {
    const TWaypoint& w = RoutePoints[PickedPointIndex];
    // Row 3 is shown as point 4, or as point 3 when OwnPosInserted is set, so the inserted row
    // does not shift the numbering.
    Append(s, "\nPunkt: %d\nPos.: ", OwnPosInserted ? PickedPointIndex : PickedPointIndex + 1);
    // Scales the row's units to those FormatCoord is given for stored records: 1000000000 becomes
    // 50291419.
    s += Coord(static_cast<int32_t>(w.latitude * 8.381903171539305e-8 * 600000), false) + "  " +
         Coord(static_cast<int32_t>(w.longitude * 8.381903171539305e-8 * 600000), true);
    // The reverse course: 350 gives 530 and then 170. A course of 180 gives 360, which is kept and
    // not turned into 0.
    float back = w.legBearing + 180.0f;
    if (back > 360.0f) back -= 360.0f;
    if (w.legDistance > 0) {
      Append(s, "\nKurs: %05.1f \xB0  (%05.1f \xB0)\n", w.legBearing, back);
      Append(s, "Dist.: %.1f Nm.\n", w.legDistance);
      Append(s, "Index: %.2f Nm.\n", w.indexDistance * 0.01);
    }
  }
  return s;
}

TDbInfoDialog::TDbInfoDialog(TMapWindow* mapWindow, int screenX, int screenY, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      Name(this, 403, 30), Facts(this, 401, 32767), Note(this, 402, kInfoTextMax + 1),
      clickX_(screenX), clickY_(screenY) {}

void TDbInfoDialog::SetupWindow() {
  TMapDialog::SetupWindow();
  if (!ObjectPicked)
    if (ui::Control* b = GetControl(404)) b->EnableWindow(false);
  PlaceAwayFromClick(*this, clickX_);
  // strnlen copes with a name that fills its field without a terminating zero. The converted text
  // is kept so that CanClose can tell whether the user changed it.
  loadedName_ = Cp1252ToUtf8(std::string(SelectedObject.Name, strnlen(SelectedObject.Name, sizeof SelectedObject.Name)));
  Name.SetText(loadedName_);
  // Built once per opening, because for a track each call moves PickedPointIndex on.
  Facts.SetText(Cp1252ToUtf8(StoredObjectFacts()));

  NoteMissing = 1;
  TKey1 key = InfoKey(SelectedObject.Id);
  uint8_t fixed[8];
  // EQLREC fetches the fixed part and makes the note the current record, which GETVLEN and REDVREC
  // then use without a key.
  if (isam::EQLKEY(kInfoKey, key.b) != 0 && isam::EQLREC(kInfoKey, key.b, fixed) == isam::kOk) {
    // The record is 8 fixed bytes followed by the text, so a length of 28 means 20 characters. The
    // clamp keeps the text length within 0..kInfoTextMax even if the file reports something else.
    const int length = std::clamp(isam::GETVLEN(kInfoFile), 8, 8 + kInfoTextMax);
    InfoBuffer = TInfoRecord{};
    if (isam::REDVREC(kInfoFile, &InfoBuffer, sizeof InfoBuffer) == isam::kOk) {
      loadedNote_ = Cp1252ToUtf8(std::string(InfoBuffer.Text, static_cast<size_t>(length - 8)));
      Note.SetText(loadedNote_);
      NoteMissing = 0;
    }
  }
  ParkCursorOnButton(*this, 1, 160, 10, true, false);
}

bool TDbInfoDialog::CanClose() {
  const std::string name = Name.GetText();
  if (name != loadedName_) {
    TKey1 key = ObjectKey(SelectedObject.Type, SelectedObject.Id);
    TObjectRecord stored{};
    // The record is read again and just its name replaced, so the other stored fields keep their
    // current values. If it is no longer found, the name edit is dropped.
    if (isam::EQLREC(kIdKeyTypeId, key.b, &stored) == isam::kOk) {
      const std::string bytes = Bytes(name, sizeof SelectedObject.Name - 1);
      std::memset(SelectedObject.Name, 0, sizeof SelectedObject.Name);
      std::memcpy(SelectedObject.Name, bytes.data(), bytes.size());
      std::memcpy(stored.Name, SelectedObject.Name, sizeof stored.Name);
      isam::RWTREC(kIdFile, &stored);
    }
  }
  if (MapWindow() && MapWindow()->IsWindow()) MapWindow()->Invalidate(false);

  const std::string note = Note.GetText();
  if (note != loadedNote_) {
    const std::string bytes = Bytes(note, kInfoTextMax);
    InfoBuffer.Reserved = 0;
    InfoBuffer.Id = SelectedObject.Id;
    InfoBuffer.Zero = 0;
    // Bytes of an earlier, longer note may remain behind the new text; the length passed on keeps
    // them out of the file.
    std::memcpy(InfoBuffer.Text, bytes.data(), bytes.size());
    const int length = static_cast<int>(bytes.size()) + 8;
    TKey1 key = InfoKey(SelectedObject.Id);
    uint8_t fixed[8];
    // This lookup also selects the record that DELVREC removes below, as that call takes no key.
    const bool exists = isam::EQLKEY(kInfoKey, key.b) != 0 && isam::EQLREC(kInfoKey, key.b, fixed) == isam::kOk;
    // The note file is looked at again rather than trusting NoteMissing: another dialog may
    // have stored a note for the object meanwhile.
    if (!bytes.empty()) {
      if (exists) isam::RWTVREC(kInfoFile, &InfoBuffer, length);
      else isam::ADDVREC(kInfoFile, &InfoBuffer, length);
    } else if (exists) {
      // Clearing the text deletes the stored note; an empty note that was never stored writes
      // nothing.
      isam::DELVREC(kInfoFile);
    }
  }
  ReleaseDialogCursor();
  return true;
}

void TDbInfoDialog::EvCommand(int id, int notifyCode) {
  if (id == 404) {
    // Leaves a request for the chart information and ends with result 2. The pointer is released
    // here as well, so this way out does not depend on CanClose for it.
    ChartInfoRequested = 1;
    ReleaseDialogCursor();
    EndDialog(2);
    return;
  }
  TMapDialog::EvCommand(id, notifyCode);
}

void RunStoredObjectInfoDialog(int screenX, int screenY) {
  TDbInfoDialog d(TheMapWindow, screenX, screenY);
  d.Execute();
}

void InstallStoredObjectInfoDialog() { StoredObjectInfoDialog = RunStoredObjectInfoDialog; }

// ---------------------------------------------------------------------------------------------

TObjectInfoDialog::TObjectInfoDialog(TMapWindow* mapWindow, ui::Point screenPoint, std::unique_ptr<TObjInfo> root,
                                     int resourceId)
    : TMapDialog(mapWindow, resourceId), Tree(this, 301), Value(this, 302, 32767), root_(std::move(root)),
      click_(screenPoint) {}

void TObjectInfoDialog::Fill(const TObjInfo* node, int depth) {
  if (!node) return;
  // The row and the list string are added together, so a list index is also an index into rows_.
  // The pointers belong to root_ and last as long as the dialog.
  rows_.push_back(node);
  Tree.AddString(std::string(static_cast<size_t>(depth) * 2, ' ') + Cp1252ToUtf8(node->Name));
  // Deep trees are the chart's, not the navigator's: a limit keeps a broken cell from
  // exhausting the stack.
  if (depth >= 64) return;
  // The root has depth 0, so a node at depth 64 is still listed but its children are not.
  for (const auto& child : node->Children) Fill(child.get(), depth + 1);
}

void TObjectInfoDialog::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceAwayFromClick(*this, click_.x);
  Tree.ClearList();
  rows_.clear();
  Fill(root_.get(), 0);
  ParkCursorOnButton(*this, 1, 160, 10, true, false);
}

// Undoes the pointer confinement set in SetupWindow and requests a redraw of the chart, where
// chosen objects may have been highlighted.
void TObjectInfoDialog::CleanupWindow() {
  RedrawRequest = 1;
  ReleaseDialogCursor();
  TMapDialog::CleanupWindow();
}

void TObjectInfoDialog::EvCommand(int id, int notifyCode) {
  if (id == 301) {
    if (notifyCode == ui::LBN_SELCHANGE || notifyCode == ui::LBN_DBLCLK) {
      const int row = Tree.GetSelIndex();
      // Without a selection the index fails the range check and selected_ becomes null; the value
      // text then stays as it was.
      selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : nullptr;
      if (selected_) {
        Value.SetText(selected_->Value.empty() ? std::string("- NO ATTRIBUTES -") : Cp1252ToUtf8(selected_->Value));
        if (MapWindow() && selected_->Object) MapWindow()->HighlightChartObject(selected_->Object.get());
      }
    }
    return;
  }
  TMapDialog::EvCommand(id, notifyCode);
}

void InstallObjectInfoDialog() {
  // The tree's ownership moves into the dialog, which frees it when Execute has returned and d
  // goes out of scope.
  chartwin::SetObjectInfoPresenter([](TMapWindow& window, ui::Point screenPoint, std::unique_ptr<TObjInfo> root) {
    TObjectInfoDialog d(&window, screenPoint, std::move(root));
    d.Execute();
  });
}

namespace {
// The pick and the chart query reach the dialogs through their hooks from program start.
const bool kInstalled = (InstallStoredObjectInfoDialog(), InstallObjectInfoDialog(), true);
}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {
TLightDlg* gLightBox = nullptr;  // when no chart window holds the box
// Returns a reference, so callers can clear or replace the holder itself, whichever of the two it
// is.
TLightDlg*& LightBoxPointer(TMapWindow* w) { return w ? w->LightBox : gLightBox; }
}  // namespace

TLightDlg::TLightDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId), Name(this, 2301), Character(this, 2302) {}

TLightDlg::~TLightDlg() {
  TLightDlg*& p = LightBoxPointer(MapWindow());
  // Compared first, because a box waiting for its delayed deletion must not clear the pointer to a
  // newer box.
  if (p == this) p = nullptr;
}

void TLightDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  ui::Rect chart{0, 0, 0, 0};
  if (MapWindow() && MapWindow()->IsWindow()) chart = MapWindow()->GetWindowRect();
  const ui::Rect own = GetWindowRect();
  SetWindowPos(chart.right - own.Width() - 3, chart.top + 3, own.Width(), own.Height(),
               ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
  Name.SetText(Cp1252ToUtf8(std::string(LightName, strnlen(LightName, sizeof LightName))));
  Character.SetText(Cp1252ToUtf8(" " + LightCharacter + "  " + LightGroup + "  " + LightPeriod));
}

bool TLightDlg::CanClose() {
  TLightDlg*& p = LightBoxPointer(MapWindow());
  // Cleared before the delayed deletion, so that CloseLightBox cannot delete the same box a second
  // time.
  if (p == this) p = nullptr;
  // Nobody holds the box any more: it goes once the button's handler has returned.
  DeleteLater();
  return true;
}

TLightDlg* OpenLightBox(TMapWindow* mapWindow) {
  CloseLightBox(mapWindow);
  LightBoxCounter = 0;
  auto* box = new TLightDlg(mapWindow, 23);
  // The box is published in the holder after Create has succeeded; on failure it is deleted here
  // and the holder stays null.
  if (!box->Create()) {
    delete box;
    return nullptr;
  }
  LightBoxPointer(mapWindow) = box;
  return box;
}

void CloseLightBox(TMapWindow* mapWindow) {
  TLightDlg*& p = LightBoxPointer(mapWindow);
  delete p;  // the destructor clears p
  p = nullptr;
}
