#include "dialogs/PickListDialogs.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimerState.h"
#include "dialogs/InstrumentBars.h"
#include "dialogs/TextHelpers.h"
#include "navio/ParserLinks.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/CNumericLocale.h"
#include "userdata/NavLogs.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

namespace {

enum : int { kList = 1301, kOk = 1302, kReturn = 1303, kArrows = 1702 };
enum : int { kTracksFilled = 101, kRoutesFilled = 102, kLinesFilled = 103 };
constexpr int kMaxIndexDistance = 100;

// The walk's add routine reaches the open list only.
TListDlg* gOpenList = nullptr;
void AddToOpenList(const std::string& text, int id) {
  if (gOpenList) gOpenList->AddItem(text, id);
}

// The list's order: as a sorted combo box orders, letters without regard to case.
bool Before(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

void CopyText(char* to, size_t size, const std::string& utf8) {
  std::string bytes = Utf8ToCp1252(utf8);
  if (bytes.size() > size - 1) bytes.resize(size - 1);
  std::memcpy(to, bytes.data(), bytes.size());
  to[bytes.size()] = '\0';
}

std::string IndexText(int value) {
  CNumericLocale c;
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", value * 0.01);
  return text;
}

}  // namespace

// ---- Pick list ----

TListDlg::TListDlg(TMapWindow* mapWindow, int resourceId) : TMapDialog(mapWindow, resourceId), List(this, kList) {
  gOpenList = this;
  PickListAddHook = &AddToOpenList;
}

TListDlg::~TListDlg() {
  if (gOpenList == this) {
    gOpenList = nullptr;
    PickListAddHook = nullptr;
  }
  MouseMode = 0;
  if (TMapWindow* w = MapWindow(); w && w->PickList == this) w->PickList = nullptr;
}

void TListDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  reverse_ = false;
  if (ui::Control* b = GetControl(kReturn)) b->EnableWindow(PickListKind == 2);
}

void TListDlg::AddItem(const std::string& text, int id) {
  const auto at = std::upper_bound(items_.begin(), items_.end(), text,
                                   [](const std::string& t, const std::pair<std::string, int>& item) {
                                     return Before(t, item.first);
                                   });
  const int index = static_cast<int>(at - items_.begin());
  items_.insert(at, {text, id});
  List.InsertString(text, index);
}

int TListDlg::SelectedId() const {
  const int i = List.GetSelIndex();
  return i >= 0 && i < static_cast<int>(items_.size()) ? items_[i].second : 0;
}

void TListDlg::EvCommand(int id, int notifyCode) {
  if (notifyCode == ui::BN_CLICKED && id == kOk) return CmOk();
  if (notifyCode == ui::BN_CLICKED && id == kReturn) return CmReturn();
  TMapDialog::EvCommand(id, notifyCode);
}

void TListDlg::CmOk() {
  reverse_ = false;
  TakeSelection();
}

void TListDlg::CmReturn() {
  reverse_ = true;
  TakeSelection();
}

void TListDlg::TakeSelection() {
  const int id = SelectedId();
  if (id <= 0) return;
  switch (PickListKind) {
    case kTracksFilled:
      SelectedTrackId = id;
      SelectedTrackColour = 5;
      break;
    case kRoutesFilled: {
      ActiveRouteId = id;
      RouteActivationPending = 1;
      RouteAppended = RoutePointCount > 0 ? 1 : 0;
      // Appended to rows already in use, the route keeps the first one's name.
      const std::string text = List.GetText();
      if (RouteAppended) {
        CopyText(RouteComment, sizeof RouteComment, text);
      } else {
        CopyText(RouteName, sizeof RouteName, text);
        RouteComment[0] = '\0';
      }
      RouteForward = reverse_ ? 0 : 1;
      ToolBoxIdleCount = 0;
      break;
    }
    case kLinesFilled: SelectedLineId = id; break;
    default: break;
  }
  PickAllTracks = 0;
  PickAllLines = 0;
  ObjectEditState = 0;
  CursorShapeRequest = 1;
  PickListKind = 0;
  RedrawRequest = 1;
}

// ---- Index-line box ----

int StepIndexDistance(int value, bool up) {
  // Coarser steps further out; going down each threshold lies 2 higher, so that a step down
  // lands where the step up came from.
  const int k = up ? 0 : 2;
  const int step = value >= 50 + k ? 10 : value >= 20 + k ? 5 : value >= 10 + k ? 2 : 1;
  if (up) return value + step <= kMaxIndexDistance ? value + step : value;
  return value >= step ? value - step : value;
}

