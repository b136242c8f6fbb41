// The modeless windows of the running program when it ends: whatever is open, or closed with
// its delete still queued, goes with the window tree once, and a delete queued before the end
// finds nothing left to delete afterwards. Each row opens its windows the way the program does
// and ends the program as the shut-down does; the sanitizer build shows a double delete or a
// window used after it went.
#include <QCoreApplication>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chartwin/MapWindow.h"
#include "dialogs/ObjectInfo.h"
#include "dialogs/PickListDialogs.h"
#include "dialogs/TargetDialogs.h"
#include "navio/NavRecords.h"
#include "shell/Globals.h"
#include "shell/Keyboard.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ProgramFixture.h"

namespace {

constexpr int kSlot = 7;

// An AIS target close to the own ship: its dialog opens the AIS box below it.
void PutAisTarget(int kind) {
  TTargetRecord& t = TargetTable[kSlot];
  t = TTargetRecord{};
  t.number = 257123450;
  t.kind = kind;
  t.position = {OwnPosition.x, OwnPosition.y + 1000};
  t.course = 180.0f;
  t.speed = 10.0f;
  std::strcpy(t.name, "NORDKAPP");
}

void OpenTarget(TMapWindow& w) {
  PutAisTarget(4);
  ASSERT_NE(OpenTargetDialog(&w, kSlot), nullptr);
  ASSERT_NE(w.AisBox, nullptr);
}

struct Sequence {
  const char* name;
  std::function<void(TMapWindow&)> steps;
};

const std::vector<Sequence>& Sequences() {
  static const std::vector<Sequence> rows = {
      {"target dialog and its AIS box open", [](TMapWindow& w) { OpenTarget(w); }},
      {"target dialog closed with OK, its delete still queued",
       [](TMapWindow& w) {
         OpenTarget(w);
         w.TargetDialog->PressButton(1);
       }},
      {"AIS box gone first (the target lost its AIS data), then the dialog closed",
       [](TMapWindow& w) {
         OpenTarget(w);
         PutAisTarget(0);
         RefreshTargetDialog(&w);
         EXPECT_EQ(w.AisBox, nullptr);
         CloseTargetDialog(&w);
       }},
      {"light box open", [](TMapWindow& w) { ASSERT_NE(OpenLightBox(&w), nullptr); }},
      {"light box closed by its own button, its delete still queued",
       [](TMapWindow& w) {
         TLightDlg* box = OpenLightBox(&w);
         ASSERT_NE(box, nullptr);
         box->CloseWindow(1);
         EXPECT_EQ(w.LightBox, nullptr);
       }},
      {"pick list open", [](TMapWindow& w) { ASSERT_NE(OpenPickList(w), nullptr); }},
      {"pick list closed by its key, its delete still queued",
       [](TMapWindow& w) {
         ASSERT_NE(OpenPickList(w), nullptr);
         PickListKeyDown(w, KeyAction::PickClose);
         EXPECT_EQ(w.PickList, nullptr);
       }},
      {"route tool box and the index box of the bearing line",
       [](TMapWindow& w) {
         w.CmRouteBox();
         ASSERT_NE(w.RouteToolBox, nullptr);
         BearingMode = 1;
         UpdatePickListAndIndexBox(w);
         ASSERT_NE(w.IndexBox, nullptr);
       }},
      {"inset", [](TMapWindow& w) {
         if (!w.Inset) w.CmInset();
         ASSERT_NE(w.Inset, nullptr);
       }},
      {"all of them at once, some closing",
       [](TMapWindow& w) {
         w.CmRouteBox();
         BearingMode = 1;
         UpdatePickListAndIndexBox(w);
         ASSERT_NE(OpenPickList(w), nullptr);
         ASSERT_NE(OpenLightBox(&w), nullptr);
         if (!w.Inset) w.CmInset();
         OpenTarget(w);
         w.TargetDialog->PressButton(1);
         PickListKeyDown(w, KeyAction::PickClose);
         OpenTarget(w);
       }},
  };
  return rows;
}

// The editing states the rows set, back at rest for the next program.
void ResetStates() {
  BearingMode = 0;
  NoModalDialog = 1;
  EditObjectType = 0;
  PickListKind = 0;
  ResetNavRecords();
}

class WindowsAtTheEnd : public ::testing::TestWithParam<size_t> {
 protected:
  void TearDown() override { ResetStates(); }
};

TEST_P(WindowsAtTheEnd, GoWithTheWindowTreeOnce) {
  const Sequence& row = Sequences()[GetParam()];
  // The program ends with the queued deletes still waiting, and once after they have run.
  for (bool loopFirst : {false, true}) {
    SCOPED_TRACE(std::string(row.name) + (loopFirst ? ", the loop run before the end" : ", ended at once"));
    testsupport::Program program;
    ASSERT_TRUE(program.Start({.folderPrefix = "windowsend"}));
    ASSERT_NE(TheMapWindow, nullptr);
    ResetNavRecords();
    row.steps(*TheMapWindow);
    if (loopFirst) QCoreApplication::processEvents();
    program.Stop();
    EXPECT_EQ(TheMapWindow, nullptr);
    // Deletes queued by windows that went with the tree find nothing to do.
    QCoreApplication::processEvents();
    ResetStates();
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, WindowsAtTheEnd, ::testing::Range<size_t>(0, Sequences().size()));

}  // namespace
