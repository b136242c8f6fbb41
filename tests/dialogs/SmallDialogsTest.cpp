// The dialog base's idioms (placement, pointer parking and release), the duration text, the
// colour swatch, the key help and the switch-off dialog's four ways out.
#include <cstring>

#include "dialogs/ColorControl.h"
#include "dialogs/MapDialog.h"
#include "dialogs/SmallDialogs.h"
#include "platform/os/Quit.h"
#include "platform/os/Shutdown.h"
#include "platform/ui/Cursor.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/SwitchOff.h"
#include "platform/isam/Isam.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/os/TempDir.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

namespace {

// The returned string is read up to the terminator that FormatDuration writes, so every call must
// leave a NUL within the 32 bytes.
std::string Duration(float d, float v) {
  char out[32];
  // A non-zero filler makes a missing terminator show up as trailing x characters instead of
  // passing by luck on a zeroed buffer.
  std::memset(out, 'x', sizeof out);
  FormatDuration(d, v, out, sizeof out);
  return out;
}

// The pointer fake and the shared state the idioms touch, restored after each test.
class DialogIdioms : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = std::make_unique<ui::RecordingCursor>();
    // The raw pointer is taken before the move, because the service then owns the object. It stays
    // usable until TearDown puts the previous service back.
    cursor = c.get();
    previousCursor = ui::SetCursorService(std::move(c));
    os::SetGuiThread();
    MouseMode = 0;
    // Starts at 1 so that the key help test can see the dialog clear it to 0.
    ToolBarHintShown = 1;
  }
  void TearDown() override {
    ui::SetCursorService(std::move(previousCursor));
    MouseMode = 0;
    View3DOn = 0;
    View3DAvailable = 0;
    _tGetStatA = nullptr;
    _tPutStatA = nullptr;
    _tGetRec = nullptr;
    SwitchOffPause = savedPause;
    int code;
    // Taking the request also clears it, so a quit asked for in one test is not still pending when
    // the next one checks QuitRequested.
    os::TakeQuitRequest(&code);
  }
  ui::RecordingCursor* cursor = nullptr;
  std::unique_ptr<ui::CursorService> previousCursor;
  // Initialised when the fixture is constructed, before a test body can install its own pause
  // function.
  void (*savedPause)(int) = SwitchOffPause;
};

// These live at file scope because the fakes that use them are lambdas without captures.
// SwitchOffPause, for one, is saved as a plain function pointer, and a capturing lambda does not
// convert to that.
int statusA = 0;
int pauses = 0;
// Holds 124 bytes. The _tGetRec fake copies whatever length its caller passes, so that length must
// not exceed this.
int32_t fakeRecord[31];

}  // namespace

TEST(FormatDuration, Texts) {
  struct Case { float distance, speed; const char* text; };
  const Case cases[] = {
      {10, 10, "1 t. 00 m."},      {5, 10, "30 m. 00 s."},        {245, 10, "24 t. 30 m."},
      {485, 10, "1d. 24t. 30m."},  {502.5f, 10, "2d. 2t. 15m."},  {1, 60, "1 m. 00 s."},
      {0, 8, "0 m. 00 s."},        {10, 0, ".............. "},    {10, -3, ".............. "},
      {10, NAN, ".............. "}, {INFINITY, 5, ".............. "}, {1e30f, 1, ".............. "},
  };
  for (const Case& c : cases) EXPECT_EQ(Duration(c.distance, c.speed), c.text) << c.distance << " Nm at " << c.speed;
}

TEST(FormatDuration, NeverWritesBeyondTheBuffer) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  // The size passed is 6 although the array has 8 bytes: five characters and the NUL fit, and the
  // byte just after them must keep its filler.
  FormatDuration(485, 10, out, 6);
  EXPECT_STREQ(out, "1d. 2");
  EXPECT_EQ(out[6], 'x');
}

