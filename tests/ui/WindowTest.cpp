// The window and application part of the layer: routing and enablers, the loop with its
// pre-dispatch hook, quits, exceptions, close veto, timers, MDI windows, surfaces, gadgets.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <QCloseEvent>
#include <QPalette>
#include <QWidget>
#include <QEventLoop>
#include <QTimer>

#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/os/Xmsg.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysColors.h"
#include "tests/support/GuiEnvironment.h"

using namespace ui;

namespace {

// Runs the window layer through small test windows and checks what handlers, layouts and surface
// pixels report. The application tests build on TestApp: its InitMainWindow puts a TestClient
// inside a DecoratedMDIFrame, called directly when no loop is needed and otherwise by Run, and
// TestChild windows are then added to that client. The app, its client and its children write to
// one shared Log, so the order of their events can be compared as a single list. Work meant for
// inside the loop is queued with QTimer before Run, because Run returns only on a quit or an
// exception. Settings that hold for the whole process are set again by the tests that change them,
// since later tests run in the same process.
struct Log {
  std::vector<std::string> lines;
  void operator()(const std::string& s) { lines.push_back(s); }
};

// Keeps a reference to the app's log, so the app has to outlive the child. WS_MAXIMIZE is added to
// the style the base class set, and the layout test relies on it when it expects the child to fill
// the client.
class TestChild : public MDIChild {
 public:
  TestChild(MDIClient& c, Log& log) : MDIChild(c, ""), log_(log) { Attr.Style |= WS_MAXIMIZE; }
  void EvMDIActivate(Window* a, Window*) override { log_(a == this ? "child activated" : "child deactivated"); }
  void EvTimer(int id) override {
    // Counted before the callback runs, so onTimer sees its own tick: the first call finds ticks
    // == 1. Ticks that arrive while an earlier callback is still running are counted too.
    ++ticks;
    if (onTimer) onTimer(id);
  }
  int ticks = 0;
  std::function<void(int)> onTimer;

 private:
  Log& log_;
};

class TestClient : public MDIClient {
 public:
  explicit TestClient(Log& log) : log_(log) {}
  void EvMDIDestroy(Window* child) override {
    // Logged before the base class does its own work with the child, so the line stands ahead of
    // anything that work may log.
    log_("client saw child destroyed");
    MDIClient::EvMDIDestroy(child);
  }

 private:
  Log& log_;
};

class TestApp : public Application {
 public:
  TestApp() : Application("Ferolund T") {}
  // Makes the objects but not the windows: a test that calls this directly must still call
  // frame->Create(), while Run does both. The popup style leaves no border or caption, so the
  // client area is the full 640 by 480 the layout test counts on.
  void InitMainWindow() override {
    client = new TestClient(log);
    frame = new DecoratedMDIFrame("Ferolund T", client);
    frame->Attr.Style = WS_POPUP;
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    SetMainWindow(frame);
    ++inits;
  }
  // Timer messages are counted before the hook decides, so a message the hook consumes still shows
  // in hookTimers. Returning true consumes the message; false lets it go on to its window.
  bool ProcessAppMsg(Msg& m) override {
    if (m.message == WM_TIMER) ++hookTimers;
    if (hook) return hook(m);
    return false;
  }
  bool CanClose() override { ++closeAsked; return allowClose; }
  Log log;
  TestClient* client = nullptr;
  DecoratedMDIFrame* frame = nullptr;
  int inits = 0, hookTimers = 0, closeAsked = 0;
  bool allowClose = true;
  std::function<bool(Msg&)> hook;
};

}  // namespace

TEST(Routing, CommandsGoChildClientFrameApplicationAndRangesGetTheId) {
  TestApp app;
  app.InitMainWindow();
  app.frame->Create();
  // Declared after app and therefore destroyed before it, while the client and the log it refers
  // to are still there.
  TestChild child(*app.client, app.log);
  child.Create();
  std::vector<std::string> got;
  child.OnCommand(118, [&] { got.push_back("child 118"); });
  app.client->OnCommand(118, [&] { got.push_back("client 118"); });
  app.client->OnCommand(110, [&] { got.push_back("client 110"); });
  app.frame->OnCommand(110, [&] { got.push_back("frame 110"); });
  app.frame->OnCommand(101, [&] { got.push_back("frame 101"); });
  app.OnCommand(101, [&] { got.push_back("app 101"); });
  app.OnCommand(119, [&] { got.push_back("app 119"); });
  child.OnCommandRange(59, 75, [&](int id) { got.push_back("symbol " + std::to_string(id)); });
  // 118 is handled by both child and client, 110 by client and frame, 101 by frame and
  // application; the handler nearest the child must win and the other stay silent. 119 has a
  // handler in the application alone, and 63 falls inside the child's range 59 to 75, whose
  // handler is given the actual id.
  for (int id : {118, 110, 101, 119, 63}) EXPECT_TRUE(app.SendCommand(id));
  EXPECT_FALSE(app.SendCommand(54)) << "no handler anywhere";
  EXPECT_EQ(got, (std::vector<std::string>{"child 118", "client 110", "frame 101", "app 119", "symbol 63"}));
}

