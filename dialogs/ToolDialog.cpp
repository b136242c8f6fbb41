// The set-up dialog: its frame (tab strip and page switching), the pages "2D / 3D", "Kart",
// "Båt", "Skjerm" and "Logg", the dialog's own up-down ladders, and opening and closing. The
// data page's actions are in ToolDialogData.cpp.
#include "dialogs/ToolDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "chartwin/MapWindow.h"
#include "chartwin/View3DLink.h"
#include "chartwin/WaitCursor.h"
#include "dialogs/TextHelpers.h"
#include "chartwin/TideAtShip.h"
#include "dialogs/TidesDialog.h"
#include "navio/NavRecords.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowRegistry.h"
#include "platform/tides/TideLibrary.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/Export3D.h"
#include "userdata/NavLogs.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

namespace {

// Stands in both logTitles_ entries until a log has been opened; LogWindowOpen compares against it
// to skip the process check.
constexpr const char* kNoWindow = "!NoWin!";
constexpr const char* kCaption = "Ferolund V ver.1.53C";
// The word processor that shows a log file, and what it puts after the file name in its
// window title.
constexpr const char* kWordProcessor = "xdg-open";
constexpr const char* kWordProcessorSuffix = " - xdg-open";

// The position of a name is its page number. It must agree with the rows of kPages and with the
// numbers used in the code, such as 0 for the 3D page and 4 for the data page.
const char* const kTabNames[6] = {"2D / 3D", "Kart", "Båt", "Skjerm", "Data", "Logg"};

// The controls of each page, in the order page switching treats them.
const std::vector<int> kPages[6] = {
    {11002, 11003, 11004, 11005, 11006, 11016, 11007, 11008, 11009, 11038, 11039, 11040, 11023,
     11010, 11011, 11012, 11013, 11014, 11017, 11018, 11024, 11025, 11026, 11027, 11028, 11032,
     11033, 11029, 11030, 11031, 11034, 11035, 11036, 11037, 11041, 11019, 11020, 11021, 11022},
    {11101, 11102, 11103, 11122, 11104, 11105, 11106, 11107, 11108, 11109, 11110,
     11111, 11112, 11113, 11114, 11115, 11116, 11117, 11118, 11119, 11121, 11130},
    {11201, 11202, 11203, 11204, 11205, 11206, 11207, 11230, 11208, 11209, 11210, 11211, 11212,
     11213, 11214, 11215, 11221, 11222, 11223, 11224, 11225, 11226, 11227, 11228, 11229, 11231},
    {11301, 11302, 11303, 11304, 11305, 11306, 11307, 11317, 11309, 11310, 11311, 11312, 11313,
     11308, 11314, 11315, 11316},
    {11401, 11402, 11403, 11404, 11405, 11406, 11407, 11408, 11409, 11410, 11411,
     11412, 11413, 11414, 11415, 11416, 11417, 2102, 11419, 11420, 11421, 11422},
    {11501, 11502, 11503, 11504, 11505, 11506, 11507, 11508, 11509},
};

// Three-state boxes hold 0 clear, 1 grey, 2 ticked.
int ThreeStateToCheck(int value) { return value == 1 ? ui::BF_GRAYED : value == 2 ? ui::BF_CHECKED : ui::BF_UNCHECKED; }
// The inverse of ThreeStateToCheck, so that a stored 0, 1 or 2 comes back unchanged when the
// dialog is closed untouched.
int CheckToThreeState(int check) { return check == ui::BF_GRAYED ? 1 : check == ui::BF_CHECKED ? 2 : 0; }

// Leading digits as a whole number ("auto" and other text read as 0), as the system's
// integer conversion reads an edit.
int IntOf(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// A grouped number ("1 000") reads whole: the blanks between digit groups are dropped first.
int GroupedIntOf(const std::string& text) {
  // RemoveBlanks works in place on a char array, so the text is copied first; anything past 63
  // characters is cut off.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  RemoveBlanks(buf);
  return IntOf(buf);
}

// Metres with one decimal as centimetres, toward zero. The decimal text is taken at its
// word: "2.3" is 230 cm although 2.3 x 100 falls just short of it in binary.
int CentimetresOf(const std::string& text) {
  const double metres = std::strtod(text.c_str(), nullptr);
  const double cm = metres * 100.0;
  // The nudge goes away from zero on either side, so -2.3 gives -230 and not -229. It is too small
  // to lift a real fraction: 2.345 stays 234.
  return static_cast<int>(std::trunc(cm + (cm >= 0 ? 1e-6 : -1e-6)));
}

// Keeps one decimal, so single centimetres do not survive a round trip through an edit: 234 shows
// as "2.3" and reads back as 230.
std::string Metres(int centimetres) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", centimetres * 0.01);
  return buf;
}

// The automatic value differs by field: 0 for the minimum depth, 1100 for the maximum. IntOf reads
// the word "auto" as 0, which the callers for the maximum have to allow for.
std::string DepthText(int value, int autoValue) {
  if (value == autoValue) return "auto";
  return std::to_string(value);
}


}  // namespace