TEST_F(DialogIdioms, SwatchClickReachesTheDialogAndLeavesItsColour) {
  ui::RegisterDialogTemplate({9002, "", 0, 0, 60, 40, 0, {{ui::ControlKind::Custom, 506, "", 4, 4, 20, 10, 0, "ColorControl"}}});
  ui::Dialog d(nullptr, 9002);
  TColorControl swatch(&d, 506, ui::RGB(0, 0, 255));
  std::vector<int> codes;
  d.OnNotify(506, kSwatchClicked, [&] { codes.push_back(kSwatchClicked); });
  d.Create();
  ASSERT_EQ(d.GetControl(506), &swatch);
  // The handler is called directly, so the notification has to travel from the control to the
  // dialog's OnNotify callback without a real mouse event.
  swatch.EvLButtonDown(0, {2, 2});
  EXPECT_EQ(codes, std::vector<int>{kSwatchClicked});
  EXPECT_EQ(swatch.GetColor(), ui::RGB(0, 0, 255));
  swatch.SetColor(ui::RGB(255, 255, 0));
  // Has the pending repaint done now, so that the surface read next shows the new colour.
  swatch.UpdateWindow();
  const QImage* s = swatch.Surface();
  ASSERT_NE(s, nullptr);
  // The mask drops the alpha byte of the QImage pixel and leaves red, green and blue.
  EXPECT_EQ(s->pixel(s->width() / 2, s->height() / 2) & 0xFFFFFF, 0xFFFF00u) << "the whole swatch in the new colour";
  EXPECT_EQ(s->pixel(0, 0) & 0xFFFFFF, 0xFFFF00u) << "no border";
  d.Destroy();
}

TEST_F(DialogIdioms, PlacementCentresOverTheParentOrMovesBesideThe3DView) {
  ui::Window parent(nullptr);
  parent.Attr.Style = ui::WS_POPUP | ui::WS_VISIBLE;
  parent.Attr.X = 100;
  parent.Attr.Y = 50;
  parent.Attr.W = 1000;
  parent.Attr.H = 700;
  parent.Create();
  ui::RegisterDialogTemplate({9003, "", 0, 0, 100, 40, 0, {}});
  // Each call builds a fresh dialog, so one placement cannot influence the next. The rectangle is
  // copied out before the window is destroyed.
  auto placed = [&](bool centreOnly) {
    ui::Dialog d(&parent, 9003);
    d.Create();
    PlaceDialog(&d, centreOnly);
    ui::Rect r = d.GetWindowRect();
    d.Destroy();
    return r;
  };
  const ui::Rect frame = parent.GetWindowRect();
  const int w = ui::DialogUnitsToPixelsX(100), h = ui::DialogUnitsToPixelsY(40);
  ui::Rect r = placed(true);
  EXPECT_EQ(r.left, (1000 - w) / 2 + frame.left);
  EXPECT_EQ(r.top, (700 - h) / 2 + frame.top);

  View3DOn = 1;
  DualMonitor = 0;
  _tGetRec = [](void* rec, int length) { std::memcpy(rec, fakeRecord, length); };
  _tGetStatA = [] { return statusA; };
  _tPutStatA = [](int v) { statusA = v; };
  statusA = 0x1;
  // Room left of the 3D window.
  fakeRecord[20] = 300; fakeRecord[21] = 200; fakeRecord[22] = 600; fakeRecord[23] = 100;
  r = placed(false);
  // Element 22 acts as the left edge of the 3D window: the dialog's right edge meets it at 600.
  EXPECT_EQ(r.left, 600 - w);
  EXPECT_EQ(r.top, (700 - h) / 2 + frame.top);
  EXPECT_EQ(placed(true).left, (1000 - w) / 2 + frame.left) << "centre-only never looks at the 3D view";
  // No room left, room below.
  fakeRecord[22] = 10;
  r = placed(false);
  // Elements 23 and 21 act as top and height: 100 + 200 plus a gap of 4 puts the dialog at 304.
  EXPECT_EQ(r.top, 100 + 200 + 4);
  EXPECT_EQ(View3DOn, 1);
  // No room anywhere: the 3D view is switched off and the dialog stays centred.
  fakeRecord[21] = 680;
  r = placed(false);
  EXPECT_EQ(r.left, (1000 - w) / 2 + frame.left);
  EXPECT_EQ(View3DOn, 0);
  // Bit 0x200 is added to the status, and the 0x1 that was already there survives.
  EXPECT_EQ(statusA, 0x201);
  parent.Destroy();
}