TEST(Routing, EnablersAlongTheChainAndTheDefaultForHandledCommands) {
  TestApp app;
  app.InitMainWindow();
  app.frame->Create();
  TestChild child(*app.client, app.log);
  child.Create();
  int polls = 0;
  app.client->OnCommand(110, [] {});
  app.client->OnCommandEnable(110, [&](CommandEnabler&) { ++polls; });  // a poll: sets nothing
  app.OnCommand(120, [] {});
  child.OnCommandEnable(120, [](CommandEnabler& ce) { ce.SetCheck(CommandEnabler::Checked); ce.Enable(false); });
  app.OnCommand(119, [] {});
  // Enablers that only set the check mark leave the enabled state to the default.
  app.OnCommand(122, [] {});
  child.OnCommandEnable(122, [](CommandEnabler& ce) { ce.SetCheck(CommandEnabler::Checked); });
  child.OnCommandEnable(124, [](CommandEnabler& ce) { ce.SetCheck(CommandEnabler::Unchecked); });
  struct Case { int id; bool enabled; int check; };
  // A check of -1 means no enabler set one. 110 has an enabler that sets nothing and 119 has none,
  // so their handlers alone make them enabled. 120 has a handler, but its enabler's explicit
  // Enable(false) wins. 132 has neither and is disabled. 122 and 124 both set a check mark; 122
  // also has a handler and is enabled, 124 has none and is not.
  for (Case k : {Case{110, true, -1}, Case{120, false, 1}, Case{119, true, -1}, Case{132, false, -1},
                 Case{122, true, 1}, Case{124, false, 0}}) {
    CommandEnabler ce(k.id);
    RouteEnable(app.CommandChain(), ce);
    EXPECT_EQ(ce.IsEnabled(), k.enabled) << k.id;
    EXPECT_EQ(ce.GetCheck(), k.check) << k.id;
  }
  EXPECT_EQ(polls, 1) << "an enabler runs once per pass";

  // The idle pass runs the enablers of the bars' buttons and applies what they say.
  ControlBar bar(app.frame);
  auto* b110 = new ButtonGadget(110, 110, ButtonGadget::NonExclusive);
  auto* b120 = new ButtonGadget(120, 120, ButtonGadget::NonExclusive);
  auto* b132 = new ButtonGadget(132, 132, ButtonGadget::NonExclusive);
  bar.Insert(*b110); bar.Insert(*b120); bar.Insert(*b132);
  app.frame->Insert(bar, DecoratedMDIFrame::Placement::Top);
  EXPECT_FALSE(b110->GetEnabled()) << "buttons start disabled";
  app.IdleAction();
  EXPECT_TRUE(b110->GetEnabled());
  EXPECT_FALSE(b120->GetEnabled());
  // The check mark and the enabled state are applied separately: the enabler for 120 sets both, so
  // the button is pressed and disabled at the same time.
  EXPECT_EQ(b120->GetButtonState(), ButtonGadget::Down);
  EXPECT_FALSE(b132->GetEnabled()) << "no handler: disabled";
  // One poll came from the loop of cases above and one from this idle pass.
  EXPECT_EQ(polls, 2);
  int before = b110->InvalidateCount();
  app.IdleAction();
  EXPECT_EQ(b110->InvalidateCount(), before) << "an unchanged state does not repaint";
}

TEST(Application, QuitPostedBeforeTheLoopEndsItAtOnce) {
  TestApp app;
  // Posted before Run has made any window. The quit has to be remembered rather than lost, and Run
  // must still call InitMainWindow once before it returns 7.
  app.PostQuitMessage(7);
  EXPECT_EQ(app.Run(), 7);
  EXPECT_EQ(app.inits, 1);
  EXPECT_TRUE(app.frame->IsWindow()) << "the main window was made before the loop";
}