TToolDlg::TToolDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      tabs_(this, kTabs),
      offCentre_(this, kOffCentreSlider),
      sensitivity_(this, kSensitivitySlider),
      note_(this, kNote, 32766),
      minDepth_(this, kMinDepth, 6),
      maxDepth_(this, kMaxDepth, 6),
      depthFactor_(this, kDepthFactor, 5),
      contour_(this, kContourInterval, 6),
      tideHeight_(this, kTideHeight, 5),
      transducer_(this, kTransducer, 5),
      correction_(this, kCorrection, 5),
      maxChartDepth_(this, kMaxChartDepth, 5),
      courseVector_(this, kCourseVector, 3),
      arrivalRadius_(this, kArrivalRadius, 3),
      variation_(this, kVariation, 3),
      tolerance_(this, kTolerance, 3),
      minSpin_(this, kMinDepthSpin),
      maxSpin_(this, kMaxDepthSpin),
      factorSpin_(this, kDepthFactorSpin),
      contourSpin_(this, kContourSpin),
      transducerSpin_(this, kTransducerSpin),
      correctionSpin_(this, kCorrectionSpin),
      maxChartSpin_(this, kMaxChartDepthSpin),
      courseSpin_(this, kCourseVectorSpin),
      radiusSpin_(this, kArrivalRadiusSpin),
      variationSpin_(this, kVariationSpin),
      toleranceSpin_(this, kToleranceSpin),
      contourColour_(this, kContourColour),
      reliefColour_(this, kReliefColour),
      logList_(this, kLogList) {
  std::snprintf(logTitles_[0], sizeof logTitles_[0], "%s", kNoWindow);
  std::snprintf(logTitles_[1], sizeof logTitles_[1], "%s", kNoWindow);
  // The sliders are not in the template: they take their place in SetupWindow.
  offCentre_.Attr.W = sensitivity_.Attr.W = 1;
  offCentre_.Attr.H = sensitivity_.Attr.H = 1;
}

TToolDlg::~TToolDlg() {
  MouseMode = 0;
  ReleaseDialogCursor();
}

// A missing control and a grey box both count as not ticked; three-state boxes are therefore read
// through CheckToThreeState instead.
bool TToolDlg::Checked(int id) const {
  auto* b = Get<ui::CheckBox>(id);
  return b && b->GetCheck() == ui::BF_CHECKED;
}

// An id without a check box is ignored, so a caller may pass 0 when no button of a group applies.
void TToolDlg::SetChecked(int id, bool on) {
  if (auto* b = Get<ui::CheckBox>(id)) b->SetCheck(on ? ui::BF_CHECKED : ui::BF_UNCHECKED);
}

void TToolDlg::Enable(int id, bool on) {
  if (ui::Control* c = GetControl(id)) c->EnableWindow(on);
}