TEST_F(DialogIdioms, KeyHelpShowsTheKeysParksOnOkAndReleasesTheCursor) {
  ui::ScriptedDialogs fake;
  std::vector<std::string> texts;
  ui::Rect ok{}, dialogRect{};
  int modeInside = -1;
  // The script runs while the dialog is open, so rectangles and mode are copied out here; the
  // controls are gone by the time the later checks run.
  fake.Push([&](ui::Dialog& d) {
    for (const ui::ControlTemplate& t : d.Template()->controls) texts.push_back(t.text);
    ok = d.GetControl(1)->GetWindowRect();
    dialogRect = d.GetWindowRect();
    modeInside = MouseMode;
    EXPECT_EQ(cursor->GetClip().value_or(ui::Rect{}).left, dialogRect.left);
    d.PressButton(1);
  });
  {
    // The inner scope destroys the dialog before the checks, so they see the cursor state it
    // leaves behind.
    TF1Dlg help(nullptr, 12);
    help.Execute();
  }
  // Must stop the test on a mismatch, since the lines below index up to 17.
  ASSERT_EQ(texts.size(), 18u);
  EXPECT_EQ(texts[0], "Tastatur betjening");
  EXPECT_EQ(texts[2], "F2 = Vise tilleggsinformasjon på kart");
  EXPECT_EQ(texts[13], "W-A-B-C-D-E-F-G = Skifte kartnivå");
  EXPECT_EQ(texts[16], "Enter = Lagre objekt i markør posisjon");
  EXPECT_EQ(texts[17], "OK");
  EXPECT_EQ(modeInside, 8);
  EXPECT_EQ(ToolBarHintShown, 0);
  EXPECT_EQ(cursor->calls.front().kind, ui::RecordingCursor::Call::SetPos);
  EXPECT_EQ(cursor->GetPos().x, ok.left + 75);
  EXPECT_EQ(cursor->GetPos().y, ok.top + 8);
  EXPECT_FALSE(cursor->GetClip().has_value()) << "released when the dialog goes";
  EXPECT_EQ(MouseMode, 0);
}

