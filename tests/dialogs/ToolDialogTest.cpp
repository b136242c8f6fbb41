// The set-up dialog in the running program: the "Diverse" button opens it, every page's
// controls carry their options into the globals and through the settings record, the
// up-down ladders stop at their ends, and the buttons that act at once do what they say.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "chartwin/MapWindow.h"
#include "dialogs/ToolDialog.h"
#include "navio/NavRecords.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/ui/ControlBar.h"
#include "routes/ShapeEditing.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"
#include "tests/support/ProgramFixture.h"

extern char** environ;

namespace {

// The control, with its page shown first: a control of a hidden page is disabled, as for the
// navigator.
template <class T> T* On(TToolDlg& d, int id) {
  d.Tabs().Choose(TToolDlg::PageOfControl(id));
  return d.Get<T>(id);
}
void Press(TToolDlg& d, int id) {
  d.Tabs().Choose(TToolDlg::PageOfControl(id));
  d.PressButton(id);
}

class ToolDialogProgram : public testsupport::ProgramSuite {
 protected:
  // The backups' work files go to the dictionary folder, the program folder.
  static void SetUpTestSuite() {
    program.Start({.folderPrefix = "tooldlg", .subfolders = {"log", "data"}, .dictionaryInFolder = true});
  }
  void SetUp() override {
    ASSERT_NE(TheMapWindow, nullptr);
    View3DAvailable = 1;
    ChartBackground2D = 0;
    RedrawRequest = 0;
    SurveyRecording = 0;
    GpsAlive = 0;
  }
  void TearDown() override { View3DAvailable = 0; }

  // Opens the dialog through command 136 and runs the script in it; the script ends it.
  int Run(std::function<void(TToolDlg&)> script) {
    ui::ScriptedDialogs fake;
    fake.Push([&](ui::Dialog& d) { script(static_cast<TToolDlg&>(d)); });
    TheMapWindow->DispatchCommand(136);
    EXPECT_EQ(fake.shown.size(), 1u);
    return fake.results.empty() ? -1 : fake.results[0];
  }
  // Opens, touches nothing, closes with OK.
  void OpenAndOk() {
    Run([](TToolDlg& d) { d.PressButton(1); });
  }
  // The settings record written and read back, as a restart would.
  static void SaveAndLoad() {
    TheDatabase->SaveSetup();
    SetupBuffer = TSetupResource{};
    TheDatabase->LoadSetup();
  }
};

TEST_F(ToolDialogProgram, DiverseButtonNamesTheDialogHeadlessAndStoresThroughOk) {
  ui::ButtonGadget* button = App()->ToolBarButton(136);
  ASSERT_NE(button, nullptr);
  button->CommandEnable();
  ASSERT_TRUE(button->GetEnabled()) << "the chart window answers 136";
  const ui::Rect r = button->GetBounds();
  const ui::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  CourseVectorMinutes = 6;
  testing::internal::CaptureStderr();
  App()->ToolBar->EvLButtonDown(0, centre);
  App()->ToolBar->EvLButtonUp(0, centre);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dialog 11 \"Ferolund V ver.1.53C\": OK"), std::string::npos) << err;
  EXPECT_EQ(NoModalDialog, 1);
  EXPECT_EQ(MouseMode, 0);
  EXPECT_EQ(CourseVectorMinutes, 6);
}

TEST_F(ToolDialogProgram, TabsAndPagesShowOnePageAtATime) {
  Run([](TToolDlg& d) {
    ASSERT_EQ(d.Tabs().GetCount(), 6);
    const char* names[] = {"2D / 3D", "Kart", "Båt", "Skjerm", "Data", "Logg"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Tabs().GetName(i), names[i]);
    EXPECT_EQ(d.CurrentPage(), 1) << "no 2D background, no 3D view: the chart page";
    EXPECT_TRUE(d.GetControl(TToolDlg::kTexts)->IsWindowEnabled());
    EXPECT_FALSE(d.GetControl(TToolDlg::kMinDepth)->IsWindowEnabled());
    d.Tabs().Choose(2);
    EXPECT_TRUE(d.OffCentreSlider().IsWindowEnabled());
    EXPECT_FALSE(d.GetControl(TToolDlg::kTexts)->IsWindowEnabled());
    // The data page's defaults.
    d.Tabs().Choose(4);
    for (int id : {TToolDlg::kExportOut, TToolDlg::kDiskette, TToolDlg::kSelectAll})
      EXPECT_EQ(d.Get<ui::CheckBox>(id)->GetCheck(), ui::BF_CHECKED) << id;
    EXPECT_EQ(DataFilePath[0], 0);
    EXPECT_TRUE(d.Note().GetText().empty());
    EXPECT_EQ(std::string(d.LogWindowTitle(0)), "!NoWin!");
    d.CmCancel();  // the close box: no Cancel button on this dialog
  });
}