// Fills every page from the global settings, whichever tab is open; CanClose later writes the
// controls back. A setting added here needs its counterpart there, or its edit is lost on closing.
void TToolDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceDialog(this, false);
  // These five step by the dialog's own ladders and write their edits themselves.
  for (ui::UpDown* u : {&minSpin_, &maxSpin_, &contourSpin_, &transducerSpin_, &correctionSpin_}) u->SetBuddy(nullptr);

  for (const char* name : kTabNames) tabs_.Add(name);

  // A pending copy request reopens the dialog on the data page with its earlier choices. The
  // request is carried out at the very end of this function, when all pages are filled.
  if (CopyRequest.Pending()) {
    RestoreCopyRequest();
    tabs_.SetSel(4);
  } else {
    SetupDataPage();
    tabs_.SetSel(ChartBackground2D || View3DOn ? 0 : 1);
  }

  // For the five spins without a buddy the limits that count are those in the Step functions. The
  // transducer's 0 to 20 metres, for instance, are 0 to 2000 centimetres there.
  minSpin_.SetRange(0, 1000);
  maxSpin_.SetRange(0, 1100);
  factorSpin_.SetRange(1, 15);
  contourSpin_.SetRange(1, 200);
  transducerSpin_.SetRange(0, 20);
  correctionSpin_.SetRange(-10, 10);
  maxChartSpin_.SetRange(1, 999);
  courseSpin_.SetRange(0, 60);
  radiusSpin_.SetRange(1, 20);
  variationSpin_.SetRange(-50, 50);
  toleranceSpin_.SetRange(1, 100);

  // ---- "2D / 3D" ----
  {
    const int minimum = View3DSettings[kView3DMinDepth];
    int maximum = View3DSettings[kView3DMaxDepth];
    // A maximum not above the minimum is taken as automatic: stored 50 and 40 become 0, then 1100,
    // and the field reads "auto". A stored 0 takes the same way.
    if (minimum >= maximum) maximum = 0;
    if (maximum == 0) maximum = 1100;  // automatic, inside the dialog
    minDepth_.SetText(DepthText(minimum, 0));
    maxDepth_.SetText(DepthText(maximum, 1100));
  }
  const int factor = View3DSettings[kView3DDepthFactor];
  factorSpin_.SetPos(factor);
  depthFactor_.SetText(std::to_string(factor));
  contour_.SetText(std::to_string(View3DSettings[kView3DContourInterval].load()));
  contourColour_.ClearList();
  // The stored colour is the row number in this list, so moving or inserting a name changes the
  // meaning of saved settings. The same holds for the relief colours below.
  for (const char* s : {"sort", "grå", "hvit", "blå", "grønn", "brun"}) contourColour_.AddString(s);
  contourColour_.SetSelIndex(View3DSettings[kView3DColour]);
  reliefColour_.ClearList();
  for (const char* s : {"grå", "blå", "blå-rød", "flerfarge"}) reliefColour_.AddString(s);
  reliefColour_.SetSelIndex(View3DSettings[kView3DReliefColour]);
  SetChecked(kContoursOn, ContourLinesOn);
  SetChecked(kRelief2D, Relief2D);
  SetChecked(kMarkSurveyed, MarkSurveyed);
  // Just two flags are stored for three buttons: with neither set, the 5 button is chosen. The
  // survey mode below works the same way, with kDetail as the remaining case.
  SetChecked(ShallowLine10 ? kShallow10 : ShallowLine20 ? kShallow20 : kShallow5, true);
  SetChecked(SurveySailingMode ? kSailing : SurveyFieldMode ? kField : kDetail, true);
  {
    char station[64] = "";
    const float tide = CurrentTideAtShip(station, sizeof station);
    if (ui::Control* c = GetControl(kTideStation)) c->SetText(station);
    char buf[32];
    // For information: CanClose does not read this edit back.
    std::snprintf(buf, sizeof buf, "%.1f", tide);
    tideHeight_.SetText(buf);
  }
  transducer_.SetText(Metres(View3DSettings[kView3DTransducerDepth]));
  correction_.SetText(Metres(View3DSettings[kView3DTransducerCorrection]));

  // ---- "Kart" ----
  SetChecked(kLightsDay, LightsOnDayChart);
  if (auto* b = Get<ui::CheckBox>(kLightSectors)) b->SetCheck(ThreeStateToCheck(LightSectorsMode));
  if (auto* b = Get<ui::CheckBox>(kFlashing)) b->SetCheck(ThreeStateToCheck(FlashingLightsMode));
  SetChecked(kAllContours, AllContours);
  SetChecked(kAllSoundings, AllSoundings);
  {
    // Without a chart window the value is -1, which leaves the field empty just as a setting of 0
    // does.
    const double maxDepth = MapWindow() ? MapWindow()->MaxDepthSetting : -1.0;
    char buf[40] = "";
    if (maxDepth > 0) {
      std::snprintf(buf, sizeof buf, "%0.0f", maxDepth);
      maxChartSpin_.SetPos(static_cast<int>(maxDepth));
      GroupThousands(buf, sizeof buf);
    }
    // The grouped text is written after SetPos and a copy is kept, so CanClose can tell an
    // untouched field from an edited one by comparing texts.
    maxChartDepth_.SetText(buf);
    maxChartShown_ = buf;
  }
  SetChecked(kTexts, ChartTexts);
  SetChecked(kSeabedType, ShowSeabedType);
  SetChecked(kAnchorages, ShowAnchorages);
  SetChecked(kCables, ShowCables);
  SetChecked(kLandInfo, ShowLandInfo);
  SetChecked(kSmallCraft, ShowSmallCraftInfo);
  SetChecked(kHarbourLimits, ShowHarbourLimits);
  SetChecked(kGraticule, ShowGraticule);
  SetChecked(kCoverage, ShowChartCoverage);
  SetChecked(kTideStations, ShowTideStations);
  SetChecked(kZones, ShowZones);

  // ---- "Båt" ----
  courseSpin_.SetPos(CourseVectorMinutes);
  if (auto* b = Get<ui::CheckBox>(kLaneDisplay)) b->SetCheck(ThreeStateToCheck(LaneDisplayMode));
  radiusSpin_.SetPos(ArrivalRadius);
  variationSpin_.SetPos(MagneticVariation);
  SetChecked(kGyroAutopilot, GyroAutopilot);
  SetChecked(kTrackToRoute, TrackToRouteOn);
  toleranceSpin_.SetPos(TrackToRouteTolerance);

  // ---- "Skjerm" ----
  SetChecked(MonitorInches == 15 ? kMonitor15 : MonitorInches == 17 ? kMonitor17 : MonitorInches == 21 ? kMonitor21 : 0,
             true);
  SetChecked(kPositionBar, PositionBarOn);
  SetChecked(kCogBar, BarShowsCog);
  SetChecked(kHdtBar, BarShowsHdt);
  SetChecked(kMetres, MetresBelowHalfMile);
  SetChecked(kBearingBar, BearingBarOn);
  SetChecked(kRouteWpBar, RouteWpBarOn);
  SetChecked(kRouteEtaBar, RouteEtaBarOn);
  SetChecked(kDateBar, DateBarOn);
  SetChecked(kGpsAlarm, GpsAlarmOn);
  SetChecked(kArrivalAlarm, ArrivalAlarmOn);
  SetChecked(kXteAlarm, XteAlarmOn);

  // ---- "Logg" ----
  SetChecked(kLogOn, DailyLogOn);
  // The interval is in seconds: 1200 is 20 minutes and 3600 is 60. Anything else selects the 240
  // minute button, which CanClose stores as 14400.
  SetChecked(LogInterval == 1200 ? kLog20 : LogInterval == 3600 ? kLog60 : kLog240, true);

  // The sliders over their statics.
  for (auto [slider, over, value] : {std::tuple{&offCentre_, kOffCentreStatic, ShipOffCentre},
                                     std::tuple{&sensitivity_, kSensitivityStatic, AutoSensitivity}}) {
    // Place takes edges, not a size: a static at X 10 with width 100 gives the slider a right edge
    // of 110.
    if (ui::Control* s = GetControl(over))
      slider->Place({s->Attr.X, s->Attr.Y, s->Attr.X + s->Attr.W, s->Attr.Y + s->Attr.H});
    slider->SetRange(0, 100);
    slider->SetTicFreq(10);
    slider->SetSnap(true);
    slider->SetPosition(value);
  }

  // Log files of at most 19 characters: the list keeps names in 20 bytes.
  {
    logList_.ClearList();
    std::vector<std::string> names;
    std::error_code ec;
    const std::string folder = os::MapPath(std::string(ProgramFolder) + "\\log");
    // With the error code a missing log folder gives an empty list instead of an exception while
    // the dialog opens.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      const std::string n = e.path().filename().string();
      // At least five characters means one before ".txt", and it keeps the substr below from
      // starting before the name.
      if (!e.is_regular_file(ec) || n.size() > 19 || n.size() < 5) continue;
      std::string ext = n.substr(n.size() - 4);
      // The cast is needed because tolower is undefined for negative values, which bytes of
      // letters such as "å" can have where char is signed.
      for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (ext == ".txt") names.push_back(n);
    }
    // A directory is read in no particular order, so the names are sorted before they are listed.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) logList_.AddString(n);
  }

  SetCaption(kCaption);
  // Comes after the filling and placing of the controls, since it hides and disables those of the
  // other pages.
  ShowPage(tabs_.GetSel());
  std::snprintf(logTitles_[0], sizeof logTitles_[0], "%s", kNoWindow);
  std::snprintf(logTitles_[1], sizeof logTitles_[1], "%s", kNoWindow);
  // The cursor goes to the button that can be pressed: ShowPage has just disabled Start during a
  // recording and Stop otherwise.
  ParkCursorOnButton(*this, SurveyRecording ? kStop : kStart, 80, 15, false);

  if (CopyRequest.Pending()) CmExecuteCopy();
}

