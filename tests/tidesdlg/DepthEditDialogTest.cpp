// The sounding edit dialog: what it hands back in EditedDepth, where it opens and how it
// holds and releases the pointer.
#include <string>

#include "dialogs/DepthEditDialog.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "userdata/SeabedGrid.h"

namespace {

// Puts a recording cursor in place of the current service and fixes the chart window at 800 by
// 600, so placement, clip and pointer moves can be read back exactly; TearDown restores both for
// later tests.
class DepthEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = std::make_unique<ui::RecordingCursor>();
    // The raw pointer is taken before the move: the service owns the object from then on, and the
    // pointer is good until TearDown swaps it out.
    cursor = c.get();
    previousCursor = ui::SetCursorService(std::move(c));
    savedRect = ChartWindowRect;
    ChartWindowRect = {0, 0, 800, 600};
    MouseMode = 0;
  }
  void TearDown() override {
    ui::SetCursorService(std::move(previousCursor));
    ChartWindowRect = savedRect;
    MouseMode = 0;
  }
  // Opens the dialog with the pointer at (x, y) and the depth given, runs the script on it.
  int Run(int x, int y, int depth, std::function<void(TDepthEditDlg&)> script) {
    cursor->SetPos({x, y});
    EditedDepth = depth;
    ui::ScriptedDialogs dialogs;
    // The script waits in the queue until Execute runs the dialog; the reference cast throws if
    // some other dialog turns up instead.
    dialogs.Push([&](ui::Dialog& d) { script(dynamic_cast<TDepthEditDlg&>(d)); });
    TDepthEditDlg dlg(nullptr);
    const int result = dlg.Execute();
    EXPECT_EQ(dialogs.shown, std::vector<int>{26});
    return result;
  }
  ui::RecordingCursor* cursor = nullptr;
  std::unique_ptr<ui::CursorService> previousCursor;
  chart::Rect savedRect{};
};

TEST_F(DepthEditTest, OkHandsBackTheTypedWholeNumber) {
  struct Case { const char* typed; int32_t result; };
  const Case cases[] = {
      {nullptr, 17},   // untouched: the sounding stays as it was
      {"12.7", 12},    {"0", 0},    {"2000", 2000},  {"3", 3},
      {"", 17},        {"abc", 17},  // no number: nothing changes, rather than deleting
      {"1234567", 123456},           // only six characters count
  };
  for (const Case& c : cases) {
    std::string shown;
    const int result = Run(200, 150, 17, [&](TDepthEditDlg& d) {
      shown = d.GetControl(TDepthEditDlg::kDepth)->GetText();
      EXPECT_EQ(MouseMode, 8);
      if (c.typed) {
        // The field is emptied first so the 17 already shown cannot mix with what is typed.
        auto* edit = d.Get<ui::Edit>(TDepthEditDlg::kDepth);
        edit->SetText("");
        edit->Type(c.typed);
      }
      d.PressButton(1);
    });
    EXPECT_EQ(shown, "17");
    EXPECT_EQ(result, 1) << (c.typed ? c.typed : "(untouched)");
    EXPECT_EQ(EditedDepth, c.result) << (c.typed ? c.typed : "(untouched)");
    EXPECT_EQ(MouseMode, 0);
    EXPECT_FALSE(cursor->GetClip().has_value());
    // The pointer goes back where the pick was.
    EXPECT_EQ(cursor->GetPos(), (ui::Point{200, 150}));
  }
}

TEST_F(DepthEditTest, DeleteWinsOverTypedTextAndLeavesThePointer) {
  ui::Point onOk{};
  const int result = Run(200, 150, 25, [&](TDepthEditDlg& d) {
    // A failed ASSERT here leaves only the script, not the whole test.
    ASSERT_TRUE(cursor->GetClip().has_value());
    // Opening has already moved the pointer away from 200,150, so this is the place it must keep
    // after Delete.
    onOk = cursor->GetPos();
    auto* edit = d.Get<ui::Edit>(TDepthEditDlg::kDepth);
    edit->SetText("");
    edit->Type("40");
    d.PressButton(TDepthEditDlg::kDelete);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(EditedDepth, -1);
  EXPECT_FALSE(cursor->GetClip().has_value());
  EXPECT_EQ(MouseMode, 0);
  EXPECT_EQ(cursor->GetPos(), onOk);  // not moved back
}

TEST_F(DepthEditTest, OpensBesideThePointerAndInsideTheChartWindow) {
  struct Case { int x, y; };
  // In turn: room on both sides, too near the right edge, too near the bottom, and the far corner.
  const Case cases[] = {{100, 100}, {790, 100}, {100, 595}, {799, 599}};
  for (const Case& c : cases) {
    ui::Rect placed{}, ok{};
    ui::Point pointer{};
    std::optional<ui::Rect> clip;
    Run(c.x, c.y, 5, [&](TDepthEditDlg& d) {
      placed = d.GetWindowRect();
      ok = d.GetControl(1)->GetWindowRect();
      pointer = cursor->GetPos();
      clip = cursor->GetClip();
      // Command 2 closes without accepting, so the depth must still be 5.
      d.EvCommand(2, ui::BN_CLICKED);
    });
    EXPECT_EQ(EditedDepth, 5);
    // The exact offset holds only where the dialog fits. From x 790 the left edge would be 794,
    // leaving 6 pixels, so there only the bounds below apply.
    if (c.x + 4 + placed.Width() <= 800) {
      EXPECT_EQ(placed.left, c.x + 4) << c.x;
    }
    if (c.y + 34 + placed.Height() <= 600) {
      EXPECT_EQ(placed.top, c.y + 34) << c.y;
    }
    EXPECT_LE(placed.right, 800) << c.x << "," << c.y;
    EXPECT_LE(placed.bottom, 600) << c.x << "," << c.y;
    EXPECT_EQ(pointer, (ui::Point{ok.left + 7, ok.top + 5}));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(*clip, placed);
    EXPECT_EQ(MouseMode, 0);
    EXPECT_FALSE(cursor->GetClip().has_value());
  }
}

}  // namespace
