// Dialogs of the running program: a dialog the chart window opens sits on the MDI client and
// keeps the chart window; closing the main window opens the switch-off dialog instead.
#include <QApplication>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "chartwin/MapWindow.h"
#include "dialogs/PositionDialog.h"
#include "dialogs/SmallDialogs.h"
#include "platform/os/Quit.h"
#include "shell/KavlonApp.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "shell/Globals.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ProgramFixture.h"

namespace {

class RunningProgram : public testsupport::ProgramSuite {
 protected:
  static void SetUpTestSuite() { program.Start({.folderPrefix = "dialogapp"}); }
};

}  // namespace

TEST_F(RunningProgram, ADialogOfTheChartWindowSitsOnTheMdiClient) {
  ASSERT_NE(TheMapWindow, nullptr);
  ui::ScriptedDialogs fake;
  ui::Window* parent = nullptr;
  TMapWindow* kept = nullptr;
  fake.Push([&](ui::Dialog& d) {
    parent = d.GetParent();
    kept = static_cast<TMapDialog&>(d).MapWindow();
    d.PressButton(2);
  });
  TPositionDlg dlg(TheMapWindow, 10);
  dlg.Execute();
  EXPECT_EQ(parent, App()->Client);
  EXPECT_EQ(parent, TheMapWindow->GetParent());
  EXPECT_EQ(kept, TheMapWindow);
}

TEST_F(RunningProgram, ClosingTheMainWindowOpensTheSwitchOffDialogAndStaysOpen) {
  ui::ScriptedDialogs fake;
  int noModalInside = -1;
  fake.Push([&](ui::Dialog& d) {
    noModalInside = NoModalDialog;
    d.PressButton(2);  // "Angre"
  });
  EXPECT_FALSE(App()->CanClose());
  EXPECT_EQ(fake.shown, std::vector<int>{1});
  EXPECT_EQ(noModalInside, 0);
  EXPECT_EQ(NoModalDialog, 1);
  EXPECT_FALSE(os::QuitRequested());
  EXPECT_TRUE(App()->GetMainWindow()->IsWindow());
}

// The Insert key's go-to-position: the equator and Greenwich are reachable; a cancelled
// dialog leaves the chart where it is, whatever was typed the time before.
TEST_F(RunningProgram, GoToPositionCentresOnAnyPositionAndCancelLeavesTheChart) {
  ASSERT_NE(TheMapWindow, nullptr);
  ui::ScriptedDialogs fake;
  auto typed = [&](const char* lat, const char* ns, const char* lon, const char* ew, int button) {
    fake.Push([=](ui::Dialog& d) {
      auto& p = static_cast<TPositionDlg&>(d);
      for (ui::Edit* e : {&p.LatMinutes, &p.LatDecimals, &p.LonMinutes, &p.LonDecimals}) e->SetText("0");
      p.LatDegrees.SetText(lat);
      p.NorthSouth.SetText(ns);
      p.LonDegrees.SetText(lon);
      p.EastWest.SetText(ew);
      d.PressButton(button);
    });
  };
  FollowShip = 1;
  typed("0", "N", "0", "E", 1);
  EXPECT_EQ(TheMapWindow->GotoPosition(), 1);
  EXPECT_EQ(FollowShip, 0);
  EXPECT_EQ(TheMapWindow->Centre, (chart::GeoPoint{0, 0})) << "0 N 0 E is a position";
  EXPECT_EQ(TheMapWindow->PositionDialog, nullptr);

  typed("10", "S", "5", "W", 1);
  EXPECT_EQ(TheMapWindow->GotoPosition(), 1);
  EXPECT_NEAR(chart::nrm2deg(TheMapWindow->Centre.y), -10.0, 1e-6);
  EXPECT_NEAR(chart::nrm2deg(TheMapWindow->Centre.x), -5.0, 1e-6);

  const chart::GeoPoint before = TheMapWindow->Centre;
  GotoLatitude = 40.0;
  GotoLongitude = 20.0;
  fake.Push([](ui::Dialog& d) { d.PressButton(2); });
  EXPECT_EQ(TheMapWindow->GotoPosition(), 0);
  EXPECT_EQ(TheMapWindow->Centre, before) << "cancelled: no move to old values";
}

// Chart keys act only while the chart window has the keyboard focus: it has it once the
// program is up, and gets it back when a dialog of its own or a modal dialog closes.
TEST_F(RunningProgram, TheChartWindowHoldsTheKeyboardFocusAtStartAndAfterADialogCloses) {
  ASSERT_NE(TheMapWindow, nullptr);
  // Activation goes through the window system's queue, as it does on a display: the focus
  // arrives within a few turns of the loop, later on a loaded machine.
  auto focusReaches = [](ui::Window* w) {
    for (int i = 0; i < 200 && ui::Window::GetFocus() != w; ++i) {
      QApplication::processEvents();
      if (ui::Window::GetFocus() != w) QThread::msleep(5);
    }
    return ui::Window::GetFocus();
  };
  auto focusComesBack = [&] { return focusReaches(TheMapWindow); };
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  TheMapWindow->Invalidate(true);
  TheMapWindow->UpdateWindow();
  EXPECT_EQ(focusComesBack(), TheMapWindow) << "after start-up";

  using K = ui::ControlKind;
  ui::RegisterDialogTemplate({9030, "Mål", 10, 10, 120, 40, 0, {{K::Edit, 101, "", 4, 4, 60, 12}}});
  {
    ui::Dialog modeless(App()->Client, 9030);
    modeless.Create();
    modeless.GetControl(101)->SetFocus();
    ASSERT_EQ(focusReaches(modeless.GetControl(101)), modeless.GetControl(101)) << "the dialog's edit took the focus";
    modeless.Destroy();
    EXPECT_EQ(focusComesBack(), TheMapWindow) << "after a modeless dialog closed";
  }
  {
    ui::ScriptedDialogs fake;
    fake.Push([](ui::Dialog& d) {
      d.GetControl(101)->SetFocus();
      QApplication::processEvents();
      d.PressButton(2);
    });
    ui::Dialog modal(App()->Client, 9030);
    modal.Execute();
    EXPECT_EQ(focusComesBack(), TheMapWindow) << "after a modal dialog closed";
  }
}