TEST(Application, PreDispatchHookIsSilentInsideModalLoopsWhileTimersRun) {
  TestApp app;
  TestChild* child = nullptr;
  // hookDuringModal starts at -1 so that the test fails if the modal part never runs, instead of
  // passing on a leftover zero.
  int modalTicks = 0, hookDuringModal = -1, reentry = 0, depth = 0;
  // The client does not exist until Run has called InitMainWindow, so the child is made from a
  // timer that fires inside the loop.
  QTimer::singleShot(0, [&] {
    child = new TestChild(*app.client, app.log);
    child->Create();
    ASSERT_TRUE(child->SetTimer(1, 10));
    child->onTimer = [&](int) {
      ++depth;
      if (depth > 1) ++reentry;
      // True for a single call, as ticks only grows. The nested loop therefore opens once, from
      // inside the handler for tick 2, and the ticks it lets through re-enter this callback with
      // depth at 2.
      if (child->ticks == 2) {
        // A handler opens a modal loop: ticks go on inside it, the hook sees none of them.
        int hookBefore = app.hookTimers;
        // Lives until the end of this block, so the whole of loop.exec() runs inside the modal
        // scope.
        ModalScope modal;
        QEventLoop loop;
        int start = child->ticks;
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, [&] {
          // With start at 2 the nested loop ends once ticks has reached 5. It is polled every 5
          // ms, so a further tick may slip in, which is why the check on modalTicks is "at least
          // 3".
          if (child->ticks - start >= 3) loop.quit();
        });
        stop.start(5);
        loop.exec();
        modalTicks = child->ticks - start;
        hookDuringModal = app.hookTimers - hookBefore;
      }
      if (child->ticks == 8) app.PostQuitMessage(0);
      --depth;
    };
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_GE(modalTicks, 3);
  EXPECT_EQ(hookDuringModal, 0);
  EXPECT_GT(reentry, 0) << "the timer handler is re-entered from its own modal loop";
  // If the nested loop ends at tick 5, the main loop delivers ticks 1, 2, 6, 7 and 8, which makes
  // five. The limit of four leaves room for one late tick inside the nested loop.
  EXPECT_GE(app.hookTimers, 4) << "main-loop ticks pass the hook";
  delete child;
}

// A box shows its text's lines as they are written: a warning of several sentences, each line
// well inside the screen, is not broken again in the middle of a line.
TEST(Application, AMessageBoxKeepsTheTextsOwnLineBreaks) {
  const char* headless = std::getenv("FEROLUND_HEADLESS");
  // Copied before the variable is removed, because the text getenv points to need not survive
  // unsetenv. Afterwards the pointer itself serves only to tell whether the variable was set.
  const std::string saved = headless ? headless : "";
  unsetenv("FEROLUND_HEADLESS");
  TestApp app;
  const std::string text =
      "WARNING!\n\nNO NATIONAL HYDROGRAPHIC OFFICE HAS VERIFIED THE INFORMATION\nIN THIS PRODUCT AND NONE ACCEPT "
      "LIABILITY FOR THE ACCURANY OF\nREPRODUCTION OR ANY MODIFICATIONS MADE THEREAFTER.";
  int labelHeight = -1, lineSpacing = 0;
  // Runs inside the message box's own loop, since os::MessageBox does not return until the box is
  // closed. It queues itself again every 20 ms until a modal box is active, measures the label,
  // then clicks a button so that the call below can return. It captures itself by reference and so
  // must stay alive until then.
  std::function<void()> look = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) { QTimer::singleShot(20, look); return; }
    // Lets pending show and layout events run first, so that the label has its final height when
    // it is measured.
    QCoreApplication::processEvents();
    // Qt gives the text label of a QMessageBox this object name. If it is not found, lineSpacing
    // stays 0 and the ASSERT_GT below fails the test.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      labelHeight = label->height();
      lineSpacing = label->fontMetrics().lineSpacing();
    }
    box->buttons().front()->click();
  };
  QTimer::singleShot(20, look);
  os::MessageBox(text, "Ferolund V", os::MB_OK | os::MB_ICONEXCLAMATION);
  if (headless) setenv("FEROLUND_HEADLESS", saved.c_str(), 1);
  ASSERT_GT(lineSpacing, 0);
  // The text has five lines, counting the empty one. With a line spacing of 15 they need 75 and
  // the limit is 90; one line broken again would bring the label to 90 and fail.
  EXPECT_LT(labelHeight, 6 * lineSpacing) << "five lines, none of them broken again";
}

TEST(Application, HookCanConsumeAMessage) {
  TestApp app;
  // Returning true for WM_TIMER keeps the tick from the child, so hookTimers grows while
  // child->ticks must stay 0. Single shots are not affected, which lets the quit below still
  // arrive.
  app.hook = [](Msg& m) { return m.message == WM_TIMER; };
  TestChild* child = nullptr;
  QTimer::singleShot(0, [&] {
    child = new TestChild(*app.client, app.log);
    child->Create();
    child->SetTimer(1, 10);
    QTimer::singleShot(80, [&] { app.PostQuitMessage(3); });
  });
  EXPECT_EQ(app.Run(), 3);
  EXPECT_GE(app.hookTimers, 3);
  EXPECT_EQ(child->ticks, 0);
  delete child;
}

TEST(Application, ExceptionLeavingAHandlerEndsTheLoopAndReachesTheEntry) {
  TestApp app;
  int after = 0;
  app.OnCommand(131, [] { throw os::xmsg("Kan ikke lagre merket"); });
  // The late timer must die with this test: the exception ends the loop before it fires.
  QObject scope;
  // Both shots take scope as their context object, and Qt drops a shot whose context is gone. As
  // scope is declared last it is destroyed first, so neither lambda can run with references to a
  // dead app or counter.
  QTimer::singleShot(0, &scope, [&] { app.SendCommand(131); });
  QTimer::singleShot(50, &scope, [&] { ++after; app.PostQuitMessage(0); });
  try {
    app.Run();
    ADD_FAILURE() << "no exception";
  } catch (const os::xmsg& e) {
    EXPECT_STREQ(e.what(), "Kan ikke lagre merket");
  }
  EXPECT_EQ(after, 0) << "the loop ended at once";
}

