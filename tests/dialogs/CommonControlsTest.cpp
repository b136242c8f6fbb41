// The tab strip, the slider, the note edit, the typing limit of edits, the up-down's step
// hand-over to its dialog, and the file dialogs' seam.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

#include "platform/ui/CommonControls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "tests/dialogs/DialogTestSupport.h"

using namespace ui;

namespace {

// Runs the common controls inside a dialog built from a registered template, and the file dialogs
// through a replaceable driver. A script pushed before Execute plays the user while the dialog is
// open: it works the wrapper controls or the Qt widgets inside them, then compares texts,
// positions and the notifications the dialog has counted. Execute returns once the script has
// pressed a button. The file dialog test swaps the global driver and hands the previous one back
// at its end.
constexpr int kTemplate = 9011;

int RegisterPagedTemplate() {
  // The up-down has to follow edit 40 directly: UDS_AUTOBUDDY pairs it with the control before it,
  // and the steps below are read from that edit.
  RegisterDialogTemplate({kTemplate, "Sider", 0, 0, 200, 150, 0,
                          {{ControlKind::Custom, 10, "", 4, 4, 190, 100, 0, "SysTabControl32"},
                           {ControlKind::Custom, 20, "", 10, 24, 80, 40, 0, "RICHEDIT"},
                           {ControlKind::Edit, 40, "", 100, 24, 30, 12},
                           {ControlKind::UpDown, 41, "", 130, 24, 10, 12, UDS_SETBUDDYINT | UDS_AUTOBUDDY},
                           {ControlKind::DefPushButton, 1, "OK", 4, 120, 40, 14}}});
  return kTemplate;
}

class PagedDialog : public Dialog {
 public:
  // The template is registered while the base's arguments are evaluated, so it exists before
  // Dialog looks it up. Slider 30 has no template row and comes from the code alone. The note's
  // limit of 12 lets 12 characters in, while the edit's 3 counts the terminating zero and lets in
  // 2.
  PagedDialog()
      : Dialog(nullptr, RegisterPagedTemplate()), tabs(this, 10), note(this, 20, 12), slider(this, 30), edit(this, 40, 3) {}
  void EvCommand(int id, int code) override {
    if (id == 10 && code == TCN_SELCHANGE) ++tabChanges;
    Dialog::EvCommand(id, code);
  }
  bool EvUpDownDelta(int id, int delta) override {
    // One number carries both the control and the direction: 41 * 1 is a step up on control 41, 41
    // * -1 a step down.
    deltas.push_back(id * delta);
    return takeSteps;
  }
  TabControl tabs;
  NoteEdit note;
  Slider slider;
  Edit edit;
  int tabChanges = 0;
  std::vector<int> deltas;
  bool takeSteps = false;
};

TEST(CommonControls, TabsNoteSliderAndTheTypingLimit) {
  ScriptedDialogs fake;
  fake.Push([](Dialog& dialog) {
    auto& d = static_cast<PagedDialog&>(dialog);
    for (const char* n : {"En", "To", "Tre"}) d.tabs.Add(n);
    d.tabs.SetSel(0);
    ASSERT_NE(d.tabs.Inner(), nullptr);
    auto* bar = d.tabs.Inner()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->count(), 3);
    EXPECT_EQ(d.tabChanges, 0) << "a selection set by code tells nobody";
    bar->setCurrentIndex(2);  // the user's click on the strip
    EXPECT_EQ(d.tabs.GetSel(), 2);
    EXPECT_EQ(d.tabChanges, 1);
    d.tabs.Choose(2);
    EXPECT_EQ(d.tabChanges, 1) << "the tab shown already";

    d.note.SetText("abc");
    EXPECT_FALSE(d.note.IsModified());
    // Three characters stand already, so nine of these thirteen fit and the text ends at "l".
    d.note.Type("defghijklmnop");
    EXPECT_TRUE(d.note.IsModified());
    EXPECT_EQ(d.note.GetText(), "abcdefghijkl") << "12 characters at most";
    d.note.ClearModify();
    qobject_cast<QPlainTextEdit*>(d.note.Inner())->setPlainText("x");  // typed in the widget
    EXPECT_TRUE(d.note.IsModified());

    d.slider.SetRange(0, 100);
    d.slider.SetTicFreq(10);
    d.slider.SetSnap(true);
    // Snapping goes to the nearest tick of 10: 64 falls to 60, 95 lies halfway and rises to 100,
    // and -5 ends at the range's lower bound.
    d.slider.Drag(64);
    EXPECT_EQ(d.slider.GetPosition(), 60);
    d.slider.Drag(95);
    EXPECT_EQ(d.slider.GetPosition(), 100);
    d.slider.Drag(-5);
    EXPECT_EQ(d.slider.GetPosition(), 0);

    // The limit holds back typing; text set by the program stands whole.
    d.edit.SetText("-12");
    EXPECT_EQ(d.edit.GetText(), "-12");
    d.edit.SetText("");
    d.edit.Type("1234");
    EXPECT_EQ(d.edit.GetText(), "12");
    auto* line = qobject_cast<QLineEdit*>(d.edit.Inner());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // The cursor goes to the end with nothing selected, because insert() replaces a selection: a
    // lone "9" would fit the limit and prove nothing.
    line->end(false);
    line->insert("9");
    line->textEdited(line->text());
    EXPECT_EQ(d.edit.GetText(), "12") << "a key beyond the limit is refused";

    // The dialog sees each arrow press first; taking it leaves the up-down where it was.
    d.edit.SetText("5");
    auto* spin = d.Get<UpDown>(41);
    ASSERT_NE(spin, nullptr);
    spin->SetRange(0, 9);
    spin->StepUp();
    EXPECT_EQ(d.edit.GetText(), "6");
    d.takeSteps = true;
    spin->StepDown();
    EXPECT_EQ(d.edit.GetText(), "6");
    EXPECT_EQ(d.deltas, (std::vector<int>{41, -41}));
    d.PressButton(1);
  });
  PagedDialog dialog;
  EXPECT_EQ(dialog.Execute(), 1);
}

