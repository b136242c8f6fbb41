// The stored-object dialogs in an unattended run, reached from the tool bar as the navigator
// reaches them; and their templates laid out without controls running into each other.
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "StoredDialogsFixture.h"
#include "dialogs/InstrumentBars.h"
#include "dialogs/SymbolLineDialogs.h"
#include "dialogs/TrackDialog.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/DialogTemplate.h"

using namespace storeddlg;

TEST_F(ProgramTest, ToolBarButtonsNameTheirDialogsInAnUnattendedRun) {
  const char* headless = std::getenv("FEROLUND_HEADLESS");
  setenv("FEROLUND_HEADLESS", "1", 1);
  ASSERT_NE(App()->ToolBar, nullptr);
  testing::internal::CaptureStderr();
  for (int id : {125, 129, 130}) ClickToolBarButton(id);
  const std::string log = testing::internal::GetCapturedStderr();
  if (!headless) unsetenv("FEROLUND_HEADLESS");
  EXPECT_NE(log.find("dialog 5 \"Track\": OK"), std::string::npos) << log;
  EXPECT_NE(log.find("dialog 6 \"Symboler\": OK"), std::string::npos) << log;
  EXPECT_NE(log.find("dialog 7 \"Linjer / Område\": OK"), std::string::npos) << log;
  EXPECT_EQ(MouseMode, 0);
  EXPECT_EQ(NoModalDialog, 1);
}

// Controls of a template that overlap, group boxes aside (they frame others).
TEST_F(ProgramTest, TemplatesKeepTheirControlsApartAndInside) {
  for (int id : {5, 6, 7, 8, 13, 17}) {
    const ui::DialogTemplate* t = ui::FindDialogTemplate(id);
    ASSERT_NE(t, nullptr) << id;
    for (size_t i = 0; i < t->controls.size(); ++i) {
      const ui::ControlTemplate& a = t->controls[i];
      EXPECT_LE(a.x + a.w, t->w) << id << " control " << a.id;
      EXPECT_LE(a.y + a.h, t->h) << id << " control " << a.id;
      if (a.kind == ui::ControlKind::GroupBox) continue;
      for (size_t j = i + 1; j < t->controls.size(); ++j) {
        const ui::ControlTemplate& b = t->controls[j];
        if (b.kind == ui::ControlKind::GroupBox) continue;
        // The track style picture of a line with a dot is the dot on its line.
        if (id == 5 && a.id == 803 && b.id == 509) continue;
        const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << "template " << id << ": " << a.id << " \"" << a.text << "\" and " << b.id << " \""
                           << b.text << "\"";
      }
    }
  }
}

// Each dialog shows at least its template's size; with FEROLUND_DIALOG_PICTURES naming a folder
// the pictures are saved there (for looking at under a real display).
TEST_F(ProgramTest, DialogsShowAtTheirTemplatesSize) {
  const char* folder = std::getenv("FEROLUND_DIALOG_PICTURES");
  std::vector<int> shown;
  auto save = [&](ui::Dialog& d) {
    ASSERT_NE(d.Widget(), nullptr) << d.ResourceId();
    const QPixmap picture = d.Widget()->grab();
    const ui::DialogTemplate* t = d.Template();
    EXPECT_GE(picture.width(), ui::DialogUnitsToPixelsX(t->w)) << d.ResourceId();
    EXPECT_GE(picture.height(), ui::DialogUnitsToPixelsY(t->h)) << d.ResourceId();
    shown.push_back(d.ResourceId());
    if (folder)
      picture.save(QString::fromStdString(std::string(folder) + "/dialog" + std::to_string(d.ResourceId()) + ".png"));
  };
  TrackRingIndex = 12;
  NewLegIndexDistance = 35;
  ui::ScriptedDialogs dialogs;
  dialogs.Push([&](ui::Dialog& d) {
    save(d);
    d.PressButton(535);
  });
  dialogs.Push([&](ui::Dialog& d) {
    save(d);
    d.PressButton(1);
  });
  Send(125);
  DepthBarOn = 0;  // no sounder: the automatic depth marks are greyed
  for (int command : {129, 130}) {
    dialogs.Push([&](ui::Dialog& d) {
      save(d);
      d.PressButton(1);
    });
    Send(command);
  }
  PickListKind = 2;
  TListDlg* list = OpenPickList(*Chart());
  list->AddItem("Nordleia  (5.7)", 1);
  list->AddItem("S\xC3\xB8rleia  (3.2)", 2);
  list->List.SetSelIndex(0);
  save(*list);
  BearingMode = 1;
  HalfTick();
  ASSERT_NE(Chart()->IndexBox, nullptr);
  save(*Chart()->IndexBox);
  BearingMode = 0;
  EXPECT_EQ(shown, (std::vector<int>{5, 8, 6, 7, 13, 17}));
}
