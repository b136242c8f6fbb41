#pragma once
// The one chart window of the program: the MDI child that shows the chart, the own ship and
// every overlay, and whose 100 ms timer drives the program.
#include <cstdint>

#include "chartwin/MapWindowChart.h"
#include "chartwin/MapWindowCore.h"
#include "platform/chart/GeoTypes.h"
#include "platform/ui/Frame.h"
#include "routes/EditView.h"

namespace ui { class DC; class Pen; class Bitmap; }
namespace chart { class GdbObject; class MapObject; class TMapContext; }

class DbaseWin;
class TArpaDlg; class TAisDlg; class TLightDlg; class TListDlg; class TIndexDlg;
class TFloatingToolBox; class TPositionDlg; class TDateDlg; class TDepthDlg; class TWindDlg;
class TAlarmDlg; class TBearingInfoDlg; class TGPSPosDlg; class TSOGCOGDlg; class TRouteInfoDlg1;
class TRouteInfoDlg2; class TXMapWindow;
namespace ui { class ButtonGadget; }

class TMapWindow : public ui::MDIChild, public TMapWindowChart, public TEditView {
 public:
  // level 0..6 is a chart band A..G, 7 the world overview; anything else is taken as 7.
  TMapWindow(ui::MDIClient& parent, const char* title, int level, double longitudeDegrees, double latitudeDegrees);
  ~TMapWindow() override;

  static const char* GetClassName() { return "TMapWindow"; }
  void SetupWindow() override;
  // The 100 ms heartbeat of the program (MapWindowTimer.cpp).
  void EvTimer(int id) override;

  void CreatePens();
  void DeletePens();

  // ---- Scale, centre and orientation ----
  int SetChartScale(double scale);
  int CentreChartOn(double longitudeDegrees, double latitudeDegrees);

  // ---- Painting ----
  void EvPaint() override;
  void EvSize(unsigned sizeType, ui::Size size) override;
  void DrawChart(ui::DC* dc, bool paintBackground, const chart::Rect* windowRect);
  void DrawOverlays(ui::DC* dc, const chart::Rect* windowRect);

  // ---- Mouse ----
  void EvLButtonDown(unsigned modKeys, ui::Point p) override;
  void EvMButtonDown(unsigned modKeys, ui::Point p) override;
  void EvRButtonDown(unsigned modKeys, ui::Point p) override;
  void EvMouseMove(unsigned modKeys, ui::Point p) override;
  void EvMDIActivate(ui::Window* activated, ui::Window* deactivated) override;
  void ZoomInAtCursor();
  void ZoomOutAtCursor();
  // A light under the point selects or deselects its sectors; false when no light is there
  // (or sectors are not shown), and the click goes on as usual. button: 0 left, 1 right.
  bool ShowObjectInfoAt(ui::Point p, int button);

  // ---- Tool-bar commands and their enablers (the response table is filled at construction) ----
  void CmTurnOff();
  void CmTools();  // 136: the set-up dialog
  void ShowKeyHelp();  // F1: reached from the keyboard only
  void CmInset();
  void CmPlottingScreen();
  void CmZoomIn();
  void CmZoomOut();
  void CmObjectInfo();
  void CmBearing();
  void CmVrm();
  void CmTrack();
  void CmSymbols();
  void CmLines();
  void CmArpaFirst();
  void CmArpaSecond();
  void PlaceEventMark();
  // The Insert key: the navigator types a position and the chart is centred there; 1 when
  // the chart moved.
  int GotoPosition();
  // A light chosen in the chart object information is shown over the chart picture.
  void HighlightChartObject(chart::GdbObject* object);
  void CmBackground2D();
  void CmTargetClasses();
  void CeZoomIn(ui::CommandEnabler& ce);
  void CeZoomOut(ui::CommandEnabler& ce);
  void CeLevel(ui::CommandEnabler& ce);  // 112..116: bands C..G
  void CeObjectInfo(ui::CommandEnabler& ce);
  void CeAuto(ui::CommandEnabler& ce);
  void CeCourseUp(ui::CommandEnabler& ce);
  void CeRadarMode(ui::CommandEnabler& ce);
  void CeBearing(ui::CommandEnabler& ce);
  void CeVrm(ui::CommandEnabler& ce);
  void CeRoute(ui::CommandEnabler& ce);
  void CeTrack(ui::CommandEnabler& ce);
  void CeSymbols(ui::CommandEnabler& ce);
  void CeLines(ui::CommandEnabler& ce);
  void CeBackgroundAnd3D(ui::CommandEnabler& ce);