TEST(FileDialogs, DriverAnswersWithTitleAndDefaultExtension) {
  FileDialogData seen;
  auto previous = SetFileDialogDriver([&](bool save, FileDialogData& data) {
    // Copied before the answer is written, so it shows what the caller handed over.
    seen = data;
    // The save answer lacks an extension, so "zip" is added and the title is taken from the
    // completed name.
    data.fileName = save ? "/tmp/data/tur" : "/tmp/data/liste.lst";
    return true;
  });
  FileDialogData data;
  data.filter = "Ferolund data|*.zip";
  data.defaultExt = "zip";
  data.initialDir = "data";
  ASSERT_TRUE(GetSaveFileName(nullptr, data));
  EXPECT_EQ(data.fileName, "/tmp/data/tur.zip");
  EXPECT_EQ(data.fileTitle, "tur.zip");
  EXPECT_EQ(seen.initialDir, "data");
  ASSERT_TRUE(GetOpenFileName(nullptr, data));
  EXPECT_EQ(data.fileName, "/tmp/data/liste.lst") << "an open dialog adds nothing";
  EXPECT_EQ(data.fileTitle, "liste.lst");
  SetFileDialogDriver([](bool, FileDialogData&) { return false; });
  EXPECT_FALSE(GetOpenFileName(nullptr, data));
  EXPECT_EQ(data.fileName, "/tmp/data/liste.lst") << "a cancel keeps the data";
  // Unattended, with no driver: named and cancelled.
  SetFileDialogDriver(nullptr);
  dialogtest::ScopedEnv headless("FEROLUND_HEADLESS", "1");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GetSaveFileName(nullptr, data));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("file dialog \"save\": cancelled"), std::string::npos);
  SetFileDialogDriver(previous);
}

}  // namespace