TIndexDlg::TIndexDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId), Value(this, 1701), Arrows(this, kArrows) {}

TIndexDlg::~TIndexDlg() {
  if (TMapWindow* w = MapWindow(); w && w->IndexBox == this) w->IndexBox = nullptr;
}

void TIndexDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  if (ui::Window* parent = GetParent(); parent && parent->IsWindow()) {
    const ui::Rect client = parent->GetClientRect();
    const ui::Rect own = GetWindowRect();
    const ui::Point at = parent->ClientToScreen({client.right - own.Width() - InfoBarLayout.InsetField, client.top});
    SetWindowPos(at.x, at.y, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOREDRAW | ui::SWP_NOACTIVATE);
  }
  if (NewLegIndexDistance > kMaxIndexDistance) NewLegIndexDistance = kMaxIndexDistance;
  Value.SetText(IndexText(NewLegIndexDistance));
  Arrows.SetRange(0, kMaxIndexDistance);
}

bool TIndexDlg::CanClose() { return false; }

void TIndexDlg::EvCommand(int id, int notifyCode) {
  if (id == kArrows && notifyCode == ui::UDN_DELTAPOS) return Step(Arrows.LastDelta());
  TMapDialog::EvCommand(id, notifyCode);
}

void TIndexDlg::Step(int delta) {
  NewLegIndexDistance = StepIndexDistance(NewLegIndexDistance, delta > 0);
  Value.SetText(IndexText(NewLegIndexDistance));
}

// ---- The timer's pass and the keys ----

TListDlg* OpenPickList(TMapWindow& w) {
  if (w.PickList) return w.PickList;
  auto* list = new TListDlg(&w, 13);
  if (!list->Create()) {
    delete list;
    return nullptr;
  }
  w.PickList = list;
  return list;
}

void UpdatePickListAndIndexBox(TMapWindow& w) {
  for (auto [asked, kind] : {std::pair{PickAllTracks, 1}, std::pair{PickAllLines, 3}}) {
    if (!asked || !NewObjectInfoOn || w.PickList) continue;
    PickListKind = kind;
    // The walk that fills the list runs with the next composition of the chart; the one the
    // dialog's closing caused may already have run without a list.
    if (OpenPickList(w)) RedrawRequest = 1;
  }
  const bool indexWanted = BearingMode || RouteEditState > 1;
  if (indexWanted && !w.IndexBox) {
    auto* box = new TIndexDlg(&w, 17);
    if (box->Create()) {
      w.IndexBox = box;
      if (box->Widget()) box->Widget()->setToolTip(QString::fromUtf8("Index"));
      w.SetFocus();
    } else {
      delete box;
    }
  }
  if (PickListKind == 0 && w.PickList) delete w.PickList;  // the destructor forgets it
  if (!indexWanted && w.IndexBox) delete w.IndexBox;
}

void PickListKeyDown(TMapWindow& w, KeyAction action) {
  TListDlg* list = w.PickList;
  if (!list) return;
  if (!list->List.GetDroppedState()) list->List.ShowDropDown(true);
  switch (action) {
    case KeyAction::PickPrevious: list->List.SetSelIndex(list->List.GetSelIndex() - 1); break;
    case KeyAction::PickNext: list->List.SetSelIndex(list->List.GetSelIndex() + 1); break;
    case KeyAction::PickTake: list->CmOk(); break;
    case KeyAction::PickTakeReverse: list->CmReturn(); break;
    case KeyAction::PickClose:
      // The key may be on its way to the list's own combo box: the list is forgotten and
      // hidden now, and deleted once the key has been delivered.
      w.PickList = nullptr;
      list->ShowWindow(ui::SW_HIDE);
      // (A chart window gone by then takes nothing with it: the list is left to its parent.)
      QTimer::singleShot(0, qApp, [list = ui::WindowRef<TListDlg>(list), window = &w] {
        if (TheMapWindow == window) delete list.get();
      });
      // An abandoned pick is not offered again: the list opens once per request.
      PickAllTracks = 0;
      PickAllLines = 0;
      ObjectEditState = 0;
      CursorShapeRequest = 1;
      PickListKind = 0;
      MouseMode = 0;
      RouteEditState = 0;
      RouteReloadPending = 0;
      RedrawRequest = 5;
      break;
    default: break;
  }
}
