// The selection filter dialog and the symbols and lines dialogs of the running program: their
// controls against the options and filters they edit, and what their buttons leave behind.
#include <ctime>
#include <functional>

#include "StoredDialogsFixture.h"
#include "shell/ColourHelpers.h"
#include "dialogs/InstrumentBars.h"
#include "dialogs/SymbolLineDialogs.h"

using namespace storeddlg;

namespace {

// Local time of Norway for the scope: summer time shows in June.
class OsloTime {
 public:
  OsloTime() {
    // Both assignments hang on the if through the comma, so had_ turns true only when TZ was set.
    // The value is copied into old_ because the setenv below may change or free the string getenv
    // points to.
    if (const char* tz = std::getenv("TZ")) old_ = tz, had_ = true;
    setenv("TZ", "Europe/Oslo", 1);
    // The C library keeps its own copy of the zone. Without tzset after the change, calls such as
    // localtime_r may go on using the previous one.
    tzset();
  }
  ~OsloTime() {
    // A TZ that was not set before is removed again rather than set to some value, so later tests
    // see the environment as it was.
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

// Takes the calendar month 1..12 and the full year, and reads them in the process's current zone.
// dst goes straight to mktime: -1 lets the zone rules decide, 0 states standard time, 1 summer
// time. Under OsloTime 2010-06-01 07:00:01 is 05:00:01 UTC with -1 but 06:00:01 UTC with 0.
time_t Local(int year, int month, int day, int hour, int minute, int second, int dst) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = dst;
  return std::mktime(&tm);
}

// The resets come from ProgramTest::SetUp, which runs before each test. Loops inside a test get no
// such reset between passes and set what they need themselves.
class KindDialogsTest : public ProgramTest {
 protected:
  static std::string Text(ui::Dialog& d, int id) { return d.GetControl(id)->GetText(); }
  static int Check(ui::Dialog& d, int id) { return d.Get<ui::CheckBox>(id)->GetCheck(); }
};

}  // namespace

TEST_F(KindDialogsTest, SelectionShowsAndReadsBackLocalHours) {
  OsloTime oslo;
  WorkFilterFrom = Local(2010, 6, 1, 7, 0, 1, -1);
  WorkFilterTo = Local(2010, 6, 1, 7, 59, 1, -1);
  WorkFilterAfter = Local(2011, 1, 15, 10, 37, 22, -1);  // minutes are not shown
  WorkFilterByTime = 1;
  WorkFilterByColour = 0;
  WorkFilterColour = 2;
  ui::ScriptedDialogs dialogs;
  std::vector<std::string> shown;
  dialogs.Push([&](ui::Dialog& d) {
    // The ids run in three rows of four: from, to and after, each with hour, day, month and year.
    // A field is 812 + 4 * row + field, so 820 is the hour of the third row.
    for (int id = 812; id <= 823; ++id) shown.push_back(Text(d, id));
    EXPECT_EQ(Check(d, 811), ui::BF_CHECKED);
    EXPECT_EQ(Check(d, 802), ui::BF_UNCHECKED);
    d.PressButton(1);
  });
  SelectionDlg dialog(Chart(), 8);
  dialog.Execute();
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "1", "6", "2010", "7", "1", "6", "2010", "10", "15", "1", "2011"}));
  // "Fra:" is read as standard time: 07:00:01 CET, which is 08:00:01 of the summer clock.
  EXPECT_EQ(WorkFilterFrom, Local(2010, 6, 1, 7, 0, 1, 0));
  // The same instant as the line above, written on the summer clock: both are 06:00:01 UTC.
  EXPECT_EQ(WorkFilterFrom, Local(2010, 6, 1, 8, 0, 1, 1));
  // The "to" row shows only hour 7, yet reads back as 07:59:01: the end of the range covers its
  // whole last hour.
  EXPECT_EQ(WorkFilterTo, Local(2010, 6, 1, 7, 59, 1, -1));
  // 10:37:22 went in and only hour 10 was shown, so the minutes are lost and the time comes back
  // as 10:00:01.
  EXPECT_EQ(WorkFilterAfter, Local(2011, 1, 15, 10, 0, 1, -1));
  EXPECT_EQ(WorkFilterColour, 2);
  EXPECT_EQ(RedrawRequest, 1);
}