TEST_F(ToolDialogProgram, WithoutThe3DLibraryTheFirstTabIsEmpty) {
  View3DAvailable = 0;
  ChartBackground2D = 1;
  Run([](TToolDlg& d) {
    EXPECT_EQ(d.CurrentPage(), 0) << "the 2D background opens the first tab";
    for (int id : {TToolDlg::kMinDepth, TToolDlg::kStart, TToolDlg::kTexts, TToolDlg::kExportOut})
      EXPECT_FALSE(d.GetControl(id)->IsWindowEnabled()) << id;
    d.CmCancel();  // the close box: no Cancel button on this dialog
  });
  ChartBackground2D = 0;
}

// Every check box against the option it edits: a clear option is ticked in the dialog, closed
// with OK, survives the settings record, and comes back clear the same way.
TEST_F(ToolDialogProgram, EveryCheckBoxRoundTripsThroughTheSettingsRecord) {
  struct Row { int id; uint8_t* option; };
  const Row rows[] = {
      {TToolDlg::kContoursOn, &ContourLinesOn}, {TToolDlg::kRelief2D, &Relief2D},
      {TToolDlg::kMarkSurveyed, &MarkSurveyed}, {TToolDlg::kLightsDay, &LightsOnDayChart},
      {TToolDlg::kAllContours, &AllContours},   {TToolDlg::kAllSoundings, &AllSoundings},
      {TToolDlg::kTexts, &ChartTexts},          {TToolDlg::kSeabedType, &ShowSeabedType},
      {TToolDlg::kAnchorages, &ShowAnchorages}, {TToolDlg::kCables, &ShowCables},
      {TToolDlg::kLandInfo, &ShowLandInfo},     {TToolDlg::kSmallCraft, &ShowSmallCraftInfo},
      {TToolDlg::kHarbourLimits, &ShowHarbourLimits}, {TToolDlg::kGraticule, &ShowGraticule},
      {TToolDlg::kCoverage, &ShowChartCoverage}, {TToolDlg::kTideStations, &ShowTideStations},
      {TToolDlg::kZones, &ShowZones},           {TToolDlg::kTrackToRoute, &TrackToRouteOn},
      {TToolDlg::kPositionBar, &PositionBarOn}, {TToolDlg::kMetres, &MetresBelowHalfMile},
      {TToolDlg::kBearingBar, &BearingBarOn},   {TToolDlg::kRouteWpBar, &RouteWpBarOn},
      {TToolDlg::kRouteEtaBar, &RouteEtaBarOn}, {TToolDlg::kDateBar, &DateBarOn},
      {TToolDlg::kGpsAlarm, &GpsAlarmOn},       {TToolDlg::kArrivalAlarm, &ArrivalAlarmOn},
      {TToolDlg::kXteAlarm, &XteAlarmOn},       {TToolDlg::kLogOn, &DailyLogOn},
  };
  for (const Row& row : rows) {
    for (uint8_t from : {0, 1}) {
      *row.option = from;
      Run([&](TToolDlg& d) {
        EXPECT_EQ(d.Get<ui::CheckBox>(row.id)->GetCheck(), from ? ui::BF_CHECKED : ui::BF_UNCHECKED) << row.id;
        On<ui::CheckBox>(d, row.id)->Click();
        d.PressButton(1);
      });
      EXPECT_EQ(*row.option, from ? 0 : 1) << row.id;
      *row.option = from;
      SaveAndLoad();
      EXPECT_EQ(*row.option, from) << row.id << " as stored";
    }
  }
  // Gyro autopilot is read by the composer's thread.
  GyroAutopilot = 0;
  Run([](TToolDlg& d) {
    On<ui::CheckBox>(d, TToolDlg::kGyroAutopilot)->Click();
    d.PressButton(1);
  });
  EXPECT_EQ(GyroAutopilot.load(), 1);
  SaveAndLoad();
  EXPECT_EQ(GyroAutopilot.load(), 1);
}

