// The pick list and the index-line box of the running program: the timer creating and
// deleting them, the walk filling the list, the pick-list keys, taking an entry, and the index
// distance steps.
#include <QCoreApplication>

#include "StoredDialogsFixture.h"

using namespace storeddlg;

namespace {

// Adds a way to open a filled list directly, without storing objects and waiting for the timer and
// the paint walk.
class PickListTest : public ProgramTest {
 protected:
  // A list of the kind with the entries, as the route command or the timer leaves it.
  TListDlg* OpenList(int kind, const std::vector<std::pair<std::string, int>>& entries) {
    PickListKind = kind;
    TListDlg* list = OpenPickList(*Chart());
    for (const auto& [text, id] : entries) list->AddItem(text, id);
    // Adding 100 marks the list as filled, as the paint walk does when it turns 1 into 101.
    // Without it the next paint would take the list for one still to be filled.
    if (kind < 100) PickListKind = kind + 100;
    return list;
  }
};

}  // namespace

TEST_F(PickListTest, TakingAnEntryByKind) {
  struct Case {
    const char* what;
    int kind;
    bool reverse;
    int rowsInUse;
  };
  const Case cases[] = {{"route as stored", 2, false, 0},
                        {"route reversed", 2, true, 0},
                        {"route appended", 2, false, 4},
                        {"track", 1, false, 0},
                        {"line", 3, false, 0}};
  for (const Case& c : cases) {
    // The test library has called this once already; calling it again gives each row a fresh start
    // after the globals the previous row changed.
    SetUp();
    std::strcpy(RouteName, "Forrige");
    std::strcpy(RouteComment, "gammel");
    // Rows already in the route decide between replacing and appending: with 4 in use the chosen
    // route is added behind them, with 0 it takes over the name.
    RoutePointCount = c.rowsInUse;
    PickAllTracks = c.kind == 1;
    PickAllLines = c.kind == 3;
    ObjectEditState = c.kind;
    ToolBoxIdleCount = 55;
    TListDlg* list = OpenList(c.kind, {{"Sørhavn  (3.2)", 41}, {"Agdenes  (12.0)", 42}});
    EXPECT_EQ(list->GetControl(1303)->IsWindowEnabled(), c.kind == 2) << "\"Retur\" is for routes only";
    EXPECT_EQ(list->List.GetString(0), "Agdenes  (12.0)") << "sorted";
    // Sørhavn was added first but sorts behind Agdenes, so row 1 is Sørhavn and must give id 41.
    // This shows that the id moves with its text when the list is sorted.
    list->List.Choose(1);
    list->PressButton(c.reverse ? 1303 : 1302);
    if (c.kind == 2) {
      EXPECT_EQ(ActiveRouteId, 41) << c.what;
      EXPECT_EQ(RouteActivationPending, 1) << c.what;
      EXPECT_EQ(RouteForward, c.reverse ? 0 : 1) << c.what;
      EXPECT_EQ(RouteAppended, c.rowsInUse > 0) << c.what;
      EXPECT_EQ(ToolBoxIdleCount, 0) << c.what;
      if (c.rowsInUse) {
        EXPECT_STREQ(RouteName, "Forrige") << "the first route keeps its name";
        // The list holds UTF-8 and the record Windows-1252, where ø is the single byte F8. The
        // escape ends before the r, which is no hexadecimal digit.
        EXPECT_STREQ(RouteComment, "S\xF8rhavn  (3.2)") << "Windows-1252 in the record";
      } else {
        EXPECT_STREQ(RouteName, "S\xF8rhavn  (3.2)");
        EXPECT_STREQ(RouteComment, "");
      }
    }
    if (c.kind == 1) {
      EXPECT_EQ(SelectedTrackId, 41);
      EXPECT_EQ(SelectedTrackColour, 5);
    }
    if (c.kind == 3) {
      EXPECT_EQ(SelectedLineId, 41);
    }
    EXPECT_EQ(PickAllTracks, 0) << c.what;
    EXPECT_EQ(PickAllLines, 0) << c.what;
    EXPECT_EQ(ObjectEditState, 0) << c.what;
    EXPECT_EQ(PickListKind, 0) << c.what;
    EXPECT_EQ(RedrawRequest, 1) << c.what;
    EXPECT_EQ(Chart()->PickList, list) << "the timer closes it, not the choice";
    // The choice has set the kind to 0, and on that the next timer step deletes the list.
    HalfTick();
    EXPECT_EQ(Chart()->PickList, nullptr) << c.what;
  }
}