TEST_F(KindDialogsTest, SelectionSwatchesAndArrows) {
  WorkFilterColour = 1;
  WorkFilterFrom = WorkFilterTo = WorkFilterAfter = Local(2020, 3, 10, 12, 0, 1, -1);
  ui::ScriptedDialogs dialogs;
  uint32_t bar = 0;
  int colourBeforeOk = 0;
  dialogs.Push([&](ui::Dialog& d) {
    // The swatch ids follow the colour index: 803 plus the colour, so 807 is colour 4 and 805,
    // used further down, is colour 2. 803 itself is the bar showing the choice.
    d.EvCommand(807, kSwatchClicked);
    bar = static_cast<TColorControl*>(d.GetControl(803))->GetColor();
    // Read while the dialog is still open, since closing with button 1 writes the new colour and
    // would hide an early change.
    colourBeforeOk = WorkFilterColour;
    // The arrows stop at their ranges: hour 0..23, day 1..31, month 1..12, year 1990..2050.
    const int limits[4][2] = {{0, 23}, {1, 31}, {1, 12}, {1990, 2050}};
    // The arrows are laid out like the fields, from 824. This loop checks the first row; 832 below
    // is 824 + 4 * 2, the hour of the third row.
    for (int field = 0; field < 4; ++field) {
      int lower = 0, upper = 0;
      d.Get<ui::UpDown>(824 + field)->GetRange(lower, upper);
      EXPECT_EQ(lower, limits[field][0]) << field;
      EXPECT_EQ(upper, limits[field][1]) << field;
    }
    // Fifteen steps from 12 would give 27, so the 23 read back afterwards shows that the range
    // holds.
    for (int i = 0; i < 15; ++i) d.Get<ui::UpDown>(832)->StepUp();  // "Etter:" hour 12 -> 23
    d.PressButton(1);
  });
  SelectionDlg dialog(Chart(), 8);
  dialog.Execute();
  EXPECT_EQ(bar, ColorIndexToRgb(4u));
  EXPECT_EQ(colourBeforeOk, 1) << "the click changes the filter only through OK";
  EXPECT_EQ(WorkFilterColour, 4);
  EXPECT_EQ(WorkFilterAfter, Local(2020, 3, 10, 23, 0, 1, -1));
}

TEST_F(KindDialogsTest, KindDialogsShowTheirOptionsAndFilterTimes) {
  // Lets one loop drive both dialogs: control ids first, then pointers to the globals the dialog
  // edits. The rows below are filled by position, so the order of the members matters.
  struct Kind {
    int command, dialog, showDate, byColour, byTime, from, to, after;
    uint8_t *showOption, *colourOption, *timeOption;
    time_t *fromTime, *toTime, *afterTime;
  };
  const Kind kinds[] = {
      {129, 6, 611, 602, 603, 604, 605, 606, &SymbolShowDateTime, &SymbolFilterByColour, &SymbolFilterByTime,
       &SymbolFilterFrom, &SymbolFilterTo, &SymbolFilterAfter},
      {130, 7, 712, 703, 704, 705, 706, 707, &LineShowDateTime, &LineFilterByColour, &LineFilterByTime,
       &LineFilterFrom, &LineFilterTo, &LineFilterAfter},
  };
  OsloTime oslo;
  for (const Kind& k : kinds) {
    // Bits 0, 1 and 2 stand for the show, colour and time options. Pattern 5 opens with show and
    // time checked and colour clear, and must close with only colour set.
    for (int pattern = 0; pattern < 8; ++pattern) {
      *k.showOption = pattern & 1;
      *k.colourOption = (pattern >> 1) & 1;
      *k.timeOption = (pattern >> 2) & 1;
      *k.fromTime = Local(2010, 6, 1, 7, 0, 1, -1);
      *k.toTime = Local(2010, 6, 2, 9, 59, 1, -1);
      *k.afterTime = Local(2011, 12, 24, 18, 0, 1, -1);
      // Made anew for every pattern, so that shown holds just the one dialog of this pass.
      ui::ScriptedDialogs dialogs;
      dialogs.Push([&](ui::Dialog& d) {
        EXPECT_EQ(Check(d, k.showDate), (pattern & 1) ? ui::BF_CHECKED : ui::BF_UNCHECKED) << k.dialog;
        EXPECT_EQ(Check(d, k.byColour), (pattern & 2) ? ui::BF_CHECKED : ui::BF_UNCHECKED) << k.dialog;
        EXPECT_EQ(Check(d, k.byTime), (pattern & 4) ? ui::BF_CHECKED : ui::BF_UNCHECKED) << k.dialog;
        // These labels carry the minutes, unlike the fields of the selection dialog. The padding
        // is part of the compared text, and the date is day/month-year.
        EXPECT_EQ(Text(d, k.from), " Fra:   07:00  01/06-2010");
        EXPECT_EQ(Text(d, k.to), " Til:     09:59  02/06-2010");
        EXPECT_EQ(Text(d, k.after), " Etter: 18:00  24/12-2011");
        // Mode 8 holds only while the dialog is up; after Send it must be 0 again, with the
        // pointer no longer clipped.
        EXPECT_EQ(MouseMode, 8);
        // Each box flipped: the options take them on closing.
        for (int id : {k.showDate, k.byColour, k.byTime}) d.PressButton(id);
        d.PressButton(1);
      });
      Send(k.command);
      EXPECT_EQ(dialogs.shown, (std::vector<int>{k.dialog}));
      EXPECT_EQ(*k.showOption, !(pattern & 1)) << k.dialog << " " << pattern;
      EXPECT_EQ(*k.colourOption, !((pattern >> 1) & 1)) << k.dialog << " " << pattern;
      EXPECT_EQ(*k.timeOption, !((pattern >> 2) & 1)) << k.dialog << " " << pattern;
      EXPECT_EQ(MouseMode, 0);
      EXPECT_FALSE(Pointer().GetClip().has_value());
    }
  }
}