TEST_F(ToolDialogProgram, NumbersChoicesAndSlidersRoundTrip) {
  CourseVectorMinutes = 6;
  ArrivalRadius = 10;
  TrackToRouteTolerance = 20;
  MagneticVariation = 3;
  ShipOffCentre = 30;
  AutoSensitivity = 50;
  View3DSettings[kView3DDepthFactor] = 4;
  View3DSettings[kView3DColour] = 2;
  View3DSettings[kView3DReliefColour] = 3;
  Relief2D = 1;
  LightSectorsMode = 0;
  FlashingLightsMode = 2;
  LaneDisplayMode = 1;
  MonitorInches = 17;
  LogInterval = 3600;
  ShallowLine10 = 1;
  ShallowLine20 = 0;
  SurveyFieldMode = 1;
  SurveySailingMode = 0;
  Run([](TToolDlg& d) {
    EXPECT_EQ(d.GetControl(TToolDlg::kCourseVector)->GetText(), "6");
    EXPECT_EQ(d.GetControl(TToolDlg::kVariation)->GetText(), "3");
    EXPECT_EQ(d.OffCentreSlider().GetPosition(), 30);
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kFlashing)->GetCheck(), ui::BF_CHECKED);
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kLaneDisplay)->GetCheck(), ui::BF_GRAYED);
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kMonitor17)->GetCheck(), ui::BF_CHECKED);
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kShallow10)->GetCheck(), ui::BF_CHECKED);
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kField)->GetCheck(), ui::BF_CHECKED);
    EXPECT_EQ(d.GetControl(TToolDlg::kReliefColour)->GetText(), "flerfarge");
    // Every kind of control changed once.
    for (auto [id, up] : {std::pair{TToolDlg::kCourseVectorSpin, 2}, std::pair{TToolDlg::kArrivalRadiusSpin, -3},
                          std::pair{TToolDlg::kToleranceSpin, 5}, std::pair{TToolDlg::kDepthFactorSpin, 1}})
      for (int i = 0; i < std::abs(up); ++i)
        up > 0 ? On<ui::UpDown>(d, id)->StepUp() : On<ui::UpDown>(d, id)->StepDown();
    d.Get<ui::Edit>(TToolDlg::kVariation)->SetText("");
    d.Get<ui::Edit>(TToolDlg::kVariation)->Type("-7");
    On<ui::Slider>(d, TToolDlg::kOffCentreSlider)->Drag(64);  // snaps to 60
    On<ui::Slider>(d, TToolDlg::kSensitivitySlider)->Drag(96);
    On<ui::ComboBox>(d, TToolDlg::kContourColour)->Choose(5);
    On<ui::CheckBox>(d, TToolDlg::kLightSectors)->Click();  // clear -> ticked: night
    On<ui::CheckBox>(d, TToolDlg::kFlashing)->Click();      // ticked -> grey: day
    On<ui::CheckBox>(d, TToolDlg::kLaneDisplay)->Click();   // grey -> clear: off
    Press(d, TToolDlg::kMonitor21);
    Press(d, TToolDlg::kLog20);
    Press(d, TToolDlg::kShallow5);
    Press(d, TToolDlg::kSailing);
    On<ui::CheckBox>(d, TToolDlg::kRelief2D)->Click();
    On<ui::ComboBox>(d, TToolDlg::kReliefColour)->Choose(0);
    d.PressButton(1);
  });
  EXPECT_EQ(RedrawRequest.load(), 1) << "light and lane modes are drawn on the chart";
  auto check = [] {
    EXPECT_EQ(CourseVectorMinutes, 8);
    EXPECT_EQ(ArrivalRadius, 7);
    EXPECT_EQ(TrackToRouteTolerance, 25);
    EXPECT_EQ(View3DSettings[kView3DDepthFactor].load(), 5);
    EXPECT_EQ(MagneticVariation.load(), -7);
    EXPECT_EQ(ShipOffCentre, 60);
    EXPECT_EQ(AutoSensitivity, 100);
    EXPECT_EQ(View3DSettings[kView3DColour].load(), 5);
    EXPECT_EQ(View3DSettings[kView3DReliefColour].load(), 1) << "no relief: grey becomes blue";
    EXPECT_EQ(LightSectorsMode, 2);
    EXPECT_EQ(FlashingLightsMode, 1);
    EXPECT_EQ(LaneDisplayMode, 0);
    EXPECT_EQ(MonitorInches, 21);
    EXPECT_EQ(LogInterval, 1200);
    EXPECT_EQ(ShallowLine10, 0);
    EXPECT_EQ(ShallowLine20, 0);
    EXPECT_EQ(SurveySailingMode.load(), 1);
    EXPECT_EQ(SurveyFieldMode.load(), 0);
  };
  check();
  EXPECT_EQ(ScreenMillimetres.cx, 350);
  EXPECT_EQ(ScreenMillimetres.cy, 262);
  EXPECT_EQ(PixelsPerMetre.cx, (ScreenPixels.cx * 1000 + 175) / 350);
  SaveAndLoad();
  check();
}

