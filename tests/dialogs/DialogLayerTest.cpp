// Dialogs from templates: controls and their rules, the close paths (OK through CanClose and
// the data transfer, Cancel and the close box without either), the modal loop in which timers
// run and the pre-dispatch hook stays silent, the scripted fake and the headless answer.
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QApplication>
#include <QImage>
#include <QFontMetrics>
#include <cstdlib>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/SysColors.h"
#include "tests/dialogs/DialogTestSupport.h"

using namespace ui;

namespace {

constexpr int kTemplate = 9001;

void RegisterTestTemplate() {
  using K = ControlKind;
  RegisterDialogTemplate({kTemplate, "Prøve", 10, 10, 200, 160, 0,
                          {{K::Static, 100, "Navn:", 4, 4, 30, 8},
                           {K::Edit, 101, "start", 40, 4, 60, 12},
                           {K::AutoCheckBox, 102, "Vis", 4, 20, 40, 10},
                           {K::Auto3State, 103, "Tre", 50, 20, 40, 10},
                           {K::AutoRadioButton, 110, "A", 4, 34, 20, 10, CS_GROUP},
                           {K::AutoRadioButton, 111, "B", 30, 34, 20, 10},
                           {K::AutoRadioButton, 112, "C", 56, 34, 20, 10},
                           {K::AutoRadioButton, 120, "X", 4, 48, 20, 10, CS_GROUP},
                           {K::AutoRadioButton, 121, "Y", 30, 48, 20, 10},
                           {K::ListBox, 130, "", 4, 62, 60, 40},
                           {K::ComboBox, 131, "", 70, 62, 60, 40},
                           {K::Edit, 140, "", 4, 106, 20, 12, ES_NUMBER},
                           {K::UpDown, 141, "", 24, 106, 10, 12, UDS_SETBUDDYINT | UDS_AUTOBUDDY},
                           {K::ScrollBar, 150, "", 40, 106, 80, 10},
                           {K::GroupBox, 160, "Gruppe", 130, 4, 60, 60},
                           {K::Button, 170, "Gjør", 4, 124, 40, 14},
                           {K::DefPushButton, 1, "OK", 50, 124, 40, 14},
                           {K::Button, 2, "Avbryt", 100, 124, 40, 14}}});
}

class TestDialog : public Dialog {
 public:
  TestDialog() : Dialog(nullptr, kTemplate), name(this, 101, 8) {
    BindText(101, &text);
    BindCheck(102, &shown);
    BindSelection(130, &row);
    OnCommand(170, [this] { ++actions; });
    OnNotify(130, LBN_SELCHANGE, [this] { ++selChanges; });
  }
  void SetupWindow() override {
    Dialog::SetupWindow();
    auto* list = Get<ListBox>(130);
    for (const char* s : {"en", "to", "tre"}) list->AddString(s);
    list->SetSelIndex(row);
  }
  bool CanClose() override {
    ++canCloseCalls;
    return allowClose;
  }
  void EvScroll(int id, int code, int pos) override { scrolls.push_back({id, code, pos}); }

  Edit name;  // constructed by the dialog's code on a template id
  std::string text = "Ola";
  int shown = 1, row = 1;
  int actions = 0, selChanges = 0, canCloseCalls = 0;
  bool allowClose = true;
  struct Scroll { int id, code, pos; };
  std::vector<Scroll> scrolls;
};

class DialogLayer : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTemplate(); }
};

}  // namespace

TEST_F(DialogLayer, TemplateMakesControlsAndTheDialogsOwnTakeTheirPlace) {
  TestDialog d;
  d.Create();
  ASSERT_TRUE(d.IsWindow());
  EXPECT_EQ(d.GetCaption(), "Prøve");
  EXPECT_EQ(d.GetControl(101), &d.name) << "the constructed edit stands for the template's";
  EXPECT_EQ(d.name.Attr.X, DialogUnitsToPixelsX(40));
  EXPECT_EQ(d.name.Attr.W, DialogUnitsToPixelsX(60));
  EXPECT_EQ(d.Get<Static>(100)->GetText(), "Navn:");
  EXPECT_EQ(d.Get<GroupBox>(160)->GetText(), "Gruppe");
  EXPECT_EQ(d.DefaultButtonId(), 1);
  // Data went in at set-up: the bound text replaces the template's.
  EXPECT_EQ(d.name.GetText(), "Ola");
  EXPECT_EQ(d.Get<CheckBox>(102)->GetCheck(), BF_CHECKED);
  EXPECT_EQ(d.Get<ListBox>(130)->GetSelIndex(), 1);
  d.Destroy();
}