TEST_F(KindDialogsTest, AutomaticDepthMarkInterval) {
  struct Case { uint8_t depthData; int start; int ups; int stored; };
  // In turn: one step from 99 reaches 100, three steps from 100 stay there, 0 is kept as 0, and 25
  // survives closing even with its controls disabled.
  const Case cases[] = {{1, 99, 1, 100}, {1, 100, 3, 100}, {1, 0, 0, 0}, {0, 25, 0, 25}};
  for (const Case& c : cases) {
    DepthBarOn = c.depthData;
    AutoMarkInterval = c.start;
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) {
      EXPECT_EQ(Text(d, 613), std::to_string(c.start));
      for (int id : {612, 613, 614, 615, 616}) EXPECT_EQ(d.GetControl(id)->IsWindowEnabled(), c.depthData != 0) << id;
      for (int i = 0; i < c.ups; ++i) d.Get<ui::UpDown>(614)->StepUp();
      AutoMarkInterval = -1;  // what the dialog stores comes from its field
      d.PressButton(1);
    });
    Send(129);
    EXPECT_EQ(AutoMarkInterval, c.stored) << "start " << c.start << " depth " << int(c.depthData);
  }
  DepthBarOn = 0;
  AutoMarkInterval = 0;
}

TEST_F(KindDialogsTest, LinePickLeavesTheChartInItsMouseMode) {
  struct Case { int button; int mode; uint8_t pick; };
  const Case cases[] = {{710, 10, 1}, {1, 0, 0}};
  for (const Case& c : cases) {
    SelectedLineId = 31;
    PickAllLines = 0;
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) { d.PressButton(c.button); });
    Send(130);
    EXPECT_EQ(MouseMode, c.mode) << c.button;
    EXPECT_EQ(PickAllLines, c.pick) << c.button;
    EXPECT_EQ(SelectedLineId, c.pick ? 0 : 31) << c.button;
    EXPECT_EQ(RedrawRequest, 1) << "the lines are redrawn after the dialog";
  }
  PickAllLines = 0;
  MouseMode = 0;
}

TEST_F(KindDialogsTest, OpeningEndsTheKindsDeletePick) {
  struct Case { int dialog; int32_t pick; };
  // Each dialog is paired with its own kind's pick mode: 5 for the symbols, 3 for the lines.
  for (const Case& c : {Case{6, 5}, Case{7, 3}}) {
    StoredObjectMode = c.pick;
    ChangeSymbolMode = 1;
    CursorShapeRequest = 0;
    ui::ScriptedDialogs dialogs;
    int during = -1;
    dialogs.Push([&](ui::Dialog& d) {
      // Sampled inside the script to show that the pick has ended by the time the dialog is up,
      // not just on closing. The initial -1 would remain if the script never ran.
      during = StoredObjectMode;
      d.PressButton(1);
    });
    if (c.dialog == 6) {
      TSymbDlg d(Chart(), 6);
      d.Execute();
    } else {
      TLineDlg d(Chart(), 7);
      d.Execute();
    }
    EXPECT_EQ(during, 0) << c.dialog;
    EXPECT_EQ(CursorShapeRequest, 1) << c.dialog;
    // Only the symbols dialog clears this mode; the lines dialog leaves the 1 set above.
    EXPECT_EQ(ChangeSymbolMode, c.dialog == 6 ? 0 : 1) << c.dialog;
  }
  ChangeSymbolMode = 0;
}