TEST_F(ToolDialogProgram, CancelStoresNothing) {
  CourseVectorMinutes = 6;
  ChartTexts = 1;
  Run([](TToolDlg& d) {
    On<ui::UpDown>(d, TToolDlg::kCourseVectorSpin)->StepUp();
    On<ui::CheckBox>(d, TToolDlg::kTexts)->Click();
    d.CmCancel();  // the close box: no Cancel button on this dialog
  });
  EXPECT_EQ(CourseVectorMinutes, 6);
  EXPECT_EQ(ChartTexts, 1);
  EXPECT_EQ(MouseMode, 0);
}

// The redraw rule: chart display options ask for a new picture, the bars and alarms do not,
// "Soner / Områder" only on the world chart.
TEST_F(ToolDialogProgram, OnlyChartOptionsAskForARedraw) {
  struct Row { int id; int level; bool redraw; };
  const Row rows[] = {
      {TToolDlg::kTexts, 3, true}, {TToolDlg::kZones, 3, false}, {TToolDlg::kZones, 7, true},
      {TToolDlg::kPositionBar, 3, false}, {TToolDlg::kGpsAlarm, 3, false}, {TToolDlg::kMetres, 3, false},
  };
  const int level = TheMapWindow->Level;
  for (const Row& row : rows) {
    TheMapWindow->Level = row.level;
    RedrawRequest = 0;
    Run([&](TToolDlg& d) {
      On<ui::CheckBox>(d, row.id)->Click();
      d.PressButton(1);
    });
    EXPECT_EQ(RedrawRequest.load(), row.redraw ? 1 : 0) << row.id << " at level " << row.level;
  }
  TheMapWindow->Level = level;
  // The tide-station box turns the tide marks' state over as well.
  TideState = 1;
  ShowTideStations = 0;
  Run([](TToolDlg& d) {
    On<ui::CheckBox>(d, TToolDlg::kTideStations)->Click();
    d.PressButton(1);
  });
  EXPECT_EQ(TideState, 2);
  TideState = 0;
}

// "max." of 1000 m and more shows with its digit groups: an untouched field keeps its value
// and asks for nothing; a grouped number typed in reads whole.
TEST_F(ToolDialogProgram, GroupedMaximumDepthReadsWhole) {
  TheMapWindow->MaxDepthSetting = 1000;
  RedrawRequest = 0;
  Run([](TToolDlg& d) {
    EXPECT_EQ(d.GetControl(TToolDlg::kMaxChartDepth)->GetText(), "1 000");
    d.PressButton(1);
  });
  EXPECT_EQ(TheMapWindow->MaxDepthSetting, 1000);
  EXPECT_EQ(RedrawRequest.load(), 0);
  Run([](TToolDlg& d) {
    d.Get<ui::Edit>(TToolDlg::kMaxChartDepth)->SetText("2 500");
    d.PressButton(1);
  });
  EXPECT_EQ(TheMapWindow->MaxDepthSetting, 2500);
  EXPECT_EQ(RedrawRequest.load(), 1);
  TheMapWindow->MaxDepthSetting = -1;
  Run([](TToolDlg& d) {
    EXPECT_EQ(d.GetControl(TToolDlg::kMaxChartDepth)->GetText(), "");
    On<ui::UpDown>(d, TToolDlg::kMaxChartDepthSpin)->StepUp();
    d.PressButton(1);
  });
  EXPECT_EQ(TheMapWindow->MaxDepthSetting, 1) << "an empty field steps to the lowest place";
  TheMapWindow->MaxDepthSetting = -1;
}