int TToolDlg::PageOfControl(int id) {
  for (int p = 0; p < 6; ++p)
    if (std::find(kPages[p].begin(), kPages[p].end(), id) != kPages[p].end()) return p;
  // An id outside the six lists, such as the tab strip's, has no page.
  return -1;
}

void TToolDlg::ShowPage(int page) {
  // The note is saved before the page changes, so switching tabs does not lose what was typed.
  SaveNoteIfChanged();
  os::SetCurrentDirectory(ProgramFolder);
  // Page 99 matches none of the six, so the loop hides all page controls and the 3D tab stays
  // blank when the 3D view is unavailable.
  if (!View3DAvailable && page == 0) page = 99;
  for (int p = 0; p < 6; ++p)
    for (int id : kPages[p])
      if (ui::Control* c = GetControl(id)) {
        c->Show(p == page);
        c->EnableWindow(p == page);
      }
  // Must follow the loop, which has just enabled every control of the visible page. One of the two
  // buttons is switched off again: Start while recording, Stop while not.
  Enable(SurveyRecording ? kStart : kStop, false);
  UpdateDataPage();
}

void TToolDlg::EvCommand(int id, int notifyCode) {
  if (id == kTabs && notifyCode == ui::TCN_SELCHANGE) {
    ShowPage(tabs_.GetSel());
    return;
  }
  if (notifyCode != ui::BN_CLICKED) {
    ui::Dialog::EvCommand(id, notifyCode);
    return;
  }
  switch (id) {
    // COG and HDT exclude each other in the bar, but both may be off: ticking one clears the
    // other, while clearing one leaves the other alone.
    case kCogBar: if (Checked(kCogBar)) SetChecked(kHdtBar, false); return;
    case kHdtBar: if (Checked(kHdtBar)) SetChecked(kCogBar, false); return;
    case kTideAuto: CmTideAuto(); return;
    case kStart: CmSurvey(true); return;
    case kStop: CmSurvey(false); return;
    case kLogText: CmLogText(); return;
    case kLogDelete: CmLogDelete(); return;
    case kExportOut: case kImportIn: case kDelete: DirectionChanged(id); return;
    case kSelectAll: case kSelectFilter: case kSelectArea: case kTracks: case kRoutes: case kSymbols: case kLines:
    case kDepths:
      UpdateDataPage();
      return;
    case kFileInfo: ShowFileInfo(true); return;
    case kExecute: CmExecuteCopy(); return;
    default: ui::Dialog::EvCommand(id, notifyCode);
  }
}