TEST_F(DialogLayer, OkClosesThroughCanCloseAndTransfersOutCancelDoesNeither) {
  {
    TestDialog d;
    d.Create();
    d.name.SetText("Kari");
    d.Get<CheckBox>(102)->Click();
    d.Get<ListBox>(130)->Choose(2);
    d.allowClose = false;
    d.PressButton(1);
    EXPECT_EQ(d.canCloseCalls, 1);
    EXPECT_FALSE(d.HasEnded()) << "a refusing CanClose keeps the dialog open";
    EXPECT_EQ(d.text, "Ola") << "nothing is transferred while it stays open";
    d.allowClose = true;
    d.PressButton(1);
    EXPECT_FALSE(d.IsWindow()) << "a modeless dialog goes when it ends";
    EXPECT_EQ(d.Result(), 1);
    EXPECT_EQ(d.text, "Kari");
    EXPECT_EQ(d.shown, 0);
    EXPECT_EQ(d.row, 2);
    EXPECT_EQ(d.selChanges, 1);
  }
  {
    TestDialog d;
    d.Create();
    d.name.SetText("Kari");
    d.PressButton(2);
    EXPECT_EQ(d.canCloseCalls, 0);
    EXPECT_EQ(d.Result(), 2);
    EXPECT_EQ(d.text, "Ola");
  }
  {
    // The close box is the dialog's Cancel.
    TestDialog d;
    d.Create();
    QCloseEvent close;
    QCoreApplication::sendEvent(d.Widget(), &close);
    EXPECT_EQ(d.canCloseCalls, 0);
    EXPECT_TRUE(d.HasEnded());
    EXPECT_EQ(d.Result(), 2);
  }
}