TEST(Application, QuitThroughTheOsLayerEndsTheLoopAlsoWhenPostedBeforeIt) {
  {
    TestApp app;
    EXPECT_TRUE(os::PostQuit(5));
    EXPECT_EQ(app.Run(), 5);
  }
  TestApp app;
  QTimer::singleShot(20, [] { os::PostQuit(9); });
  EXPECT_EQ(app.Run(), 9);
  // The loop must take the request with it when it ends; one left standing would end the next loop
  // at once.
  EXPECT_FALSE(os::QuitRequested());
}

TEST(Application, CanCloseVetoesClosingTheMainWindow) {
  TestApp app;
  app.allowClose = false;
  app.InitMainWindow();
  app.frame->Create();
  QCloseEvent close;
  // Sent straight to the widget, as no loop is running. The processEvents call after it gives any
  // deferred destruction the chance to happen, so that IsWindow below would notice it.
  QApplication::sendEvent(app.frame->Widget(), &close);
  QApplication::processEvents();
  EXPECT_EQ(app.closeAsked, 1);
  EXPECT_TRUE(app.frame->IsWindow());
}

TEST(Windows, TimersCanFailAndBeKilled) {
  TestApp app;
  app.InitMainWindow();
  app.frame->Create();
  // With room for one timer, the frame's takes it. Starting id 1 again on the frame reuses that
  // place, while the same id on the client is a different timer and is refused until KillTimer
  // frees the place. The limit is static, so it is raised again for the tests that follow.
  Window::SetTimerLimitForTesting(1);
  EXPECT_TRUE(app.frame->SetTimer(1, 100));
  EXPECT_TRUE(app.frame->SetTimer(1, 50)) << "the same id is restarted, not a new timer";
  EXPECT_FALSE(app.client->SetTimer(1, 100)) << "the system is out of timers";
  EXPECT_TRUE(app.frame->KillTimer(1));
  EXPECT_FALSE(app.frame->KillTimer(1));
  EXPECT_TRUE(app.client->SetTimer(1, 100));
  Window::SetTimerLimitForTesting(10000);
  Window unmade(nullptr);
  EXPECT_FALSE(unmade.SetTimer(1, 100)) << "a window not yet created has no timers";
}

TEST(Windows, FrameLaysOutBarsAroundTheClientAndMdiChildrenFillIt) {
  TestApp app;
  app.InitMainWindow();
  ControlBar top(app.frame);
  top.Insert(*new ButtonGadget(101, 101));
  StatusBar status(app.frame);
  app.frame->Insert(top, DecoratedMDIFrame::Placement::Top);
  app.frame->Insert(status, DecoratedMDIFrame::Placement::Bottom);
  app.frame->Create();
  Rect fc = app.frame->GetClientRect();
  EXPECT_EQ(fc, (Rect{0, 0, 640, 480}));
  int th = top.GetClientRect().Height(), sh = status.GetClientRect().Height();
  EXPECT_GT(th, 20);
  EXPECT_GT(sh, 10);
  // The client gets what the bars leave: with bars of 30 and 20 it would be 430 high and start 30
  // below the frame's top.
  EXPECT_EQ(app.client->GetClientRect().Height(), 480 - th - sh);
  EXPECT_EQ(app.client->ClientToScreen({0, 0}).y - app.frame->ClientToScreen({0, 0}).y, th);

  auto* child = new TestChild(*app.client, app.log);
  child->Create();
  EXPECT_EQ(app.client->GetActiveMDIChild(), child);
  EXPECT_EQ(child->GetClientRect(), app.client->GetClientRect()) << "a maximised child fills the client";
  // Destroy ends the window but not the C++ object, which is deleted separately below. The
  // expected log has no "child deactivated" line: closing the last child reports its destruction
  // only.
  child->Destroy();
  EXPECT_EQ(app.client->GetActiveMDIChild(), nullptr);
  EXPECT_EQ(app.log.lines, (std::vector<std::string>{"child activated", "client saw child destroyed"}));
  delete child;

  // A bar deleted before its frame leaves the layout: the client takes its room back.
  auto* extra = new StatusBar(app.frame);
  app.frame->Insert(*extra, DecoratedMDIFrame::Placement::Bottom);
  const int eh = extra->GetClientRect().Height();
  EXPECT_EQ(app.client->GetClientRect().Height(), 480 - th - sh - eh);
  delete extra;
  EXPECT_EQ(app.client->GetClientRect().Height(), 480 - th - sh);
  EXPECT_EQ(status.GetWindowRect().bottom, app.frame->GetWindowRect().bottom);
}