// ---- Up-down ladders ----

bool TToolDlg::EvUpDownDelta(int id, int delta) {
  // Handles the spins that have no buddy; their Step function writes the edit itself. The sign of
  // delta chooses the direction and its size is ignored.
  switch (id) {
    case kMinDepthSpin: StepMinDepth(delta); break;
    case kMaxDepthSpin: StepMaxDepth(delta); break;
    case kContourSpin: StepContour(delta); break;
    case kTransducerSpin: StepCentimetres(id, delta, 0, 2000); break;
    case kCorrectionSpin: StepCentimetres(id, delta, -1000, 1000); break;
    default: break;
  }
  return false;
}

void TToolDlg::StepMinDepth(int delta) {
  int v = IntOf(minDepth_.GetText());
  // An automatic maximum reads as 0 and counts as 1100 here, so it does not block every step up.
  const int maximum = IntOf(maxDepth_.GetText()) > 0 ? IntOf(maxDepth_.GetText()) : 1100;
  if (delta > 0) {
    // The step grows with the depth. The limits here end in 9 and those for stepping down in 1, so
    // that the way down retraces the way up: 80 steps to 100 by 20, and 100 goes back by 20, not
    // 50.
    const int s = v > 299 ? 100 : v > 99 ? 50 : v > 39 ? 20 : v > 9 ? 10 : 5;
    // The result must stay below the maximum, not equal to it: with a maximum of 100, a minimum of
    // 80 does not move, since 80 + 20 would reach it.
    if (v + s <= 1000 && v < maximum - s) v += s;
  } else {
    const int s = v > 301 ? 100 : v > 101 ? 50 : v > 41 ? 20 : v > 11 ? 10 : 5;
    if (v >= s) v -= s;
  }
  // Anything under 5 becomes automatic, so one step down from 5 shows "auto".
  if (v < 5) v = 0;
  minDepth_.SetText(DepthText(v, 0));
}