TEST_F(DialogLayer, ControlRules) {
  TestDialog d;
  d.Create();
  // Radio buttons clear only their own group.
  d.Get<RadioButton>(120)->Click();
  d.Get<RadioButton>(110)->Click();
  d.Get<RadioButton>(112)->Click();
  EXPECT_EQ(d.Get<RadioButton>(110)->GetCheck(), BF_UNCHECKED);
  EXPECT_EQ(d.Get<RadioButton>(112)->GetCheck(), BF_CHECKED);
  EXPECT_EQ(d.Get<RadioButton>(120)->GetCheck(), BF_CHECKED) << "another group is left alone";
  // A three-state box cycles clear, checked, grey.
  auto* three = d.Get<CheckBox>(103);
  std::vector<int> states;
  for (int i = 0; i < 3; ++i) {
    three->Click();
    states.push_back(three->GetCheck());
  }
  EXPECT_EQ(states, (std::vector<int>{BF_CHECKED, BF_GRAYED, BF_UNCHECKED}));
  // Edits: the limit counts the terminating zero; digits only; upper case.
  d.name.SetText("");
  d.name.Type("abcdefghij");
  EXPECT_EQ(d.name.GetText(), "abcdefg");
  auto* number = d.Get<Edit>(140);
  number->Type("1a2-3");
  EXPECT_EQ(number->GetText(), "123");
  // The up-down starts from what the buddy holds and stays in its range.
  auto* updown = d.Get<UpDown>(141);
  ASSERT_EQ(updown->GetBuddy(), number);
  updown->SetRange(1, 5);
  number->SetText("4");
  updown->StepUp();
  updown->StepUp();
  EXPECT_EQ(number->GetText(), "5");
  number->SetText("");
  number->Type("2");
  updown->StepDown();
  updown->StepDown();
  EXPECT_EQ(number->GetText(), "1");
  // A disabled button does nothing; another button's command reaches the command table.
  d.PressButton(170);
  d.Get<Button>(170)->EnableWindow(false);
  d.PressButton(170);
  EXPECT_EQ(d.actions, 1);
  // List box rows and a programmatic selection that tells nobody.
  auto* list = d.Get<ListBox>(130);
  list->SetSelIndex(0);
  EXPECT_EQ(d.selChanges, 0);
  EXPECT_EQ(list->DeleteString(0), 2);
  EXPECT_EQ(list->GetSelIndex(), -1);
  EXPECT_EQ(list->GetString(0), "to");
  EXPECT_EQ(list->GetString(7), "");
  // A combo box tells the dialog only of a changed choice by the user.
  auto* combo = d.Get<ComboBox>(131);
  int comboChanges = 0;
  d.OnNotify(131, CBN_SELCHANGE, [&] { ++comboChanges; });
  for (const char* s : {"Dag", "Natt"}) combo->AddString(s);
  combo->SetSelIndex(0);
  combo->Choose(1);
  combo->Choose(1);
  combo->Choose(5);
  EXPECT_EQ(comboChanges, 1);
  EXPECT_EQ(combo->GetText(), "Natt");
  // Rows put in front of the chosen one move the choice with its row, in the widget too.
  EXPECT_EQ(combo->InsertString("Kveld", 1), 1);
  EXPECT_EQ(combo->InsertString("Slutt", -1), 3);
  EXPECT_EQ(combo->GetSelIndex(), 2);
  EXPECT_EQ(combo->GetText(), "Natt");
  auto* box = qobject_cast<QComboBox*>(combo->Inner());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 4);
  EXPECT_EQ(box->currentIndex(), 2);
  EXPECT_EQ(box->itemText(1).toStdString(), "Kveld");
  EXPECT_EQ(comboChanges, 1) << "inserting tells nobody";
  // The scroll bar moves within its range and tells the dialog where it is.
  auto* bar = d.Get<ScrollBar>(150);
  bar->SetRange(0, 20);
  bar->SetPageMagnitude(8);
  bar->Scroll(SB_PAGEDOWN);
  bar->Scroll(SB_PAGEDOWN);
  bar->Scroll(SB_PAGEDOWN);
  bar->Scroll(SB_LINEUP);
  ASSERT_EQ(d.scrolls.size(), 4u);
  EXPECT_EQ(d.scrolls[2].pos, 20);
  EXPECT_EQ(d.scrolls[3].pos, 19);
  EXPECT_EQ(d.scrolls[3].code, SB_LINEUP);
  d.Destroy();
}

TEST_F(DialogLayer, UpDownWithoutBuddyTellsTheDialogEachStep) {
  TestDialog d;
  UpDown free(&d, 142);
  std::vector<int> deltas;
  d.OnNotify(142, UDN_DELTAPOS, [&] { deltas.push_back(free.LastDelta()); });
  d.Create();
  free.SetRange(0, 3);
  free.StepUp();
  free.StepDown();
  free.StepDown();
  free.SetRange(3, 0);  // upside down: the arrows step the other way
  free.StepUp();
  EXPECT_EQ(deltas, (std::vector<int>{1, -1, -1, -1}));
  // An up-down with a buddy tells the buddy's change instead.
  int changes = 0;
  d.OnNotify(141, UDN_DELTAPOS, [&] { ++changes; });
  d.Get<UpDown>(141)->StepUp();
  EXPECT_EQ(changes, 0);
  d.Destroy();
}

TEST_F(DialogLayer, ScriptedFakeRunsScriptsInOrderThenAnswersWithTheDefaultButton) {
  ScriptedDialogs fake;
  fake.Push([](Dialog& d) { d.PressButton(2); });
  fake.Push([](Dialog& d) {
    static_cast<TestDialog&>(d).name.SetText("Per");
    d.PressButton(1);
  });
  TestDialog first, second, third;
  EXPECT_EQ(first.Execute(), 2);
  EXPECT_EQ(second.Execute(), 1);
  EXPECT_EQ(second.text, "Per");
  EXPECT_FALSE(second.IsWindow()) << "a modal dialog's window is gone when Execute returns";
  EXPECT_EQ(third.Execute(), 1) << "no script left: the default button";
  EXPECT_EQ(fake.shown, (std::vector<int>{kTemplate, kTemplate, kTemplate}));
  EXPECT_EQ(fake.results, (std::vector<int>{2, 1, 1}));
}