TEST_F(PickListTest, AnEmptyListTakesNothing) {
  PickAllTracks = 1;
  TListDlg* list = OpenList(1, {});
  list->CmOk();
  EXPECT_EQ(PickListKind, 101) << "the pick stays pending";
  EXPECT_EQ(PickAllTracks, 1);
  // Neither does a list with no entry chosen.
  list->AddItem("Spor  (1.0)", 5);
  // The entry is in the list but not selected, so the id stays at 0 and is not taken from the
  // first row by default.
  list->CmOk();
  EXPECT_EQ(SelectedTrackId, 0);
}

TEST_F(PickListTest, KeysDriveTheOpenList) {
  struct Step { unsigned key; int selection; int32_t route; uint8_t forward; };
  TListDlg* list = OpenList(2, {{"A  (1.0)", 11}, {"B  (2.0)", 12}, {"C  (3.0)", 13}});
  list->List.SetSelIndex(0);
  ZoomFactor = 1;
  Key(ui::VK_NEXT);  // Page Down is no key of the list
  // The zoom factor is watched to show that a key the list does not use is not passed on to the
  // chart while the list is open.
  EXPECT_EQ(ZoomFactor, 1);
  EXPECT_TRUE(list->List.GetDroppedState()) << "any key first opens the list's drop-down";
  // The digits 2 and 8 work as Down and Up. From row 0 the selection goes to 1, 2, 1 and back to
  // 0.
  const Step steps[] = {{ui::VK_DOWN, 1, 0, 1}, {'2', 2, 0, 1}, {ui::VK_UP, 1, 0, 1}, {'8', 0, 0, 1}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(list->List.GetSelIndex(), s.selection) << s.key;
  }
  list->List.SetSelIndex(2);
  Key(ui::VK_LEFT);
  EXPECT_EQ(ActiveRouteId, 13);
  EXPECT_EQ(RouteForward, 0) << "Left takes the route reversed";
  // Lets the timer remove the finished list before another one is opened.
  HalfTick();

  list = OpenList(2, {{"A  (1.0)", 11}});
  list->List.SetSelIndex(0);
  // Digit 6 takes the selected route as stored, the counterpart of Left, which took it reversed.
  Key('6');
  EXPECT_EQ(ActiveRouteId, 11);
  EXPECT_EQ(RouteForward, 1);
  HalfTick();
  EXPECT_EQ(Chart()->PickList, nullptr);

  for (unsigned close : {unsigned(ui::VK_BACK), unsigned(ui::VK_DELETE), unsigned(ui::VK_OEM_PERIOD)}) {
    PickAllTracks = 1;
    OpenList(1, {{"T  (1.0)", 21}});
    // These three get values other than zero so that the reset by the closing key can be seen.
    RouteEditState = 1;
    RouteReloadPending = 1;
    MouseMode = 9;
    // Kept because the chart drops its own pointer during the key. The list object is deleted
    // later, when events are processed, so its widget must be looked at before that.
    TListDlg* closing = Chart()->PickList;
    Key(close);
    EXPECT_EQ(Chart()->PickList, nullptr) << close;
    EXPECT_FALSE(closing->Widget()->isVisible()) << "gone from the chart at once";
    EXPECT_EQ(PickListKind, 0);
    EXPECT_EQ(MouseMode, 0);
    EXPECT_EQ(RouteEditState, 0);
    EXPECT_EQ(RouteReloadPending, 0);
    EXPECT_EQ(RedrawRequest, 5);
    EXPECT_EQ(CursorShapeRequest, 1);
    QCoreApplication::processEvents();  // the list is deleted once the key is through
    // With the keyboard on, a track pick that was still pending would make the timer open the list
    // again.
    NewObjectInfoOn = 1;
    HalfTick();
    EXPECT_EQ(Chart()->PickList, nullptr) << "an abandoned pick is not offered again";
  }
}

