// The commands that open windows and dialogs: the inset, the switch-off dialog, the key help,
// and the keys that reach the mouse's zoom, the route pick and the place-name program.
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "chartwin/InsetWindow.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Message.h"

namespace {

// Drives the commands and keys that end in a window, a scripted dialog or an outside program, and
// checks the globals they leave behind. The fixture sets the index box pointer so that keys act on
// the chart, and zeroes the ship's course; teardown undoes the pointer and closes an inset left
// open. Answers are pushed on ScriptedDialogs before the command is sent, so that a handler can
// sample NoModalDialog while its dialog is up. Functions of the outside program are replaced by
// lambdas, which each test puts back before it ends.
class DialogCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    Chart()->IndexBox = reinterpret_cast<TIndexDlg*>(Chart());  // chart keys act
    {
      NavDataLock lock(NavDataMutex);
      NavRecord.cog = 0;
    }
  }
  void TearDown() override {
    Chart()->IndexBox = nullptr;
    // Command 106 toggles, so it is sent only with an inset open; otherwise it would open one.
    if (Chart()->Inset) Send(106);
    PlaceNamesAvailable = 0;
    CommandsTest::TearDown();
  }
};

}  // namespace

TEST_F(DialogCommandsTest, InsetOpensAndCloses) {
  struct Case { uint8_t follow; float cog; int recentre; };
  // Course 250 while following is the one case that asks for a recentre; 190, 300 and 45 do not,
  // nor does 250 with following off.
  const Case cases[] = {{1, 250, 1}, {1, 190, 0}, {1, 300, 0}, {0, 250, 0}, {1, 45, 0}};
  for (const Case& c : cases) {
    FollowShip = c.follow;
    {
      NavDataLock lock(NavDataMutex);
      NavRecord.cog = c.cog;
    }
    RecentreRequest = 0;
    Send(106);
    ASSERT_NE(Chart()->Inset, nullptr);
    EXPECT_TRUE(Chart()->Inset->IsWindow());
    EXPECT_EQ(InsetShown, 1);
    EXPECT_EQ(RecentreRequest, c.recentre) << "follow " << int(c.follow) << " cog " << c.cog;
    // Cleared by hand, so that the 1 checked below has to come from the closing command.
    NoModalDialog = 0;
    Send(106);
    EXPECT_EQ(Chart()->Inset, nullptr);
    EXPECT_EQ(InsetShown, 0);
    EXPECT_EQ(NoModalDialog, 1);
    EXPECT_EQ(TheInsetWindow, nullptr) << "nothing reaches the closed inset";
  }
}

TEST_F(DialogCommandsTest, SwitchOffDialogUnlessThePlaceNameProgramIsActive) {
  {
    ui::ScriptedDialogs dialogs;
    uint8_t noModalWhileOpen = 1;
    dialogs.Push([&](ui::Dialog& d) {
      noModalWhileOpen = NoModalDialog;
      d.CloseWindow(2);
    });
    Send(101);
    EXPECT_EQ(dialogs.shown, (std::vector<int>{1}));
    EXPECT_EQ(noModalWhileOpen, 0);
    EXPECT_EQ(NoModalDialog, 1);
  }
  // Static, because a lambda assigned to a plain function pointer cannot capture a local.
  static int active = 0;
  PlaceNamesAvailable = 1;
  const TGetActiveFn saved = _TGetActive;
  _TGetActive = [] { return active; };
  for (int a : {1, 2, 0}) {
    active = a;
    ui::ScriptedDialogs dialogs;
    dialogs.Push([](ui::Dialog& d) { d.CloseWindow(2); });
    Send(101);
    EXPECT_EQ(dialogs.shown.size(), a == 0 ? 1u : 0u) << "place-name program state " << a;
  }
  _TGetActive = saved;
}

TEST_F(DialogCommandsTest, F1OpensTheKeyHelp) {
  ui::ScriptedDialogs dialogs;
  uint8_t noModalWhileOpen = 1;
  dialogs.Push([&](ui::Dialog& d) {
    noModalWhileOpen = NoModalDialog;
    d.CloseWindow(1);
  });
  Key(112);
  EXPECT_EQ(dialogs.shown, (std::vector<int>{12}));
  EXPECT_EQ(noModalWhileOpen, 0);
  EXPECT_EQ(NoModalDialog, 1);
}

TEST_F(DialogCommandsTest, PageKeysZoomAtTheCursorThroughTheMouseOperations) {
  // At the world overview zooming in asks for the first band; zooming out stays.
  ASSERT_EQ(Chart()->Level, 7);
  // Set to -2 before the keys, so that an untouched request can be told from a request for band 0.
  LevelRequest = -2;
  ZoomFactor = 1;
  Key(ui::VK_PRIOR);
  EXPECT_EQ(LevelRequest, -2);
  Key(ui::VK_NEXT);
  EXPECT_EQ(LevelRequest, 0);
  LevelRequest = -2;
  Key(0x33);  // digit 3
  EXPECT_EQ(LevelRequest, 0);
  LevelRequest = -2;
}

TEST_F(DialogCommandsTest, EndPicksARouteAndParksThePointer) {
  static int picks = 0;
  // The static outlives one run of the test, so a repeated run would otherwise start from the old
  // count.
  picks = 0;
  Chart()->OnCommand(97, [] { ++picks; });
  Key(ui::VK_END);
  Key(0x31);  // digit 1
  EXPECT_EQ(picks, 2);
  ASSERT_FALSE(CursorMoves().empty());
  EXPECT_EQ(CursorMoves().back(), (ui::Point{350, 125}));
}

TEST_F(DialogCommandsTest, F3StartsThePlaceNameProgramOnceAndFreesTheTurnedChart) {
  std::vector<std::vector<std::string>> started;
  auto previous = os::SetProcessStarter([&](const std::vector<std::string>& args, const std::string&, os::ProcessInfo& info) {
    started.push_back(args);
    info.started = true;
    return true;
  });
  static int putActive = -1;
  const TPutActiveFn savedPut = _TPutActive;
  _TPutActive = [](int v) { putActive = v; };

  PlaceNamesAvailable = 0;
  Key(114);
  EXPECT_TRUE(started.empty()) << "without the place-name library nothing happens";

  PlaceNamesAvailable = 1;
  // Following with course up is the case in which the start has to end following and take
  // AppliedRadarRange from 3 to -1.
  FollowShip = 1;
  CourseUp = 1;
  AppliedRadarRange = 3;
  Key(114);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"C:\\dozerovi\\vdf5\\dfrun.exe", "c:\\dozerovi\\namebase\\zovevir1.vd5"}));
  EXPECT_EQ(putActive, 3);
  EXPECT_EQ(FollowShip, 0);
  EXPECT_EQ(AppliedRadarRange, -1);

  // North up and following: the chart goes on following.
  FollowShip = 1;
  CourseUp = 0;
  Key(114);
  EXPECT_EQ(FollowShip, 1);

  _TPutActive = savedPut;
  os::SetProcessStarter(previous);
}