TEST_F(DialogLayer, HeadlessAnswersWithTheDefaultButtonAndLogsNoTypedText) {
  dialogtest::ScopedEnv headless("FEROLUND_HEADLESS", "1");
  TestDialog d;
  d.text = "hemmelig";
  testing::internal::CaptureStderr();
  int result = d.Execute();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  EXPECT_NE(log.find("Prøve"), std::string::npos) << log;
  EXPECT_NE(log.find("OK"), std::string::npos) << log;
  EXPECT_EQ(log.find("hemmelig"), std::string::npos) << log;
}

namespace {

class HookApp : public Application {
 public:
  HookApp() : Application("Ferolund T") {}
  bool ProcessAppMsg(Msg& m) override {
    if (m.message == WM_TIMER) ++hookTimers;
    return false;
  }
  int hookTimers = 0;
};

class TickingWindow : public Window {
 public:
  TickingWindow() : Window(nullptr) { Attr.Style = WS_POPUP; Attr.W = 50; Attr.H = 50; }
  void EvTimer(int) override {
    ++ticks;
    if (onTick) onTick();
  }
  int ticks = 0;
  std::function<void()> onTick;
};

}  // namespace

TEST_F(DialogLayer, ModalLoopKeepsTimersRunningAndTheHookSilent) {
  dialogtest::ScopedEnv interactive("FEROLUND_HEADLESS", nullptr);
  HookApp app;
  TickingWindow ticker;
  int ticksInDialog = 0, hookInDialog = -1, result = -1;
  bool wasModal = false;
  QTimer::singleShot(0, [&] {
    ticker.Create();
    ticker.SetTimer(1, 10);
    ticker.onTick = [&] {
      if (ticker.ticks != 2) return;
      TestDialog d;
      int startTicks = ticker.ticks, startHook = app.hookTimers;
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        wasModal = Application::InModalLoop();
        if (ticker.ticks - startTicks >= 4) d.PressButton(1);
      });
      watch.start(5);
      result = d.Execute();
      ticksInDialog = ticker.ticks - startTicks;
      hookInDialog = app.hookTimers - startHook;
      app.PostQuitMessage(0);
    };
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(wasModal);
  EXPECT_GE(ticksInDialog, 4) << "timers fire inside the dialog's loop";
  EXPECT_EQ(hookInDialog, 0) << "the pre-dispatch hook sees nothing of the modal loop";
  EXPECT_GE(app.hookTimers, 1);
  ticker.Destroy();
}

TEST_F(DialogLayer, KeysAndClicksOnTheWidgetsReachTheDialog) {
  using K = ControlKind;
  RegisterDialogTemplate({9004, "Taster", 0, 0, 100, 50, 0,
                          {{K::Edit, 10, "", 4, 4, 60, 12, ES_PASSWORD | ES_UPPERCASE},
                           {K::Edit, 11, "", 4, 20, 30, 12, ES_NUMBER},
                           {K::DefPushButton, 1, "OK", 4, 34, 40, 12},
                           {K::Button, 2, "Avbryt", 50, 34, 40, 12}}});
  auto typeInto = [](QWidget* w, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(w, &press);
    }
  };
  auto key = [](QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
  };
  {
    Dialog d(nullptr, 9004);
    d.Create();
    auto* secret = qobject_cast<QLineEdit*>(d.GetControl(10)->Inner());
    auto* digits = qobject_cast<QLineEdit*>(d.GetControl(11)->Inner());
    ASSERT_TRUE(secret && digits);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    typeInto(secret, "blå1");
    typeInto(digits, "4x2");
    EXPECT_EQ(d.Get<Edit>(10)->GetText(), "BLÅ1");
    EXPECT_EQ(d.Get<Edit>(11)->GetText(), "42");
    // Enter in an edit presses the default button.
    key(digits, Qt::Key_Return);
    EXPECT_TRUE(d.HasEnded());
    EXPECT_EQ(d.Result(), 1);
  }
  {
    Dialog d(nullptr, 9004);
    d.Create();
    key(d.GetControl(10)->Inner(), Qt::Key_Escape);
    EXPECT_EQ(d.Result(), 2);
  }
  {
    Dialog d(nullptr, 9004);
    d.Create();
    qobject_cast<QPushButton*>(d.GetControl(2)->Inner())->click();
    EXPECT_TRUE(d.HasEnded());
    EXPECT_EQ(d.Result(), 2);
  }
}