void TToolDlg::StepMaxDepth(int delta) {
  int v = IntOf(maxDepth_.GetText());
  // IntOf would give 0 for "auto", and a step down could then go nowhere; as 1100 it goes to 1000.
  if (maxDepth_.GetText() == "auto") v = 1100;
  const int minimum = IntOf(minDepth_.GetText());
  if (delta > 0) {
    const int s = v > 299 ? 100 : v > 99 ? 50 : v > 39 ? 20 : 10;
    if (v + s <= 1100) v += s;
  } else {
    const int s = v > 301 ? 100 : v > 101 ? 50 : v > 41 ? 20 : 10;
    // The mirror of the rule in StepMinDepth: the maximum stays above the minimum after the step.
    // With a minimum of 80, a maximum of 100 is kept.
    if (v >= s && v > minimum + s) v -= s;
  }
  // There is no fixed depth between 1000 and automatic: a step up from 1000 gives 1100 and shows
  // "auto", and a typed 1050 ends there too.
  if (v > 1000) v = 1100;
  maxDepth_.SetText(DepthText(v, 1100));
}

void TToolDlg::StepContour(int delta) {
  static const int kLadder[] = {1, 2, 5, 10, 20, 50, 100, 200};
  const int v = IntOf(contour_.GetText());
  const int* at = std::find(std::begin(kLadder), std::end(kLadder), v);
  // A typed value that is not on the ladder, such as 30, goes to 10 in either direction. On the
  // ladder, the ends hold: 200 up stays 200 and 1 down stays 1.
  int next = 10;
  if (at != std::end(kLadder)) {
    const long i = at - kLadder;
    next = delta > 0 ? kLadder[std::min<long>(i + 1, 7)] : kLadder[std::max<long>(i - 1, 0)];
  }
  contour_.SetText(std::to_string(next));
}

void TToolDlg::StepCentimetres(int id, int delta, int low, int high) {
  ui::Edit& edit = id == kTransducerSpin ? transducer_ : correction_;
  int v = CentimetresOf(edit.GetText());
  if (delta > 0) {
    // Steps are 10 cm, taken when the result stays within the limit: 1990 goes to 2000, and 2000
    // stays.
    if (v <= high - 10) v += 10;
  } else if (v >= low + 10) {
    v -= 10;
  }
  edit.SetText(Metres(v));
}

// ---- Closing ----

bool TToolDlg::LogWindowOpen() {
  // The word processor's window is ours while the program we started for it runs.
  if (std::strcmp(logTitles_[0], kNoWindow) == 0 && std::strcmp(logTitles_[1], kNoWindow) == 0) return false;
  // The titles are not reset when the viewer ends, so they tell just that a log was opened at some
  // time; the process decides whether it is still in use.
  if (!os::ProcessRunning(logViewer_)) return false;
  os::ActivateWindowTitle(logTitles_[0]);
  return true;
}