TEST_F(ToolDialogProgram, VariationTextAndTheServiceValue) {
  struct Row { const char* typed; int stored; };
  const Row rows[] = {{"-12", -12}, {"48", 48}, {"50", 50}, {"x", 0}};
  for (const Row& row : rows) {
    MagneticVariation = 5;
    Run([&](TToolDlg& d) {
      d.Get<ui::Edit>(TToolDlg::kVariation)->SetText(row.typed);
      d.PressButton(1);
    });
    EXPECT_EQ(MagneticVariation.load(), row.stored) << row.typed;
  }
  // The up-down takes a two-character field to -12 and the whole text is kept.
  MagneticVariation = -11;
  Run([](TToolDlg& d) {
    On<ui::UpDown>(d, TToolDlg::kVariationSpin)->StepDown();
    EXPECT_EQ(d.GetControl(TToolDlg::kVariation)->GetText(), "-12");
    d.PressButton(1);
  });
  EXPECT_EQ(MagneticVariation.load(), -12);
  // The service value rebuilds the database (which stays usable) and keeps the variation.
  // The seabed file was not opened with this database: the 3D option came later.
  View3DAvailable = 0;
  MagneticVariation = 5;
  Run([](TToolDlg& d) {
    d.Get<ui::Edit>(TToolDlg::kVariation)->SetText(std::to_string(kRebuildDatabaseVariation));
    d.PressButton(1);
  });
  EXPECT_EQ(MagneticVariation.load(), 5);
  ASSERT_NE(TheDatabase, nullptr);
  EXPECT_TRUE(TheDatabase->Usable());
  EXPECT_GT(TheDatabase->NewObjectId(), 0);
}

TEST_F(ToolDialogProgram, DepthRangeAndTransducerTexts) {
  View3DSettings[kView3DMinDepth] = 20;
  View3DSettings[kView3DMaxDepth] = 20;  // equal: the maximum opens as automatic
  View3DSettings[kView3DTransducerDepth] = 230;
  View3DSettings[kView3DTransducerCorrection] = -50;
  View3DSettings[kView3DContourInterval] = 5;
  Run([](TToolDlg& d) {
    d.Tabs().Choose(0);
    EXPECT_EQ(d.GetControl(TToolDlg::kMaxDepth)->GetText(), "auto");
    EXPECT_EQ(d.GetControl(TToolDlg::kTransducer)->GetText(), "2.3");
    EXPECT_EQ(d.GetControl(TToolDlg::kCorrection)->GetText(), "-0.5");
    d.PressButton(1);
  });
  EXPECT_EQ(View3DSettings[kView3DMaxDepth].load(), 0) << "automatic is stored as 0";
  EXPECT_EQ(View3DSettings[kView3DTransducerDepth].load(), 230) << "2.3 m is 230 cm, not 229";
  EXPECT_EQ(View3DSettings[kView3DTransducerCorrection].load(), -50);
  Run([](TToolDlg& d) {
    d.Get<ui::Edit>(TToolDlg::kTransducer)->SetText("12.5");
    d.Get<ui::Edit>(TToolDlg::kCorrection)->SetText("-3.07");
    d.PressButton(1);
  });
  EXPECT_EQ(View3DSettings[kView3DTransducerDepth].load(), 1250);
  EXPECT_EQ(View3DSettings[kView3DTransducerCorrection].load(), -307);
  SaveAndLoad();
  EXPECT_EQ(View3DSettings[kView3DTransducerDepth].load(), 1250);
  EXPECT_EQ(View3DSettings[kView3DTransducerCorrection].load(), -307);
}