// At night the navigator must not be dazzled: a dialog is drawn on the scheme's button face
// with its button text, and follows a scheme change while it is open.
TEST_F(DialogLayer, DialogsAreDrawnInTheSchemesSystemColoursAndFollowAChange) {
  using K = ControlKind;
  RegisterDialogTemplate({9010, "", 0, 0, 80, 20, 0, {{K::Static, 100, "MMMMM", 2, 2, 40, 8}}});
  const int el[] = {COLOR_BTNTEXT, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
  const COLORREF dusk[] = {RGB(255, 255, 255), RGB(112, 112, 112), RGB(160, 160, 160), RGB(96, 96, 96)};
  const COLORREF night[] = {RGB(144, 144, 144), RGB(48, 48, 48), RGB(96, 96, 96), RGB(32, 32, 32)};
  auto count = [](const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += std::abs(qGray(img.pixel(x, y)) - qGray(c)) < 24;  // glyphs are smoothed
    return n;
  };
  SetSysColors(4, el, dusk);
  Dialog d(nullptr, 9010);
  d.Create();
  QImage shown = d.Widget()->grab().toImage();
  const QPoint empty(shown.width() - 3, shown.height() - 3);
  const Rect label = d.GetControl(100)->GetWindowRect();
  const Point labelAt = d.ScreenToClient({label.right - 2, label.bottom - 1});
  const QPoint behindText(labelAt.x, labelAt.y);
  EXPECT_EQ(shown.pixel(behindText) & 0xFFFFFF, qRgb(112, 112, 112) & 0xFFFFFF) << "behind the static's text";
  EXPECT_EQ(shown.pixel(empty) & 0xFFFFFF, qRgb(112, 112, 112) & 0xFFFFFF) << "the dusk button face";
  EXPECT_GT(count(shown, qRgb(255, 255, 255)), 10) << "the text in the dusk button text";

  SetSysColors(4, el, night);
  QCoreApplication::processEvents();
  shown = d.Widget()->grab().toImage();
  EXPECT_EQ(shown.pixel(empty) & 0xFFFFFF, qRgb(48, 48, 48) & 0xFFFFFF) << "the night face while open";
  EXPECT_EQ(shown.pixel(behindText) & 0xFFFFFF, qRgb(48, 48, 48) & 0xFFFFFF);
  EXPECT_GT(count(shown, qRgb(144, 144, 144)), 10);
  EXPECT_EQ(count(shown, qRgb(255, 255, 255)), 0) << "nothing left in the bright colours";
  d.Destroy();
  ResetSysColors();
}

// A one-line bar laid out for a lower system font: its text line is whole, the static keeps
// its place, and the bar is as high as the line needs (the bars stack by their real heights).
TEST_F(DialogLayer, AOneLineBarIsHighEnoughForItsTextAndKeepsThePlacement) {
  using K = ControlKind;
  RegisterDialogTemplate({9011, "", 0, 0, 58, 6, 0,
                          {{K::Static, 1602, "000.0 x", 2, -1, 24, 8}, {K::Static, 1601, "0.0 kt", 28, -1, 28, 8, SS_RIGHT},
                           {K::Static, -1, "", 56, 0, 1, 20}}});  // a frame line, no text
  Dialog d(nullptr, 9011);
  d.Create();
  Control* c = d.GetControl(1602);
  const int line = QFontMetrics(d.Widget()->font()).height();
  EXPECT_EQ(c->Attr.X, DialogUnitsToPixelsX(2));
  EXPECT_EQ(c->Attr.Y, DialogUnitsToPixelsY(-1));
  EXPECT_GE(c->Widget()->height(), line);
  EXPECT_GE(d.GetClientRect().Height(), c->Attr.Y + line) << "no glyph cut at the bottom";
  EXPECT_LE(d.GetClientRect().Height(), c->Attr.Y + line + 1) << "no higher than the text needs";
  EXPECT_EQ(d.GetClientRect().Width(), DialogUnitsToPixelsX(58)) << "the width stays the template's";
  d.Destroy();
}

// A facts text of several lines is shown line by line from its start, not run together and
// scrolled to its end; a stored note keeps its CR LF line ends through the pane.
TEST_F(DialogLayer, MultiLineEditsShowTheirLinesFromTheStartAndKeepTheLineEnds) {
  using K = ControlKind;
  RegisterDialogTemplate({9012, "Objekt", 0, 0, 136, 100, 0,
                          {{K::Edit, 401, "", 0, 0, 136, 40, ES_READONLY | ES_MULTILINE},
                           {K::Edit, 402, "", 0, 42, 136, 40, ES_MULTILINE},
                           {K::Edit, 403, "", 0, 84, 40, 12}}});
  Dialog d(nullptr, 9012);
  d.Create();
  const std::string facts = "Spor\n       ( id: 1234567 )\nLengde: 12.5 Nm.  340 punkter";
  d.Get<Edit>(401)->SetText(facts);
  auto* pane = qobject_cast<QPlainTextEdit*>(d.GetControl(401)->Inner());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->document()->blockCount(), 3);
  EXPECT_EQ(pane->textCursor().position(), 0);
  EXPECT_TRUE(pane->isReadOnly());
  EXPECT_EQ(d.Get<Edit>(401)->GetText(), facts);

  d.Get<Edit>(402)->SetText("Fiskeplass\r\nGod p\xC3\xA5 sild");
  EXPECT_EQ(d.Get<Edit>(402)->GetText(), "Fiskeplass\r\nGod p\xC3\xA5 sild");

  d.Get<Edit>(403)->SetText("59 23.566 N  10 56.543 E  (mer enn feltet rommer)");
  auto* line = qobject_cast<QLineEdit*>(d.GetControl(403)->Inner());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->cursorPosition(), 0) << "a long field shows its start";
  d.Destroy();
}