bool TToolDlg::CanClose() {
  // While a log is being shown the dialog refuses to close and brings the viewer forward instead.
  // Nothing has been stored at this point, so a refusal leaves the settings as they were.
  if (LogWindowOpen()) return false;
  // Collects the changes that need the chart drawn again; settings stored without touching it do
  // not cause a redraw.
  bool changed = false;

  ShipOffCentre = offCentre_.GetPosition();
  AutoSensitivity = sensitivity_.GetPosition();

  // Width and height are the visible screen in millimetres. They are taken over only when another
  // size is chosen, so the stored measurements otherwise stay.
  static const struct { int id, inches, w, h; } kMonitors[] = {
      {kMonitor15, 15, 250, 188}, {kMonitor17, 17, 283, 212}, {kMonitor21, 21, 350, 262}};
  for (const auto& m : kMonitors)
    if (Checked(m.id) && m.inches != MonitorInches) {
      MonitorInches = m.inches;
      ScreenMillimetres = {m.w, m.h};
      break;
    }

  const int variation = IntOf(variation_.GetText());
  // This one value is a command, not a variation: it rebuilds the database and leaves
  // MagneticVariation as it was.
  if (variation == kRebuildDatabaseVariation) {
    chartwin::WaitCursor wait;
    if (TheDatabase) TheDatabase->RebuildAll();
  } else {
    MagneticVariation = variation;
  }

  // "auto" is stored as 0 for both depths; SetupWindow turns a maximum of 0 back into 1100 for
  // display.
  View3DSettings[kView3DMinDepth] = IntOf(minDepth_.GetText());
  View3DSettings[kView3DMaxDepth] = IntOf(maxDepth_.GetText());
  View3DSettings[kView3DDepthFactor] = IntOf(depthFactor_.GetText());
  View3DSettings[kView3DContourInterval] = IntOf(contour_.GetText());
  View3DSettings[kView3DTransducerDepth] = CentimetresOf(transducer_.GetText());
  View3DSettings[kView3DTransducerCorrection] = CentimetresOf(correction_.GetText());

  ArrivalRadius = IntOf(arrivalRadius_.GetText());
  CourseVectorMinutes = IntOf(courseVector_.GetText());
  TrackToRouteTolerance = IntOf(tolerance_.GetText());
  View3DSettings[kView3DColour] = contourColour_.GetSelIndex();
  View3DSettings[kView3DReliefColour] = reliefColour_.GetSelIndex();

  // Runs after the monitor choice, whose width it divides by. Adding half the divisor rounds to
  // the nearest: 1920 pixels on 350 mm give 5486 per metre, where plain division would give 5485.
  // The vertical scale takes the same figure.
  if (ScreenMillimetres.cx > 0)
    PixelsPerMetre.cx = PixelsPerMetre.cy =
        (ScreenPixels.cx * 1000 + ScreenMillimetres.cx / 2) / ScreenMillimetres.cx;

  // Stores a box into its option if the two differ and tells whether it did. Any nonzero option
  // counts as on, so a differently stored "on" is no change.
  auto take = [&](int id, uint8_t& option) {
    const uint8_t now = Checked(id) ? 1 : 0;
    if (now == (option ? 1 : 0)) return false;
    option = now;
    changed = true;
    return true;
  };
  if (take(kLightsDay, LightsOnDayChart)) DisplayOptions[7] = ColourScheme != 0 || LightsOnDayChart;
  take(kTexts, ChartTexts);
  take(kAllSoundings, AllSoundings);
  take(kAllContours, AllContours);
  take(kSeabedType, ShowSeabedType);
  take(kCables, ShowCables);
  take(kAnchorages, ShowAnchorages);
  take(kHarbourLimits, ShowHarbourLimits);
  take(kSmallCraft, ShowSmallCraftInfo);
  take(kLandInfo, ShowLandInfo);
  take(kGraticule, ShowGraticule);
  take(kCoverage, ShowChartCoverage);
  if (take(kTideStations, ShowTideStations)) {
    // Flips between states 1 and 2 when the station option changes; another state is left alone.
    if (TideState == 1) TideState = 2;
    else if (TideState == 2) TideState = 1;
  }
  {
    const uint8_t zones = Checked(kZones) ? 1 : 0;
    if (zones != (ShowZones ? 1 : 0)) {
      ShowZones = zones;
      // The zones option is stored at every level, but a change asks for a redraw only at level 7.
      if (MapWindow() && MapWindow()->Level == 7) changed = true;
    }
  }

  for (auto [id, mode] : {std::pair<int, int*>{kLightSectors, &LightSectorsMode},
                          std::pair<int, int*>{kFlashing, &FlashingLightsMode},
                          std::pair<int, int*>{kLaneDisplay, &LaneDisplayMode}}) {
    auto* b = Get<ui::CheckBox>(id);
    // If the box is missing, the stored mode stands in for it and nothing changes.
    const int now = b ? CheckToThreeState(b->GetCheck()) : *mode;
    if (now != *mode) {
      *mode = now;
      changed = true;
    }
  }

  // An untouched "max." keeps the stored value, whatever its text shows.
  if (MapWindow() && maxChartDepth_.GetText() != maxChartShown_) {
    const int maxDepth = GroupedIntOf(maxChartDepth_.GetText());
    // Retyping the same number causes no redraw. An emptied field reads as 0, which SetupWindow
    // shows as empty again.
    if (maxDepth != MapWindow()->MaxDepthSetting) {
      MapWindow()->MaxDepthSetting = maxDepth;
      changed = true;
    }
  }

  // The options from here on are stored without comparison and do not set changed.
  auto flag = [&](int id) -> uint8_t { return Checked(id) ? 1 : 0; };
  MetresBelowHalfMile = flag(kMetres);
  TrackToRouteOn = flag(kTrackToRoute);
  BarShowsCog = flag(kCogBar);
  BarShowsHdt = flag(kHdtBar);
  PositionBarOn = flag(kPositionBar);
  BearingBarOn = flag(kBearingBar);
  RouteWpBarOn = flag(kRouteWpBar);
  DateBarOn = flag(kDateBar);
  ContourLinesOn = flag(kContoursOn);
  Relief2D = flag(kRelief2D);
  MarkSurveyed = flag(kMarkSurveyed);
  // With 2D relief off, relief colour 0 is replaced by 1. This needs the new values of both, so it
  // stands after the colour list and the box have been read.
  if (!Relief2D && View3DSettings[kView3DReliefColour] == 0) View3DSettings[kView3DReliefColour] = 1;
  ShallowLine10 = flag(kShallow10);
  ShallowLine20 = flag(kShallow20);
  SurveyFieldMode = flag(kField);
  SurveySailingMode = flag(kSailing);
  GyroAutopilot = flag(kGyroAutopilot);
  RouteEtaBarOn = flag(kRouteEtaBar);
  GpsAlarmOn = flag(kGpsAlarm);
  ArrivalAlarmOn = flag(kArrivalAlarm);
  XteAlarmOn = flag(kXteAlarm);
  DailyLogOn = flag(kLogOn);
  LogInterval = Checked(kLog20) ? 1200 : Checked(kLog60) ? 3600 : 14400;

  AlignLogTime();
  SaveNoteIfChanged();
  os::SetCurrentDirectory(ProgramFolder);

  MouseMode = 0;
  ReleaseDialogCursor();
  if (changed) RedrawRequest = 1;

  if ((ChartBackground2D || View3DOn) && MapWindow()) {
    TMapWindowClip3D clip(*MapWindow());
    Send3DView(&clip, true, false);
    // Adds the settings bit to the status word and keeps the other bits. It is raised after
    // Send3DView, and skipped unless both access functions are present.
    if (_tGetStatA && _tPutStatA) _tPutStatA(_tGetStatA() | kStatusSettings);
  }
  return true;
}

