#pragma once
// The dialogs, boxes and instrument bars of the chart window, as the chart window reaches
// them: it opens, refreshes and closes them through this service, and the dialogs implement
// it. The application installs the dialogs' service when it is made. While none is installed
// (a chart window without the dialogs linked in, or after the application has gone) nothing
// opens, a modal dialog answers as cancelled and every refresh is dropped.
class TMapWindow;
namespace ui { class Window; }

// The instrument bars the chart window refreshes itself when a value on them changes.
enum class ChartBar { Date, Depth, Wind, Alarm, Bearing, Position, CourseSpeed };

class TChartDialogs {
 public:
  virtual ~TChartDialogs() = default;

  // ---- Modal dialogs of the tool-bar commands, the mouse and the keyboard ----
  virtual void RunSwitchOffDialog(TMapWindow& w) { (void)w; }
  virtual void RunToolDialog(TMapWindow& w) { (void)w; }
  virtual void RunKeyHelp(TMapWindow& w) { (void)w; }
  virtual void RunTrackDialog(TMapWindow& w) { (void)w; }
  virtual void RunSymbolDialog(TMapWindow& w) { (void)w; }
  virtual void RunLineDialog(TMapWindow& w) { (void)w; }
  virtual void RunWaypointCalculator(TMapWindow& w) { (void)w; }
  virtual void RunDepthEditDialog(TMapWindow& w) { (void)w; }
  // True when the navigator typed a position and pressed OK; it is then in GotoLatitude and
  // GotoLongitude.
  virtual bool RunPositionDialog(TMapWindow& w) { (void)w; return false; }

  // ---- Modeless boxes ----
  // A tide station's curve for the day beside the chart (position in minutes, date as
  // day | month << 8 | year << 16); null when it could not be made. The chart window owns it.
  virtual ui::Window* OpenTideCurve(TMapWindow& w, int latMinutes, int lonMinutes, int date) {
    (void)w; (void)latMinutes; (void)lonMinutes; (void)date;
    return nullptr;
  }
  virtual void OpenLightBox(TMapWindow& w) { (void)w; }
  virtual void CloseLightBox(TMapWindow& w) { (void)w; }
  virtual void OpenTargetDialog(TMapWindow& w, int slot) { (void)w; (void)slot; }
  virtual void RefreshTargetDialog(TMapWindow& w) { (void)w; }
  virtual void CloseTargetDialog(TMapWindow& w) { (void)w; }
  virtual void OpenPickList(TMapWindow& w) { (void)w; }
  virtual void UpdatePickListAndIndexBox(TMapWindow& w) { (void)w; }

  // ---- Instrument bars ----
  virtual void UpdateInstrumentBars(TMapWindow& w) { (void)w; }
  virtual void RefreshShipBars(TMapWindow& w) { (void)w; }
  virtual void RefreshRouteBars() {}
  // The next-waypoint and waypoint-ETA bars go (route work ended).
  virtual void CloseRouteBars(TMapWindow& w) { (void)w; }
  // Nothing when the bar is not open.
  virtual void RefreshBar(TMapWindow& w, ChartBar bar) { (void)w; (void)bar; }

  // The pick list, the index box and the bars still open, deleted with the chart window.
  virtual void DeleteChartWindowDialogs(TMapWindow& w) { (void)w; }
};

// The installed service, or one that does nothing.
TChartDialogs& ChartDialogs();
void SetChartDialogs(TChartDialogs* dialogs);