TEST_F(KindDialogsTest, ToolBoxButtonsGiveWayToTheRouteBox) {
  // With the route box open "NY / ENDRE" only closes the dialog: neither box opens.
  auto* routeBox = reinterpret_cast<TFloatingToolBox*>(Chart());
  Chart()->RouteToolBox = routeBox;
  for (auto [command, button] : {std::pair{129, 609}, std::pair{130, 701}}) {
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) { d.PressButton(button); });
    Send(command);
    // The result is 2 here and also when a box does open, so only the two pointers below tell the
    // cases apart.
    EXPECT_EQ(dialogs.results, (std::vector<int>{2})) << command;
    EXPECT_EQ(Chart()->SymbolToolBox, nullptr) << command;
    EXPECT_EQ(Chart()->LineToolBox, nullptr) << command;
  }
  // The chart window outlives the test and this pointer is no real tool box, so it must be cleared
  // before other tests use the chart.
  Chart()->RouteToolBox = nullptr;
}

TEST_F(KindDialogsTest, NyttRunsTheSelectionOnTheKindsFilter) {
  struct Kind { int command, timeBox, fresh; uint8_t* byTime; int* colour; };
  for (const Kind& k : {Kind{129, 603, 608, &SymbolFilterByTime, &SymbolFilterColour},
                        Kind{130, 704, 709, &LineFilterByTime, &LineFilterColour}}) {
    *k.byTime = 0;
    *k.colour = 3;
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) {
      d.PressButton(k.timeBox);
      d.PressButton(k.fresh);
    });
    uint8_t workTime = 0;
    // Pushed before Send because the second dialog opens from within the first one's script:
    // pressing "Nytt" runs dialog 8, which takes the next script in the queue.
    dialogs.Push([&](ui::Dialog& d) {
      workTime = WorkFilterByTime;
      d.EvCommand(805, kSwatchClicked);
      d.PressButton(1);
    });
    Send(k.command);
    EXPECT_EQ(dialogs.shown, (std::vector<int>{k.command == 129 ? 6 : 7, 8}));
    // The time option started at 0 and was switched on only in the kind's dialog, so a 1 here
    // means its boxes were copied before dialog 8 opened.
    EXPECT_EQ(workTime, 1) << "the working selection takes the dialog's boxes";
    EXPECT_EQ(*k.byTime, 1);
    // Swatch 805 replaces the initial colour 3 with 2, and the result lands in the kind's own
    // filter, not just in the working one.
    EXPECT_EQ(*k.colour, 2);
  }
}

TEST_F(KindDialogsTest, HideButtonsHideTheKind) {
  for (auto [command, button, shown] : {std::tuple{129, 610, &SymbolDisplayOn}, std::tuple{130, 711, &LineDisplayOn}}) {
    *shown = 1;
    SelectedLineId = 12;
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) { d.PressButton(button); });
    Send(command);
    EXPECT_EQ(*shown, 0) << command;
    // Hiding the lines also drops the selected line, 12 here. Nothing is claimed about it when the
    // symbols are hidden.
    if (command == 130) {
      EXPECT_EQ(SelectedLineId, 0);
    }
  }
}

TEST_F(KindDialogsTest, NyEndreOpensTheKindsToolBox) {
  // box is a pointer to member, so the same checks can read either the symbol or the line tool box
  // of the chart.
  struct Case { int command, button; TFloatingToolBox* TMapWindow::*box; int endCommand; };
  for (const Case& c : {Case{129, 609, &TMapWindow::SymbolToolBox, kCmEndSymbolMode},
                        Case{130, 701, &TMapWindow::LineToolBox, kCmEndLineMode}}) {
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) { d.PressButton(c.button); });
    Send(c.command);
    EXPECT_EQ(dialogs.results, (std::vector<int>{2})) << c.command;
    EXPECT_NE(Chart()->*c.box, nullptr) << "the box is open: " << c.command;
    EXPECT_EQ(NoModalDialog, 0) << "the chart keeps the pointer for the box: " << c.command;
    // The same button again ends the editing without a dialog.
    Send(c.command);
    // Still one dialog after two commands: with the box open, the command closes it instead of
    // asking again.
    EXPECT_EQ(dialogs.shown.size(), 1u) << c.command;
    EXPECT_EQ(Chart()->*c.box, nullptr) << c.command;
    HalfTick();
  }
  MouseMode = 0;
}
