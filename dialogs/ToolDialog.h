#pragma once
// The set-up dialog (template 11): six pages on a tab strip, "2D / 3D", "Kart", "Båt",
// "Skjerm", "Data" and "Logg". Each control of a page edits one program option; the options
// reach their globals only when the dialog closes through CanClose. The survey, tide, log and
// data-page buttons act at once. A data copy of a marked area spans two openings: the first
// closes the dialog so the navigator can draw the rectangle on the chart, the chart window
// opens it again (command 136) and the copy resumes.
#include <array>
#include <cstdint>
#include <string>

#include "dialogs/MapDialog.h"
#include "platform/os/Process.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/FileDialog.h"

// The data page's choices kept while the navigator marks the area on the chart; all clear
// means no copy is pending. Memory only.
struct TCopyRequest {
  uint8_t ExportOut, ImportIn, Delete, Diskette, File, Tracks, Routes, Symbols, Lines, Depths, Password;
  bool Pending() const {
    return ExportOut || ImportIn || Delete || Diskette || File || Tracks || Routes || Symbols || Lines || Depths ||
           Password;
  }
};
extern TCopyRequest CopyRequest;

// "Mag.var. (W)" closed with this value rebuilds the database and keeps the variation: the
// service technician's way in, never a real variation in these waters.
inline constexpr int kRebuildDatabaseVariation = 49;

class TToolDlg : public TMapDialog {
 public:
  enum : int {
    kTabs = 11000,
    // "2D / 3D"
    kMinDepth = 11002, kMinDepthSpin = 11003, kMaxDepth = 11004, kMaxDepthSpin = 11005, kDepthFactor = 11006,
    kDepthFactorSpin = 11007, kContourColour = 11008, kReliefColour = 11009, kContoursOn = 11013, kRelief2D = 11014,
    kMarkSurveyed = 11016, kContourInterval = 11017, kContourSpin = 11018, kTideStation = 11022, kTideHeight = 11023,
    kTransducer = 11024, kTransducerSpin = 11025, kCorrection = 11026, kCorrectionSpin = 11027, kSailing = 11029,
    kField = 11030, kDetail = 11031, kStart = 11032, kStop = 11033, kShallow5 = 11035, kShallow10 = 11036,
    kShallow20 = 11037,
    // "Kart"
    kLightsDay = 11102, kLightSectors = 11103, kFlashing = 11122, kTexts = 11105, kAllSoundings = 11106,
    kAllContours = 11107, kMaxChartDepth = 11108, kSeabedType = 11109, kMaxChartDepthSpin = 11110,
    kAnchorages = 11111, kCables = 11112, kLandInfo = 11113, kSmallCraft = 11114, kHarbourLimits = 11115,
    kGraticule = 11116, kCoverage = 11117, kTideStations = 11118, kZones = 11119, kTideAuto = 11121,
    // "Båt"
    kOffCentreStatic = 11201, kSensitivityStatic = 11202, kCourseVector = 11205, kCourseVectorSpin = 11206,
    kArrivalRadius = 11208, kArrivalRadiusSpin = 11209, kVariation = 11210, kVariationSpin = 11211,
    kGyroAutopilot = 11212, kTrackToRoute = 11213, kTolerance = 11214, kToleranceSpin = 11215,
    kOffCentreSlider = 11203, kSensitivitySlider = 11204, kLaneDisplay = 11230,
    // "Skjerm"
    kMonitor15 = 11302, kMonitor17 = 11303, kMonitor21 = 11304, kPositionBar = 11306, kMetres = 11307,
    kHdtBar = 11308, kBearingBar = 11309, kRouteWpBar = 11310, kRouteEtaBar = 11311, kDateBar = 11312,
    kGpsAlarm = 11314, kArrivalAlarm = 11315, kXteAlarm = 11316, kCogBar = 11317,
    // "Data"
    kExportOut = 11402, kImportIn = 11403, kSelectFilter = 11405, kSelectAll = 11406, kTracks = 11407,
    kRoutes = 11408, kSymbols = 11409, kLines = 11410, kNote = 11411, kFileInfo = 11412, kExecute = 11413,
    kDiskette = 11416, kFile = 11417, kDelete = 11419, kDepths = 11421, kPassword = 11422, kSelectArea = 2102,
    // "Logg"
    kLogOn = 11502, kLog20 = 11503, kLog60 = 11504, kLog240 = 11505, kLogList = 11507, kLogText = 11508,
    kLogDelete = 11509,
  };

  TToolDlg(TMapWindow* mapWindow, int resourceId = 11);
  ~TToolDlg() override;

  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;
  bool EvUpDownDelta(int id, int delta) override;

  // The page (0..5) a control belongs to; -1 for OK and the tab strip.
  static int PageOfControl(int id);
  // Shows and enables the controls of one page (0..5) and hides the others'.
  void ShowPage(int page);
  int CurrentPage() const { return tabs_.GetSel(); }

  // The data page.
  void UpdateDataPage();
  void CmExecuteCopy();
  // byFileInfo: called by "File info" (which chooses the file first).
  void ShowFileInfo(bool byFileInfo);
  void ChooseDataFile();
  void SaveNoteIfChanged();
  bool NoteLoaded() const { return noteLoaded_; }
  // The label file the note was loaded from (program path); empty when none.
  const std::string& NoteSource() const { return noteSource_; }

  // The log window titles; "!NoWin!" while no log file is shown.
  const char* LogWindowTitle(int i) const { return logTitles_[i]; }

  ui::TabControl& Tabs() { return tabs_; }
  ui::Slider& OffCentreSlider() { return offCentre_; }
  ui::Slider& SensitivitySlider() { return sensitivity_; }
  ui::NoteEdit& Note() { return note_; }

  // The data file dialogs' data, kept from one use to the next.
  static ui::FileDialogData& FileDialogState();

 private:
  void SetupDataPage();
  void RestoreCopyRequest();
  void DirectionChanged(int id);
  bool LogWindowOpen();
  void StepMinDepth(int delta);
  void StepMaxDepth(int delta);
  void StepContour(int delta);
  void StepCentimetres(int id, int delta, int low, int high);
  void CmSurvey(bool start);
  void CmTideAuto();
  void CmLogText();
  void CmLogDelete();
  bool Checked(int id) const;
  void SetChecked(int id, bool on);
  void Enable(int id, bool on);

  ui::TabControl tabs_;
  ui::Slider offCentre_, sensitivity_;
  ui::NoteEdit note_;
  ui::Edit minDepth_, maxDepth_, depthFactor_, contour_, tideHeight_, transducer_, correction_;
  ui::Edit maxChartDepth_, courseVector_, arrivalRadius_, variation_, tolerance_;
  ui::UpDown minSpin_, maxSpin_, factorSpin_, contourSpin_, transducerSpin_, correctionSpin_;
  ui::UpDown maxChartSpin_, courseSpin_, radiusSpin_, variationSpin_, toleranceSpin_;
  ui::ComboBox contourColour_, reliefColour_, logList_;
  // What "max." showed when the dialog opened: an untouched field keeps the stored value.
  std::string maxChartShown_;
  char logTitles_[2][30];
  os::ProcessInfo logViewer_;
  bool noteLoaded_ = false;
  std::string noteSource_;
};

// The handler of command 136: runs the set-up dialog modally for the chart window.
void RunToolDialog(TMapWindow* mapWindow);
// Installs the hand-back of a marked export area: the chart's rectangle input asks whether
// a copy waits for an area and opens the dialog again once it is taken.
void InstallToolDialogHooks();