// Texts wider than their template fields (our font is wider than the original's) widen the
// field into the free room beside it, so an MMSI, a hemisphere letter or "CPA" are whole;
// no field grows over its neighbour.
TEST_F(DialogLayer, FieldsWidenToTheirTextIntoFreeRoomOnly) {
  using K = ControlKind;
  RegisterDialogTemplate({9013, "ARPA target", 0, 0, 168, 60, 0,
                          {{K::Static, -1, "Id:", 82, 16, 24, 8},
                           {K::Static, 906, "", 108, 16, 16, 8},
                           {K::Static, 907, "", 108, 26, 40, 8},
                           {K::AutoCheckBox, 910, "CPA", 82, 42, 24, 12},
                           {K::Static, 909, "", 108, 44, 58, 8},
                           {K::Static, 930, "", 2, 2, 20, 8},
                           {K::Static, 931, "naboen", 22, 2, 40, 8}}});
  Dialog d(nullptr, 9013);
  d.Create();
  auto whole = [&](int id) {
    Control* c = d.GetControl(id);
    return c->Widget()->width() >= c->Inner()->sizeHint().width();
  };
  d.Get<Static>(906)->SetText("257123450");
  d.Get<Static>(907)->SetText(" 38\xC2\xB0 57.070 N");
  d.Get<Static>(909)->SetText("1.2 Nm  14 min");
  QCoreApplication::processEvents();  // fields are fitted from the event loop
  EXPECT_TRUE(whole(906)) << "the MMSI";
  EXPECT_TRUE(whole(907)) << "the hemisphere letter";
  EXPECT_TRUE(whole(910)) << "CPA";
  Control* cpa = d.GetControl(910);
  EXPECT_LE(cpa->Attr.X + cpa->Attr.W, d.GetControl(909)->Attr.X) << "not over its neighbour";
  EXPECT_LE(d.GetControl(907)->Attr.X + d.GetControl(907)->Attr.W, d.GetClientRect().Width());
  d.Get<Static>(930)->SetText("en lang tekst uten plass");
  QCoreApplication::processEvents();
  EXPECT_EQ(d.GetControl(930)->Attr.W, DialogUnitsToPixelsX(20)) << "no free room: the field stays";
  d.Destroy();
}