TEST_F(DialogIdioms, SwitchOffButtonsAndTheirEffects) {
  const ui::DialogTemplate* t = ui::FindDialogTemplate(1);
  ASSERT_NE(t, nullptr);
  std::vector<std::pair<int, std::string>> buttons;
  for (const ui::ControlTemplate& c : t->controls) buttons.push_back({c.id, c.text});
  EXPECT_EQ(buttons, (std::vector<std::pair<int, std::string>>{
                         {101, "Avslutt"}, {102, "Bakgrunn"}, {2, "Angre"}, {103, "SLÅ   av   maskin"}}));

  // A real user database: the ways out that keep the settings must store them.
  TempDir dir;
  static const char* const names[4] = {"id", "point", "info", "seadpt"};
  // The paths must point into the temporary directory before DbaseWin is constructed, as that is
  // when its files are made.
  for (int i = 0; i < 4; ++i) std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s/%s", dir.path.c_str(), names[i]);
  testing::internal::CaptureStderr();  // a new database reports its files being made
  auto db = std::make_unique<DbaseWin>();
  testing::internal::GetCapturedStderr();
  db->SetupWindow();
  ASSERT_TRUE(db->Usable());
  ASSERT_EQ(TheDatabase, db.get());
  // Reads the record back from the file, not from the global, so it shows what was really saved;
  // -1 means that no record could be read.
  auto storedMonitor = [] {
    TSetupResource stored{};
    if (isam::GETRES(kIdFile, "Setup", &stored, kSetupRecordSize, isam::kResourceByName) != isam::kOk) return -1;
    return static_cast<int>(stored.MonitorInches);
  };
  const auto savedMonitor = MonitorInches;
  int monitor = 10;
  // Every run uses a new value, 11 for the first and 15 for the last, so a record left by an
  // earlier run cannot pass for a fresh save. Execute returns 2 whichever button is pressed, so
  // the ways out are told apart by their effects.
  auto run = [&monitor](int button) {
    MonitorInches = ++monitor;  // a setting changed since the last save
    ui::ScriptedDialogs fake;
    fake.Push([button](ui::Dialog& d) { d.PressButton(button); });
    TOff95Dlg off(nullptr, 1);
    return off.Execute();
  };
  SwitchOffPause = [](int ms) { pauses += ms; };

  // "Angre": the program goes on, nothing saved, the cursor free, mode 0.
  int minimised = 0;
  SetMainWindowShowHandler([&](MainWindowShow s) { minimised += s == MainWindowShow::Minimized; });
  const int before = storedMonitor();
  EXPECT_EQ(run(2), 2);
  EXPECT_FALSE(os::QuitRequested());
  EXPECT_EQ(minimised, 0);
  EXPECT_EQ(storedMonitor(), before) << "Angre saves nothing";
  EXPECT_FALSE(cursor->GetClip().has_value());
  EXPECT_EQ(MouseMode, 0);
  // The dialog that ran is gone, so a second one is created just to learn where its button lies;
  // 75 is the pointer's offset from the button's left edge.
  EXPECT_EQ(cursor->GetPos().x - 75, [] {
    TOff95Dlg probe(nullptr, 1);
    probe.Create();
    int left = probe.GetControl(2)->GetWindowRect().left;
    probe.Destroy();
    return left;
  }()) << "the pointer was parked on Angre";

  // "Avslutt" without the 3D program: quit at once with code 0, no wait.
  pauses = 0;
  EXPECT_EQ(run(101), 2);
  int code = -1;
  EXPECT_TRUE(os::TakeQuitRequest(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pauses, 0);

  // With it: the stop bits for the 3D side, then 500 ms for it to see them.
  View3DAvailable = 1;
  statusA = 0x8;
  _tGetStatA = [] { return statusA; };
  _tPutStatA = [](int v) { statusA = v; };
  EXPECT_EQ(run(101), 2);
  // 0x8 was set beforehand and must remain; the stop bits add 0x300.
  EXPECT_EQ(statusA, 0x308);
  EXPECT_EQ(pauses, 500);
  // Clears the request, otherwise the check after the next button would still find it.
  EXPECT_TRUE(os::TakeQuitRequest(&code));

  // "Bakgrunn": minimised, the program keeps running.
  EXPECT_EQ(run(102), 2);
  EXPECT_EQ(minimised, 1);
  EXPECT_FALSE(os::QuitRequested());
  EXPECT_EQ(storedMonitor(), monitor) << "the settings are saved before the plotter goes to the background";

  // "SLÅ av maskin": the machine is asked to power off, through the application's power-off.
  auto shutdown = std::make_unique<os::FakeShutdown>(true);
  // Usable until the previous service is put back, so the call count is read before that.
  os::FakeShutdown* fakeShutdown = shutdown.get();
  auto previous = os::SetShutdownService(std::move(shutdown));
  PowerOffMachine = &ShutdownWindows;
  EXPECT_EQ(run(103), 2);
  EXPECT_EQ(fakeShutdown->calls, 1);
  EXPECT_EQ(storedMonitor(), monitor) << "the settings are saved before the power-off";
  PowerOffMachine = nullptr;
  os::SetShutdownService(std::move(previous));
  // The handler refers to the local counter and must be removed before this function returns.
  SetMainWindowShowHandler(nullptr);
  // Closes the database while its directory still exists; the destructor also has to clear the
  // global pointer.
  db.reset();
  EXPECT_EQ(TheDatabase, nullptr);
  MonitorInches = savedMonitor;
}

TEST_F(DialogIdioms, HeadlessSwitchOffNeverEndsTheProgram) {
  dialogtest::ScopedEnv headless("FEROLUND_HEADLESS", "1");
  testing::internal::CaptureStderr();
  // No script is queued here: with the variable set, the dialog must answer itself, and the log
  // must name the button it took.
  RunSwitchOffDialog(nullptr);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Angre"), std::string::npos) << log;
  EXPECT_FALSE(os::QuitRequested());
  EXPECT_EQ(NoModalDialog, 1);
}