// ---- Buttons that act at once ----

void TToolDlg::CmSurvey(bool start) {
  if (start) {
    SurveyRecording = 1;
  } else {
    SeabedBlockFlag = 1;
    SurveyRecording = 0;
  }
  // Both buttons close the dialog; RunToolDialog ignores the result code.
  CloseWindow(2);
}

void TToolDlg::CmTideAuto() {
  if (!GpsAlive) return;
  chart::GeoPoint own;
  {
    // The lock covers just the copying of the position, so navigation data is not held up during
    // the station search.
    NavDataLock lock(NavDataMutex);
    own = OwnPosition;
  }
  IndexFileStruct nearest{};
  // With no station found the dialog stays open, since it is closed only after this test.
  if (!NearestTideStation(own, nearest)) return;
  CloseWindow(2);
  if (TMapWindow* w = MapWindow()) ShowTideStationCurve(*w, nearest.latitude, nearest.longitude);
}

void TToolDlg::CmLogText() {
  if (LogWindowOpen()) return;
  const std::string name = logList_.GetText();
  // The length leaves at least one character once the extension is cut off below. A quote in the
  // name would end the quoted argument of the command too early.
  if (name.size() < 5 || name.find('"') != std::string::npos) return;
  ReleaseDialogCursor();
  // The viewer's title may come with or without the extension, so both forms are kept: "0412.txt"
  // gives "0412 - xdg-open" and "0412.txt - xdg-open".
  std::snprintf(logTitles_[0], sizeof logTitles_[0], "%s%s", name.substr(0, name.size() - 4).c_str(),
                kWordProcessorSuffix);
  std::snprintf(logTitles_[1], sizeof logTitles_[1], "%s%s", name.c_str(), kWordProcessorSuffix);
  // The name goes to the viewer as one argument of its own, never through a shell.
  os::StartProcess(std::string(kWordProcessor) + " \"" + os::MapPath(std::string(ProgramFolder) + "\\log\\" + name) + "\"",
                   logViewer_,
                   ProgramFolder);
}

void TToolDlg::CmLogDelete() {
  if (LogWindowOpen()) return;
  const int sel = logList_.GetSelIndex();
  const std::string name = logList_.GetText();
  // The name must be a plain file name, so that the path built below stays in the log folder.
  if (name.empty() || name.find('/') != std::string::npos) return;
  std::error_code ec;
  std::filesystem::remove(os::MapPath(std::string(ProgramFolder) + "\\log\\" + name), ec);
  // The combo box has no row removal of its own: the list is filled again without it.
  std::vector<std::string> keep;
  for (int i = 0; i < logList_.GetCount(); ++i)
    if (i != sel) keep.push_back(logList_.GetString(i));
  // The rows to keep were copied out first, because clearing the list discards its strings.
  logList_.ClearList();
  for (const std::string& n : keep) logList_.AddString(n);
}

// ---- The chart window's command ----

void RunToolDialog(TMapWindow* mapWindow) {
  // Stays 0 for as long as the dialog exists. The inner block destroys the dialog, and its
  // destructor resets the mouse mode and cursor, before the flag returns to 1.
  NoModalDialog = 0;
  {
    TToolDlg dialog(mapWindow, 11);
    dialog.Execute();
  }
  NoModalDialog = 1;
}
