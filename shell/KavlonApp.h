#pragma once
// The application object: start-up after the settings (palette, screen, chart engine, tides),
// the main window with tool bar, status bar and MDI client, and the application's commands.
#include <cstdint>
#include <memory>
#include <vector>

#include "chartwin/AppBars.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlBar.h"

namespace chart { class TCm93Dictionary; class TPresLib; class TCm93Db; struct HosEntry; }
class KavlonMDIClient;
class TMyFrame;
class TScaleGadget;
class TCoordGadget;
class TInfoGadget;

// Set by the constructor.
extern chart::TCm93Dictionary* ChartDictionary;
extern chart::TPresLib* PresLib;
extern chart::TCm93Db* ChartDb;
extern const chart::HosEntry* HostTableValue;

// The application owns the tool bar and the status bar and lends them to the chart window
// and the dialogs through TAppBars, installed while it exists.
class KavlonApp : public ui::Application, public TAppBars {
 public:
  KavlonApp();
  ~KavlonApp() override;
  int Run() { return ui::Application::Run(); }
  static KavlonApp* Instance();

  void InitMainWindow() override;
  bool CanClose() override;
  // The keyboard and the idle re-centre (shell/KeyboardCommands.cpp).
  bool ProcessAppMsg(ui::Msg& msg) override;
  void EvMouseMove(unsigned modKeys, ui::Point p) override;
  void CreateToolBar();
  void BuildToolBarGadgets(int scheme);
  void RebuildToolBar(int scheme) override;
  ui::ButtonGadget* ToolBarButton(int id) const override;
  void ShowCursorPosition(double latitude, double longitude) override;
  void ShowOwnPosition(double latitude, double longitude) override;
  void ShowChartScale(double scale) override;
  void ShowZoomText(const char* text) override;
  void RefreshGpsGadget() override;
  void RefreshInfoGadgets() override;

  void CmAuto();
  void CmCourseUp();
  void CmRadar();
  void CmSwitchStation();
  void CmUserGuide();
  void CmPrint();

  KavlonMDIClient* Client = nullptr;
  TMyFrame* Frame = nullptr;
  ui::ControlBar* ToolBar = nullptr;
  ui::TextGadget* ZoomGadget = nullptr;
  ui::StatusBar* StatusBar = nullptr;
  TScaleGadget* ScaleGadget = nullptr;
  TCoordGadget *CursorLatGadget = nullptr, *CursorLonGadget = nullptr;
  TCoordGadget *OwnLatGadget = nullptr, *OwnLonGadget = nullptr;
  TInfoGadget *GpsGadget = nullptr, *TripTimeGadget = nullptr, *TripDistanceGadget = nullptr, *TrackGadget = nullptr;
  std::unique_ptr<ui::Tooltip> Tooltip;
  int RebuildCount = 0;

 private:
  std::vector<ui::Gadget*> unplaced_;  // made with the others, never placed on the bar
  std::unique_ptr<ui::Font> toolBarFont_;
};