  // ---- Floating tool boxes and their commands (MapWindowToolBoxes.cpp) ----
  void OpenLineToolBox();
  void OpenSymbolToolBox();
  void CmRouteBox();
  void CmPrintWaypoints();
  void CmWaypointCalculator();
  void CmAddToRoute();
  void CmSelectRoute();
  void CmDeleteRoute();
  void CmEditRoute();
  void CmNewRoute();
  void CmEndRouteMode();
  void CmDeleteLines();
  void CmEditLine();
  void CmNewLine();
  void CmEndLineMode();
  void CmLineTypeLine();
  void CmLineTypeArea();
  void CmLineTypeCircle();
  void CmLineTypeRectangle();
  void CmLineColour(int id);
  void CmNewSymbols();
  void CmDeleteSymbols();
  void CmChangeSymbol();
  void CmEndSymbolMode();
  void CmSymbol(int id);
  void CmSymbolColour(int id);
  // The timer's pass over the route box: it closes after a minute without route work.
  void RouteToolBoxIdle();

  // ---- 3D view link ----
  void Cm3DView();
  // The timer's new-view step: a fresh clip for the 3D side, and a closed 3D window noticed.
  void View3DNewView();

  // ---- Editing view (MapWindowEditMouse.cpp) ----
  ui::Point ClientToScreen(ui::Point p) const override { return ui::MDIChild::ClientToScreen(p); }
  void RefreshBearingBar() override;

  // ---- Members (the held points, pens, point counter and last mouse point are the editing view's) ----
  uint8_t PlacingSymbols = 0;
  TArpaDlg* TargetDialog = nullptr;
  TAisDlg* AisBox = nullptr;
  TLightDlg* LightBox = nullptr;
  TListDlg* PickList = nullptr;
  TIndexDlg* IndexBox = nullptr;
  DbaseWin* Database = nullptr;
  TFloatingToolBox* RouteToolBox = nullptr;
  TFloatingToolBox* SymbolToolBox = nullptr;
  TFloatingToolBox* LineToolBox = nullptr;
  TPositionDlg* PositionDialog = nullptr;
  uint8_t HalfTick = 0;
  ui::Bitmap* SymbolStrip = nullptr;
  TDateDlg* DateBar = nullptr;
  TDepthDlg* DepthBar = nullptr;
  TWindDlg* WindBar = nullptr;
  TAlarmDlg* AlarmBox = nullptr;
  TBearingInfoDlg* BearingBar = nullptr;
  TGPSPosDlg* PositionBar = nullptr;
  TSOGCOGDlg* CourseSpeedBar = nullptr;
  TRouteInfoDlg1* NextWaypointBar = nullptr;
  TRouteInfoDlg2* WaypointEtaBar = nullptr;
  ui::ButtonGadget* LookupButton = nullptr;
  TXMapWindow* Inset = nullptr;
  uint32_t WindowFlags = 0;  // bit 0: the active MDI child
  // Client points of the bearing line's start and end: names for two of the held points.
  chart::Point& BearingStartPoint = OverlayPoints[2];
  chart::Point& BearingCursorPoint = OverlayPoints[3];
  // The missing seabed picture has been reported since the 2D background was switched on.
  bool SeabedWarningShown = false;

 private:
  void SetupCommandTable();
  void SetupToolBoxCommands();
  void PrepareRoutePick();
  void CloseRouteToolBox();
  void PlaceToolBox(TFloatingToolBox* box);
  // Editing branches of the mouse handlers (MapWindowEditMouse.cpp).
  bool EditLeftClick(ui::Point p);
  bool EditRightClick(ui::Point p);
  void EditMouseMove(ui::Point p);
  void CmArpa(int own);
  void RunObjectDialog(int which);
  void RebuildMainView();
  // Hands the main view to the reader threads, which place each target as its report comes.
  void PublishMainView();
  void FinishViewChange();
  // Painting and DrawChart give the focus back to the chart and free the cursor, but never
  // while a modal dialog runs: the dialog holds both.
  void ReleaseFocusAndCursor();
  chartwin::ChartPassSettings PassSettings() const override;
  void DrawChartLabel(ui::DC* dc, int x, int y, const char* text, int colourIndex) override;
  void PlaceTargetsInView();
  bool EnsureMemoryDCs(ui::DC& paintDC);
  void DropMemoryDCs();
  void PasteSeabedPicture(ui::DC& target, const ui::Rect& client);
  chart::GeoPoint ClientToGeo(ui::Point p) const;
  void PointerToClientCentre();
  bool TideStationAt(const chart::Point& window) const;
  // Slot of the first shown target within reach of a window point, -1 none.
  int TargetAt(const chart::Point& window) const;
  void Walk(int code);
  void FinishPick(bool left);
  void ChangeStoredObject();

  bool timerRunning_ = false;
};

extern TMapWindow* TheMapWindow;

// The chart window puts the reader threads' target placement on its view while it exists.
void InstallMainViewForReaders(bool on);
// The stored-object walk draws with the chart window's band, symbol strip and legs while it is
// set up (null: with the main view alone).
void InstallMapWindowObjects(TMapWindow* window);
// Today's curve of a tide station (position in minutes), modeless beside the chart. One is
// shown at a time, from a click on a station or the set-up dialog's AUTO: a new one takes the
// place of the one shown. It is closed with the chart window.
void ShowTideStationCurve(TMapWindow& w, int latMinutes, int lonMinutes);
void CloseTideStationDialog();
ui::Window* ShownTideStationDialog();