TEST(Windows, AnMdiChildDeletedWhileOpenIsNoLongerTheClientsActiveChild) {
  TestApp app;
  app.InitMainWindow();
  app.frame->Create();
  auto* child = new TestChild(*app.client, app.log);
  child->Create();
  ASSERT_EQ(app.client->GetActiveMDIChild(), child);
  // Deleted without a Destroy first, so the destructor path itself has to tell the client and
  // clear its active child.
  delete child;
  EXPECT_EQ(app.client->GetActiveMDIChild(), nullptr);
  EXPECT_EQ(app.log.lines.back(), "client saw child destroyed");
  auto* next = new TestChild(*app.client, app.log);
  next->Create();  // activating the next child must not touch the deleted one
  EXPECT_EQ(app.client->GetActiveMDIChild(), next);
  delete next;
  app.DestroyMainWindow();
}

// The window tree owns its windows: a parent deletes what is still attached to it, the
// youngest first; a child deleted before leaves it; a child may take a sibling with it.
TEST(Windows, AParentDeletesItsChildrenOnceAndAChildDeletedFirstLeavesIt) {
  struct Node : Window {
    Node(Window* parent, std::string name, std::vector<std::string>& gone)
        : Window(parent), name_(std::move(name)), gone_(gone) {}
    // The name is recorded before the sibling goes and before the Window base destructor deletes
    // the children, so a parent's name comes ahead of those of its children.
    ~Node() override {
      gone_.push_back(name_);
      delete sibling;
    }
    Node* sibling = nullptr;  // deleted with this one, as a target dialog takes its AIS box
    std::string name_;
    std::vector<std::string>& gone_;
  };
  std::vector<std::string> gone;
  auto* frame = new Node(nullptr, "frame", gone);
  frame->Attr.Style = WS_POPUP;
  auto* bar = new Node(frame, "bar", gone);
  auto* client = new Node(frame, "client", gone);
  auto* chart = new Node(client, "chart", gone);
  auto* box = new Node(client, "box", gone);
  auto* dialog = new Node(client, "dialog", gone);
  dialog->sibling = box;
  frame->Create();
  ASSERT_TRUE(chart->IsWindow());

  delete bar;
  EXPECT_EQ(frame->Children(), std::vector<Window*>{client}) << "a child deleted first leaves its parent";
  WindowRef<Window> chartRef = chart, dialogRef = dialog;
  chart->DeleteLater();  // still pending when its parent goes
  delete frame;
  // After bar, frame records itself and its base destructor deletes client. Client's youngest
  // child is dialog, which deletes box on its way out; box must leave client's list then, or it
  // would be deleted twice. Chart, the oldest, goes last.
  EXPECT_EQ(gone, (std::vector<std::string>{"bar", "frame", "client", "dialog", "box", "chart"}));
  EXPECT_EQ(chartRef.get(), nullptr);
  EXPECT_EQ(dialogRef.get(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(gone.size(), 6u) << "a deferred delete of a window its parent deleted does nothing";

  // A deferred delete on its own deletes the window once the loop has run.
  auto* alone = new Node(nullptr, "alone", gone);
  WindowRef<Node> aloneRef = alone;
  alone->DeleteLater();
  // DeleteLater only queues the deletion, so the window is still there until events are processed.
  EXPECT_EQ(aloneRef.get(), alone);
  QCoreApplication::processEvents();
  EXPECT_EQ(aloneRef.get(), nullptr);
  EXPECT_EQ(gone.back(), "alone");
}

TEST(Windows, SurfaceKeepsDrawingOutsidePaintAndPaintDcReportsErase) {
  struct Painted : Window {
    Painted() : Window(nullptr) { Attr.Style = WS_POPUP; Attr.W = 50; Attr.H = 40; SetNoBackground(); }
    void Paint(DC&, bool erase, const Rect&) override { erases.push_back(erase); }
    std::vector<bool> erases;
  } w;
  w.Create();
  w.UpdateWindow();
  {
    ClientDC dc(w);
    Brush red(RGB(255, 0, 0));
    dc.FillRect({0, 0, 10, 10}, &red);
  }
  // QImage::pixel returns alpha in the top byte, so the mask leaves 0xRRGGBB to compare with.
  EXPECT_EQ(w.Surface()->pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << "drawn outside painting, kept on the surface";
  w.Invalidate(false);
  w.UpdateWindow();
  w.Invalidate(true);
  w.UpdateWindow();
  // The first paint after Create asks for an erase; after that the flag follows the argument given
  // to Invalidate, here false and then true.
  EXPECT_EQ(w.erases, (std::vector<bool>{true, false, true})) << "a window without background erases itself";
  EXPECT_EQ(w.Surface()->pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << "paints do not wipe the surface";
  // A kept DC survives a resize of its surface.
  ClientDC kept(w);
  w.MoveWindow(0, 0, 80, 60);
  QApplication::processEvents();
  Brush blue(RGB(0, 0, 255));
  // This rectangle lies wholly outside the old 50 by 40 surface, so the pixel can turn blue only
  // if the kept DC draws on the resized one.
  kept.FillRect({70, 50, 80, 60}, &blue);
  kept.Flush();
  EXPECT_EQ(w.Surface()->width(), 80);
  EXPECT_EQ(w.Surface()->pixel(75, 55) & 0xFFFFFF, 0x0000FFu);
}

// The chart window keeps a client DC open on its surface while its paint handler draws
// there too: both drawings must land, and Qt must not refuse the second painter.
TEST(Windows, KeptDcAndPaintDcShareTheSurface) {
  // Static because Qt takes a plain function pointer as message handler, and a lambda converts to
  // one only when it captures nothing. It outlives the test, hence the clear for repeated runs.
  static std::vector<std::string> warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    warnings.push_back(m.toStdString());
  });
  struct Painted : Window {
    Painted() : Window(nullptr) { Attr.Style = WS_POPUP; Attr.W = 50; Attr.H = 40; SetNoBackground(); }
    void Paint(DC& dc, bool, const Rect&) override {
      Brush green(RGB(0, 255, 0));
      dc.FillRect({20, 0, 30, 10}, &green);
      // The kept DC draws again while the paint DC is still painting.
      Brush blue(RGB(0, 0, 255));
      kept->FillRect({40, 0, 50, 10}, &blue);
      dc.FillRect({0, 20, 10, 30}, &green);
    }
    ClientDC* kept = nullptr;
  } w;
  w.Create();
  ClientDC kept(w);
  // Paint uses this pointer unconditionally, so it has to be set before the UpdateWindow below.
  w.kept = &kept;
  Brush red(RGB(255, 0, 0));
  kept.FillRect({0, 0, 10, 10}, &red);  // its painter stays open
  w.Invalidate(false);
  w.UpdateWindow();
  kept.Flush();
  qInstallMessageHandler(previous);
  EXPECT_EQ(w.Surface()->pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(w.Surface()->pixel(25, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(w.Surface()->pixel(45, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(w.Surface()->pixel(5, 25) & 0xFFFFFF, 0x00FF00u) << "the paint DC goes on after the kept DC drew";
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A kept DC that drew between paints (the chart window's timer does) must not stop the next
// paint from drawing: a surface takes one painter at a time.
TEST(Windows, APaintAfterAKeptDcDrewStillDraws) {
  struct Painted : Window {
    Painted() : Window(nullptr) { Attr.Style = WS_POPUP; Attr.W = 50; Attr.H = 40; }
    void Paint(DC& dc, bool, const Rect&) override {
      Brush green(RGB(0, 255, 0));
      dc.FillRect({20, 20, 30, 30}, &green);
    }
  } w;
  w.Create();
  w.UpdateWindow();
  ClientDC kept(w);
  Pen pen(PS_SOLID, 1, RGB(255, 0, 0));
  kept.SelectObject(&pen);
  kept.Ellipse(2, 2, 12, 12);   // leaves its painter on the surface
  w.Invalidate(false);
  w.UpdateWindow();
  EXPECT_EQ(w.Surface()->pixel(25, 25) & 0xFFFFFF, 0x00FF00u) << "the paint drew";
  kept.MoveTo(0, 39);
  kept.LineTo(49, 39);   // and the kept DC draws on afterwards
  kept.Flush();
  EXPECT_EQ(w.Surface()->pixel(25, 39) & 0xFFFFFF, 0xFF0000u);
  // The pen is declared after the DC and is destroyed first, so a stock pen is selected in its
  // place before that happens.
  kept.SelectObject(GetStockObject(BLACK_PEN));
}

TEST(Gadgets, ExclusiveGroupsSeparatorsAndLayout) {
  Window host(nullptr);
  host.Attr.Style = WS_POPUP;
  host.Attr.W = 400;
  host.Attr.H = 100;
  ControlBar bar(&host);
  bar.Attr.W = 400;
  std::vector<ButtonGadget*> b;
  for (int id : {110, 111, 112}) b.push_back(new ButtonGadget(id, id, ButtonGadget::Exclusive));
  auto* lone = new ButtonGadget(113, 113, ButtonGadget::Exclusive);
  for (auto* g : b) bar.Insert(*g);
  bar.Insert(*new SeparatorGadget(6));
  bar.Insert(*lone);
  bar.Insert(*new SeparatorGadget(6, true));
  auto* last = new ButtonGadget(138, 138);
  bar.Insert(*last);
  host.Create();
  // The bar needs its final width before the layout runs, because the wide separator takes up
  // whatever the other gadgets leave of the 400.
  bar.MoveWindow(0, 0, 400, bar.GetDesiredSize().cy);
  bar.LayoutSession();
  lone->SetButtonState(ButtonGadget::Down);
  b[0]->SetButtonState(ButtonGadget::Down);
  b[2]->SetButtonState(ButtonGadget::Down);
  // Pressing the third button releases the first, as both are in the group 110 to 112. The lone
  // button was pressed before either and must stay down.
  EXPECT_EQ(b[0]->GetButtonState(), ButtonGadget::Up);
  EXPECT_EQ(b[2]->GetButtonState(), ButtonGadget::Down);
  EXPECT_EQ(lone->GetButtonState(), ButtonGadget::Down) << "a separator ends the group";
  EXPECT_EQ(bar.GadgetWithId(112), b[2]);
  EXPECT_EQ(bar.GadgetWithId(999), nullptr);
  EXPECT_EQ(last->GetBounds().right, 400 - 2) << "the wide separator pushes the last button to the end";
  EXPECT_EQ(b[1]->GetBounds().left, b[0]->GetBounds().right);
  EXPECT_EQ(lone->GetBounds().left, b[2]->GetBounds().right + 6);
}

TEST(Gadgets, TextGadgetNeverClipsItsText) {
  Window host(nullptr);
  host.Attr.Style = WS_POPUP;
  host.Attr.W = 400;
  host.Attr.H = 100;
  Font font("Arial", -13);
  ControlBar bar(&host, &font);
  bar.Attr.W = 400;
  auto* zoom = new TextGadget(100, Gadget::Recessed, TextGadget::Center, 2, "x 1");
  auto* next = new ButtonGadget(109, 109);
  bar.Insert(*zoom);
  bar.Insert(*next);
  host.Create();
  bar.MoveWindow(0, 0, 400, bar.GetDesiredSize().cy);
  bar.LayoutSession();
  MemoryDC dc;
  dc.SelectObject(&font);
  // The text grows, changes and returns to the shortest one. SetText alone must lay the bar out
  // again, as LayoutSession is not called inside the loop.
  for (const char* text : {"x 1", "x 1/4", "x 64", "x 1"}) {
    zoom->SetText(text);
    EXPECT_GE(zoom->GetInnerRect().Width(), dc.GetTextExtent(text).cx) << text;
    EXPECT_EQ(next->GetBounds().left, zoom->GetBounds().right) << "the bar is laid out again for " << text;
  }
}

TEST(Gadgets, AButtonsHandlerMayRebuildTheWholeBar) {
  TestApp app;
  app.InitMainWindow();
  auto* bar = new ControlBar(app.frame);
  app.frame->Insert(*bar, DecoratedMDIFrame::Placement::Top);
  app.frame->Create();
  auto fill = [bar] {
    for (int id : {101, 102, 103}) bar->Insert(*new ButtonGadget(id, id, ButtonGadget::NonExclusive, true));
    bar->LayoutSession();
  };
  fill();
  int rebuilds = 0;
  app.OnCommand(102, [&] {
    // Walks a copy of the list, because deleting a gadget takes it out of the bar's own list. The
    // button being deleted is the one whose release is still being handled, so EvLButtonUp must
    // not touch it once the command returns.
    for (Gadget* g : std::vector<Gadget*>(bar->Gadgets())) delete g;
    fill();
    ++rebuilds;
  });
  Point at{bar->GadgetWithId(102)->GetBounds().left + 3, 5};
  bar->EvLButtonDown(0, at);
  bar->EvLButtonUp(0, at);
  EXPECT_EQ(rebuilds, 1);
  ASSERT_EQ(bar->Gadgets().size(), 3u);
  EXPECT_EQ(static_cast<ButtonGadget*>(bar->GadgetWithId(102))->GetButtonState(), ButtonGadget::Up);
  // A press released outside the button sends nothing.
  bar->EvLButtonDown(0, at);
  // The press lands on button 102 but the release is far to its right, so rebuilds must stay at 1.
  bar->EvLButtonUp(0, {390, 5});
  EXPECT_EQ(rebuilds, 1);
}

TEST(Gadgets, TooltipShowsTheTextAfterTheLineBreak) {
  RegisterString(108, "\nZoom inn");
  RegisterString(139, "");
  EXPECT_EQ(Tooltip::TipText(108), "Zoom inn");
  EXPECT_EQ(Tooltip::TipText(139), "");
  Window host(nullptr);
  host.Attr.Style = WS_POPUP;
  host.Attr.W = 200;
  host.Attr.H = 40;
  ControlBar bar(&host);
  bar.Attr.W = 200;
  bar.Attr.H = 30;
  bar.Insert(*new ButtonGadget(108, 108, ButtonGadget::Command, true));
  host.Create();
  bar.LayoutSession();
  Tooltip tip(&host, true);
  Msg m{&bar, WM_MOUSEMOVE, 0, {5, 5}, {5, 5}};
  tip.RelayEvent(m);
  EXPECT_EQ(tip.ShownText(), "Zoom inn");
  // The bar is 200 wide with a single button at its left end, so 150 is still on the bar but over
  // no gadget, and the tip has to go.
  m.lParamPoint = {150, 5};
  tip.RelayEvent(m);
  EXPECT_EQ(tip.ShownText(), "");
}

TEST(SystemColours, BecomeTheApplicationPaletteRoles) {
  // The two arrays run in parallel, nine entries each. COLOR_BTNSHADOW appears twice, first paired
  // with black and then with 32, 32, 32, so applying them in order must leave the second value.
  const int el[] = {COLOR_INFOBK, COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_3DLIGHT,
                    COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNFACE};
  const COLORREF v[] = {RGB(127, 127, 0), RGB(0, 0, 0),   RGB(0, 144, 0),  RGB(144, 144, 144), RGB(0, 0, 0),
                        RGB(64, 64, 64),  RGB(96, 96, 96), RGB(32, 32, 32), RGB(48, 48, 48)};
  SetSysColors(9, el, v);
  QPalette p = QApplication::palette();
  EXPECT_EQ(p.color(QPalette::ToolTipBase), QColor(127, 127, 0));
  EXPECT_EQ(p.color(QPalette::Base), QColor(0, 0, 0));
  EXPECT_EQ(p.color(QPalette::Text), QColor(0, 144, 0));
  EXPECT_EQ(p.color(QPalette::ButtonText), QColor(144, 144, 144));
  EXPECT_EQ(p.color(QPalette::Button), QColor(48, 48, 48));
  EXPECT_EQ(p.color(QPalette::Dark), QColor(32, 32, 32)) << "the later shadow wins";
  EXPECT_EQ(p.color(QPalette::Light), QColor(96, 96, 96));
  EXPECT_EQ(p.color(QPalette::Midlight), QColor(64, 64, 64));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(32, 32, 32));
  // Disabled controls keep the grey text, whatever the scheme gives the enabled ones.
  for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
    EXPECT_EQ(p.color(QPalette::Disabled, role), QColor(128, 128, 128)) << role;
  EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Active, QPalette::ButtonText));
  // The palette belongs to the whole application, so the scheme has to be undone before other
  // tests run.
  ResetSysColors();
}

TEST(Screen, OverrideDescribesTheDesktop) {
  ScreenInfo two;
  two.primary = {1280, 1024};
  two.monitors = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
  two.virtualWidth = 2560;
  two.virtualHeight = 1024;
  SetScreenInfoForTesting(two);
  EXPECT_EQ(GetScreenInfo().monitors.size(), 2u);
  // The override does not set this field, so the value has to come from the layer itself.
  EXPECT_EQ(GetScreenInfo().reservedColours, 20);
  SetScreenInfoForTesting(std::nullopt);
  // Without the override the result depends on the platform the test runs on, so only minimum
  // values are checked.
  EXPECT_GE(GetScreenInfo().monitors.size(), 1u);
  EXPECT_GT(GetScreenInfo().primary.cx, 0);
}

TEST(CursorService, RecordingFakeConfinesAndProducesMouseMoves) {
  struct Tracker : Window {
    Tracker() : Window(nullptr) { Attr.Style = WS_POPUP; Attr.X = 100; Attr.Y = 100; Attr.W = 200; Attr.H = 100; }
    void EvMouseMove(unsigned, Point p) override { moves.push_back(p); }
    std::vector<Point> moves;
  } w;
  w.Create();
  w.Widget()->show();
  QApplication::processEvents();
  // The service in use is handed back and kept, to be installed again at the end. The reference
  // taken below is valid only while the fake is installed.
  auto previous = SetCursorService(std::make_unique<RecordingCursor>());
  auto& fake = static_cast<RecordingCursor&>(Cursor());
  Point origin = w.ClientToScreen({0, 0});
  SetCursorPos(origin.x + 20, origin.y + 30);
  EXPECT_TRUE(w.moves.empty()) << "the move comes through the loop, after the handler that moved the pointer";
  QApplication::processEvents();
  ASSERT_EQ(w.moves.size(), 1u);
  EXPECT_EQ(w.moves[0], (Point{20, 30}));
  Rect box{origin.x, origin.y, origin.x + 50, origin.y + 50};
  ClipCursor(&box);
  SetCursorPos(origin.x + 500, origin.y + 10);
  Point p;
  GetCursorPos(p);
  // The right edge is exclusive: in a box 50 wide, an x of 500 is held at 49, while the y of 10 is
  // already inside and stays.
  EXPECT_EQ(p, (Point{origin.x + 49, origin.y + 10})) << "confined";
  ClipCursor(nullptr);
  EXPECT_FALSE(fake.GetClip().has_value());
  // The calls so far are a move, the clip, a second move and the release, which puts the clip at
  // index 1.
  ASSERT_GE(fake.calls.size(), 4u);
  EXPECT_EQ(fake.calls[1].kind, RecordingCursor::Call::Clip);
  EXPECT_EQ(fake.calls.back().kind, RecordingCursor::Call::Release);
  SetCursorService(std::move(previous));
}