// The dialog's own ladders, from a value in the edit, one step at a time.
TEST_F(ToolDialogProgram, StepLaddersAndTheirEnds) {
  struct Row { int spin, edit; const char* from; const char* other; int delta; const char* to; };
  const Row rows[] = {
      {TToolDlg::kMinDepthSpin, TToolDlg::kMinDepth, "300", "auto", +1, "400"},
      {TToolDlg::kMinDepthSpin, TToolDlg::kMinDepth, "301", "auto", -1, "251"},
      {TToolDlg::kMinDepthSpin, TToolDlg::kMinDepth, "8", "auto", -1, "auto"},
      {TToolDlg::kMinDepthSpin, TToolDlg::kMinDepth, "auto", "auto", +1, "5"},
      {TToolDlg::kMinDepthSpin, TToolDlg::kMinDepth, "1000", "auto", +1, "1000"},
      {TToolDlg::kMinDepthSpin, TToolDlg::kMinDepth, "40", "50", +1, "40"},  // would reach the maximum
      {TToolDlg::kMaxDepthSpin, TToolDlg::kMaxDepth, "1000", "0", +1, "auto"},
      {TToolDlg::kMaxDepthSpin, TToolDlg::kMaxDepth, "auto", "0", +1, "auto"},
      {TToolDlg::kMaxDepthSpin, TToolDlg::kMaxDepth, "auto", "0", -1, "1000"},
      {TToolDlg::kMaxDepthSpin, TToolDlg::kMaxDepth, "40", "30", -1, "40"},  // would meet the minimum
      {TToolDlg::kMaxDepthSpin, TToolDlg::kMaxDepth, "10", "auto", -1, "10"},
      {TToolDlg::kContourSpin, TToolDlg::kContourInterval, "7", "", +1, "10"},
      {TToolDlg::kContourSpin, TToolDlg::kContourInterval, "7", "", -1, "10"},
      {TToolDlg::kContourSpin, TToolDlg::kContourInterval, "200", "", +1, "200"},
      {TToolDlg::kContourSpin, TToolDlg::kContourInterval, "1", "", -1, "1"},
      {TToolDlg::kContourSpin, TToolDlg::kContourInterval, "20", "", -1, "10"},
      {TToolDlg::kTransducerSpin, TToolDlg::kTransducer, "19.9", "", +1, "20.0"},
      {TToolDlg::kTransducerSpin, TToolDlg::kTransducer, "20.0", "", +1, "20.0"},
      {TToolDlg::kTransducerSpin, TToolDlg::kTransducer, "0.0", "", -1, "0.0"},
      {TToolDlg::kCorrectionSpin, TToolDlg::kCorrection, "-9.9", "", -1, "-10.0"},
      {TToolDlg::kCorrectionSpin, TToolDlg::kCorrection, "-10.0", "", -1, "-10.0"},
      {TToolDlg::kCorrectionSpin, TToolDlg::kCorrection, "10.0", "", +1, "10.0"},
      {TToolDlg::kCorrectionSpin, TToolDlg::kCorrection, "2.3", "", -1, "2.2"},
  };
  Run([&](TToolDlg& d) {
    d.Tabs().Choose(0);
    for (const Row& row : rows) {
      d.Get<ui::Edit>(row.edit)->SetText(row.from);
      if (row.spin == TToolDlg::kMinDepthSpin) d.Get<ui::Edit>(TToolDlg::kMaxDepth)->SetText(row.other);
      if (row.spin == TToolDlg::kMaxDepthSpin) d.Get<ui::Edit>(TToolDlg::kMinDepth)->SetText(row.other);
      auto* spin = On<ui::UpDown>(d, row.spin);
      row.delta > 0 ? spin->StepUp() : spin->StepDown();
      EXPECT_EQ(d.GetControl(row.edit)->GetText(), row.to) << row.spin << " from " << row.from;
    }
    d.CmCancel();  // the close box: no Cancel button on this dialog
  });
}

TEST_F(ToolDialogProgram, CogAndHdtExcludeEachOther) {
  BarShowsCog = 1;
  BarShowsHdt = 0;
  Run([](TToolDlg& d) {
    On<ui::CheckBox>(d, TToolDlg::kHdtBar)->Click();
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kCogBar)->GetCheck(), ui::BF_UNCHECKED);
    On<ui::CheckBox>(d, TToolDlg::kCogBar)->Click();
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kHdtBar)->GetCheck(), ui::BF_UNCHECKED);
    On<ui::CheckBox>(d, TToolDlg::kCogBar)->Click();  // both may be clear
    d.PressButton(1);
  });
  EXPECT_EQ(BarShowsCog, 0);
  EXPECT_EQ(BarShowsHdt, 0);
}