TEST_F(PickListTest, TimerOpensTheTrackListAndTheWalkFillsIt) {
  const int a = StoreObject(kTrack, {{-100, 0}, {-50, 20}, {0, 0}}, 1600000000, "Ut");
  const int b = StoreObject(kTrack, {{0, -60}, {60, -80}}, 1600003600, "Hjem");
  PickAllTracks = 1;
  // PickAllTracks by itself opens nothing; the timer also needs NewObjectInfoOn, which is set
  // next.
  HalfTick();
  EXPECT_EQ(Chart()->PickList, nullptr) << "without a keyboard the track is picked on the chart only";
  NewObjectInfoOn = 1;
  HalfTick();
  ASSERT_NE(Chart()->PickList, nullptr);
  EXPECT_EQ(PickListKind, 1);
  // The timer creates the list empty with kind 1. Painting walks the stored objects, adds the
  // matching ones and then raises the kind to 101.
  Paint();
  EXPECT_EQ(PickListKind, 101);
  TListDlg* list = Chart()->PickList;
  ASSERT_EQ(list->List.GetCount(), 2);
  // Searching backwards from position 0 is a test of the beginning of the text, which leaves the
  // figure in brackets open. Hjem was stored last but sorts first.
  EXPECT_EQ(list->List.GetString(0).rfind("Hjem  (", 0), 0u) << list->List.GetString(0);
  list->List.SetSelIndex(1);
  EXPECT_EQ(list->SelectedId(), a);
  list->List.SetSelIndex(0);
  EXPECT_EQ(list->SelectedId(), b);
  // Lines are offered the same way.
  list->CmOk();
  HalfTick();
  StoreObject(kLine, {{-20, 40}, {20, 40}}, 1600000000, "Grense");
  PickAllLines = 1;
  HalfTick();
  ASSERT_NE(Chart()->PickList, nullptr);
  EXPECT_EQ(PickListKind, 3);
  Paint();
  EXPECT_EQ(PickListKind, 103);
  EXPECT_EQ(Chart()->PickList->List.GetCount(), 1);
}

TEST_F(PickListTest, IndexDistanceSteps) {
  struct Case { int value; bool up; int next; };
  // The step grows with the value: 9 goes up by 1, 10 by 2, 20 by 5 and 50 by 10. Downwards it
  // shrinks near the same places, so 22 loses 5 but 21 only 2. A step that would pass 100 is not
  // taken at all, which is why 95 stays 95, and 0 stays 0.
  const Case cases[] = {{50, true, 60},  {50, false, 45}, {0, false, 0},   {95, true, 95},  {100, true, 100},
                        {52, false, 42}, {22, false, 17}, {21, false, 19}, {12, false, 10}, {11, false, 10},
                        {9, true, 10},   {10, true, 12},  {20, true, 25},  {1, false, 0},   {99, true, 99}};
  for (const Case& c : cases) EXPECT_EQ(StepIndexDistance(c.value, c.up), c.next) << c.value << (c.up ? " up" : " down");
}

TEST_F(PickListTest, IndexBoxLivesWithBearingModeOrRouteEditing) {
  // The distance is kept in hundredths and 250 is above the limit, so the box brings it to 100 and
  // shows 1.00.
  NewLegIndexDistance = 250;
  BearingMode = 1;
  HalfTick();
  TIndexDlg* box = Chart()->IndexBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Value.GetText(), "1.00");
  EXPECT_EQ(NewLegIndexDistance, 100) << "stored back within its range";
  ASSERT_NE(box->Widget(), nullptr);
  EXPECT_EQ(box->Widget()->toolTip().toStdString(), "Index");
  // At the chart window's top right.
  const ui::Rect client = box->GetParent()->GetClientRect();
  const ui::Point topRight = box->GetParent()->ClientToScreen({client.right, client.top});
  EXPECT_EQ(box->GetWindowRect().right, topRight.x);
  EXPECT_EQ(box->GetWindowRect().top, topRight.y);

  box->Arrows.StepDown();
  // The arrows write straight to the global as well as to the text: 100 becomes 90, shown as 0.90.
  EXPECT_EQ(NewLegIndexDistance, 90);
  EXPECT_EQ(box->Value.GetText(), "0.90");
  box->Arrows.StepUp();
  EXPECT_EQ(NewLegIndexDistance, 100);
  box->CloseWindow(1);
  EXPECT_TRUE(box->IsWindow()) << "the navigator cannot close it";

  BearingMode = 0;
  RouteEditState = 2;
  // Bearing mode is off now, so route edit state 2 alone has to keep the box. State 1 is not
  // enough, and the timer then removes it.
  HalfTick();
  EXPECT_EQ(Chart()->IndexBox, box) << "route editing keeps it";
  RouteEditState = 1;
  HalfTick();
  EXPECT_EQ(Chart()->IndexBox, nullptr);
  // Put back to zero because the global outlives this test.
  NewLegIndexDistance = 0;
}