TEST_F(ToolDialogProgram, SurveyButtonsCloseWithEverythingStored) {
  CourseVectorMinutes = 6;
  int result = Run([](TToolDlg& d) {
    d.Tabs().Choose(0);
    EXPECT_FALSE(d.GetControl(TToolDlg::kStop)->IsWindowEnabled());
    On<ui::UpDown>(d, TToolDlg::kCourseVectorSpin)->StepUp();
    Press(d, TToolDlg::kStart);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(SurveyRecording.load(), 1);
  EXPECT_EQ(CourseVectorMinutes, 7);
  SeabedBlockFlag = 0;
  Run([](TToolDlg& d) {
    d.Tabs().Choose(0);
    EXPECT_FALSE(d.GetControl(TToolDlg::kStart)->IsWindowEnabled());
    Press(d, TToolDlg::kStop);
  });
  EXPECT_EQ(SurveyRecording.load(), 0);
  EXPECT_EQ(SeabedBlockFlag.load(), 1);
  SeabedBlockFlag = 0;
}

// With the 2D background on, closing hands the settings to the 3D side: the view record and
// the "settings" bit of status word A.
TEST_F(ToolDialogProgram, ClosingHandsTheSettingsToThe3DSide) {
  static int statusA, records;
  statusA = 0x1;
  records = 0;
  _tGetStatA = [] { return statusA; };
  _tPutStatA = [](int v) { statusA = v; };
  _tGetRec = [](void*, int) {};
  _tPutRec = [](void*, int) { ++records; };
  ChartBackground2D = 1;
  Run([](TToolDlg& d) {
    EXPECT_EQ(d.CurrentPage(), 0);
    d.PressButton(1);
  });
  EXPECT_EQ(statusA, 0x1 | 0x4);
  EXPECT_GE(records, 1);
  statusA = 0;
  ChartBackground2D = 0;
  Run([](TToolDlg& d) { d.PressButton(1); });
  EXPECT_EQ(statusA, 0) << "no 2D background, no 3D view: nothing to tell";
  _tGetStatA = nullptr;
  _tPutStatA = nullptr;
  _tGetRec = nullptr;
  _tPutRec = nullptr;
}

TEST_F(ToolDialogProgram, TideAutoWithoutAFixDoesNothing) {
  GpsAlive = 0;
  bool stillOpen = false;
  Run([&](TToolDlg& d) {
    d.Tabs().Choose(1);
    Press(d, TToolDlg::kTideAuto);
    stillOpen = !d.HasEnded();
    d.CmCancel();  // the close box: no Cancel button on this dialog
  });
  EXPECT_TRUE(stillOpen);
  // A fix, but no tide station within 100 Nm (none loaded here): still nothing.
  GpsAlive = 1;
  stillOpen = false;
  Run([&](TToolDlg& d) {
    Press(d, TToolDlg::kTideAuto);
    stillOpen = !d.HasEnded();
    d.CmCancel();
  });
  EXPECT_TRUE(stillOpen);
  GpsAlive = 0;
}

// A log file shown in the viewer keeps the dialog open: START sets the recording state, but
// the dialog refuses to close until the viewer has gone; SLETTE then removes the file.
TEST_F(ToolDialogProgram, LogViewerHoldsTheDialogOpenAndSletteDeletesTheFile) {
  std::ofstream(program.Folder() + "/log/log251218.txt") << "12:00 N 59 00.000 E 010 00.000\n";
  std::ofstream(program.Folder() + "/log/route.txt") << "x\n";
  std::vector<std::string> started;
  pid_t child = -1;
  auto previous = os::SetProcessStarter([&](const std::vector<std::string>& args, const std::string&,
                                            os::ProcessInfo& info) {
    started = args;
    char sleep[] = "/bin/sleep", ten[] = "10";
    char* argv[] = {sleep, ten, nullptr};
    if (posix_spawn(&child, sleep, nullptr, nullptr, argv, environ) != 0) return false;
    info.started = true;
    info.pid = child;
    return true;
  });
  bool openAfterStart = false;
  Run([&](TToolDlg& d) {
    d.Tabs().Choose(5);
    auto* list = d.Get<ui::ComboBox>(TToolDlg::kLogList);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetString(0), "log251218.txt");
    list->Choose(0);
    Press(d, TToolDlg::kLogText);
    EXPECT_EQ(std::string(d.LogWindowTitle(0)), "log251218 - xdg-open");
    EXPECT_EQ(std::string(d.LogWindowTitle(1)), "log251218.txt - xdg-open");
    d.Tabs().Choose(0);
    Press(d, TToolDlg::kStart);
    openAfterStart = !d.HasEnded();
    Press(d, TToolDlg::kLogDelete);  // refused as well while the viewer runs
    EXPECT_TRUE(std::filesystem::exists(program.Folder() + "/log/log251218.txt"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    d.Tabs().Choose(5);
    Press(d, TToolDlg::kLogDelete);
    EXPECT_EQ(list->GetCount(), 1);
    d.PressButton(1);
  });
  os::SetProcessStarter(previous);
  EXPECT_TRUE(openAfterStart);
  EXPECT_EQ(SurveyRecording.load(), 1);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], "xdg-open");
  EXPECT_EQ(started[1], program.Folder() + "/log/log251218.txt");
  EXPECT_FALSE(std::filesystem::exists(program.Folder() + "/log/log251218.txt"));
  SurveyRecording = 0;
}

// The export area drawn on the chart comes back to the dialog: the first opening closes for
// the rectangle, the chart's second corner takes the area and issues command 136 again, and
// the dialog resumes on the data page and copies to the diskette.
TEST_F(ToolDialogProgram, MarkedAreaReopensTheDialogAndFinishesTheCopy) {
  std::filesystem::create_directories(program.Folder() + "/A");
  os::SetRemovableMediaFolder(program.Folder() + "/A");
  TrackDisplayOn = 1;  // tracks of an area are those shown on the chart
  ui::ScriptedDialogs fake;
  fake.Push([](ui::Dialog& dialog) {
    auto& d = static_cast<TToolDlg&>(dialog);
    d.Tabs().Choose(4);
    d.PressButton(TToolDlg::kSelectArea);
    d.PressButton(TToolDlg::kTracks);
    d.PressButton(TToolDlg::kExecute);  // headless: "Marker rektangel !" answers OK
  });
  bool resumedOnDataPage = false;
  fake.Push([&](ui::Dialog& dialog) {
    auto& d = static_cast<TToolDlg&>(dialog);
    resumedOnDataPage = d.CurrentPage() == 4 && d.Get<ui::CheckBox>(TToolDlg::kSelectArea)->GetCheck() == ui::BF_CHECKED &&
                        d.Get<ui::CheckBox>(TToolDlg::kTracks)->GetCheck() == ui::BF_CHECKED;
    d.PressButton(1);
  });
  TheMapWindow->DispatchCommand(136);
  ASSERT_EQ(fake.results, std::vector<int>{2});
  ASSERT_TRUE(CopyRequest.Pending());
  EXPECT_EQ(EditObjectType, 7);
  EXPECT_EQ(EditBusy, 1);

  const chart::GeoPoint a{chart::deg2nrm(10.05), chart::deg2nrm(59.0)};
  const chart::GeoPoint b{chart::deg2nrm(10.0), chart::deg2nrm(59.02)};
  TMapWindow& w = *TheMapWindow;
  CursorPosition = a;
  w.PathPointCounter = 1;
  AddShapeElement(w, 1);
  CursorPosition = b;
  w.PathPointCounter = 2;
  AddShapeElement(w, 1);

  EXPECT_EQ(fake.shown, (std::vector<int>{11, 11}));
  EXPECT_TRUE(resumedOnDataPage);
  EXPECT_FALSE(CopyRequest.Pending());
  EXPECT_EQ(ExportArea, (chart::GeoRect{b.x, a.y, a.x, b.y}));
  EXPECT_EQ(EditObjectType, 0);
  EXPECT_TRUE(std::filesystem::exists(program.Folder() + "/A/ferolv.zip") || std::filesystem::exists(program.Folder() + "/A/FEROLV.ZIP"));
  EXPECT_EQ(NoModalDialog, 1);
  ExportArea = chart::kWorldRect;
  TrackDisplayOn = 0;
  os::SetRemovableMediaFolder("");
}

}  // namespace
