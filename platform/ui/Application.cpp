/*
 * Runs the program's main loop on top of Qt and gives it the shape of a classic message loop. Run
 * creates the main window and enters Qt's loop; an event filter turns key and mouse input into
 * messages for ProcessAppMsg, and the moment before the loop blocks drives the idle pass. The
 * constructor installs the handlers through which the os layer asks for boxes, quits and GUI
 * tasks, and the destructor takes them out. Guard, the pre-dispatch step and the quit handler find
 * the application through one shared pointer. While a ModalScope lives, both the filter and the
 * idle pass stand still.
 */
#include "platform/ui/Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <clocale>

#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

Application* current = nullptr;
// Counts the live ModalScope objects. A count, not a flag, lets a box close inside another modal
// part without ending the outer one: 2 falls to 1 and the loop still counts as modal.
int modalDepth = 0;

// Shows a real box on the GUI thread. Boxes asked for from other threads wait for the GUI
// thread to show them.
// The box keeps the text's own line breaks, as the system's boxes do: Qt wraps anything wider
// than half a screen, which breaks the program's warnings mid-sentence. Only a line wider
// than nine tenths of the screen is left to wrap.
void KeepTextLines(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label || !label->wordWrap()) return;
  // The rectangle is about a million pixels each way, so the width measured is that of the longest
  // line as written, with no wrapping in it.
  const QRect natural = label->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextExpandTabs, label->text());
  const QScreen* screen = box.screen();
  // A work area 1920 pixels wide gives a limit of 1728; a box without a screen uses 1000.
  const int limit = screen ? screen->availableGeometry().width() * 9 / 10 : 1000;
  if (natural.width() > limit) return;
  const QPoint centre = box.geometry().center();
  label->setWordWrap(false);
  label->setMinimumSize(label->sizeHint());
  // The bounds set for the wrapped text would hold the box at its old size, so they are opened
  // before the layout works out the new one.
  box.setMinimumSize(0, 0);
  box.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (QLayout* layout = box.layout()) {
    layout->invalidate();
    layout->activate();
    box.setFixedSize(layout->totalSizeHint());
  }
  // Resizing keeps the top left corner in place, so the box is moved back around the centre taken
  // before the change.
  box.move(centre - QPoint(box.width() / 2, box.height() / 2));
}

// Returns the answer code of the button pressed, or the default answer when there is no
// QApplication or the box closes without one of its buttons. A call from another thread blocks
// until the user has answered.
int ShowQtBox(const std::string& text, const std::string& caption, unsigned flags) {
  auto show = [&]() -> int {
    // Declared before the box so that it is destroyed after it: the keyboard goes back to the
    // earlier window once the box is gone.
    ModalScope modal;
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (flags & 0xF0) {
      case os::MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
      case os::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case os::MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
      case os::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    struct B { const char* text; int answer; };
    std::vector<B> buttons;
    switch (flags & 0xF) {
      case os::MB_OKCANCEL: buttons = {{"OK", os::IDOK}, {"Avbryt", os::IDCANCEL}}; break;
      case os::MB_YESNOCANCEL: buttons = {{"Ja", os::IDYES}, {"Nei", os::IDNO}, {"Avbryt", os::IDCANCEL}}; break;
      case os::MB_YESNO: buttons = {{"Ja", os::IDYES}, {"Nei", os::IDNO}}; break;
      case os::MB_RETRYCANCEL: buttons = {{"Prøv igjen", os::IDRETRY}, {"Avbryt", os::IDCANCEL}}; break;
      default: buttons = {{"OK", os::IDOK}}; break;
    }
    std::vector<QPushButton*> made;
    for (const B& b : buttons) made.push_back(box.addButton(QString::fromUtf8(b.text), QMessageBox::AcceptRole));
    // Bits 8 to 11 hold the default button's index: flags with 0x100 set give 1, which is "Nei" in
    // a yes/no box. An index past the last button leaves the choice to Qt.
    size_t def = (flags >> 8) & 0xF;
    if (def < made.size()) box.setDefaultButton(made[def]);
    // Qt sizes the box while showing it, so the correction waits for the first turn of the loop
    // that exec starts.
    QTimer::singleShot(0, &box, [&box] { KeepTextLines(box); });
    box.exec();
    // The buttons all share one role, so the pressed one is told by its pointer; made and buttons
    // run in the same order.
    for (size_t i = 0; i < made.size(); ++i)
      if (box.clickedButton() == made[i]) return buttons[i].answer;
    return os::DefaultAnswer(flags);
  };
  if (!qApp) return os::DefaultAnswer(flags);
  if (QThread::currentThread() == qApp->thread()) return show();
  int answer = os::DefaultAnswer(flags);
  // Blocking keeps the captured references valid while the GUI thread uses them. The same call
  // from the GUI thread itself would deadlock, which is why that case returned above.
  QMetaObject::invokeMethod(qApp, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace

// The pre-dispatch hook sees input of every widget, ours and the dialogs', as a message loop
// would; paint and timer messages go through it from the window layer's own dispatch.
struct Application::Hooks : public QObject {
  Application* app;
  QMetaObject::Connection idle;
  explicit Hooks(Application* a) : app(a) {}
  bool eventFilter(QObject* obj, QEvent* ev) override {
    // Qt hands input to the native window object before the widget; passing over non-widgets keeps
    // one key press from being seen at both stages.
    if (!obj->isWidgetType()) return false;
    Msg m;
    switch (ev->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        m.message = IsSystemKey(k) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        m.wParam = VirtualKey(k);
        break;
      }
      case QEvent::MouseMove: case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(ev);
        if (ev->type() == QEvent::MouseMove) m.message = WM_MOUSEMOVE;
        else if (e->button() == Qt::LeftButton) m.message = WM_LBUTTONDOWN;
        else if (e->button() == Qt::RightButton) m.message = WM_RBUTTONDOWN;
        else if (e->button() == Qt::MiddleButton) m.message = WM_MBUTTONDOWN;
        else return false;
        m.wParam = MouseKeyState(e->buttons(), e->modifiers());
        break;
      }
      default: return false;
    }
    // A key event carries no position, so it gets the cursor's; mouse events replace it below with
    // the place where they happened.
    QPoint g = QCursor::pos();
    m.pt = {g.x(), g.y()};
    if (ev->type() == QEvent::MouseMove || ev->type() == QEvent::MouseButtonPress) {
      QPointF gp = static_cast<QMouseEvent*>(ev)->globalPosition();
      m.pt = {static_cast<int32_t>(gp.x()), static_cast<int32_t>(gp.y())};
    }
    m.window = Window::FromWidget(static_cast<QWidget*>(obj));
    if (m.window) m.lParamPoint = m.window->ScreenToClient(m.pt);
    // True stops the event here, and the widget never receives it.
    return Application::PreDispatch(m);
  }
};

void EnsureQtApplication() {
  if (qApp) return;
  // Both scaling settings must be in place before the QApplication is constructed, as Qt reads
  // them then.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  // QApplication keeps references to argc and argv for its whole life, so they are static.
  static int argc = 1;
  static char name[] = "ferolund";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);  // lives as long as the process
  app->setQuitOnLastWindowClosed(false);
  // Qt adopts the user's locale for the C library; numbers in sentences, files and records
  // are always written and read with a decimal point.
  std::setlocale(LC_NUMERIC, "C");
}

Application::Application(const std::string& name) : nCmdShow(SW_SHOWNORMAL), name_(name) {
  EnsureQtApplication();
  os::SetGuiThread();
  qApp->setApplicationName(QString::fromStdString(name));
  current = this;
  hooks_ = std::make_unique<Hooks>(this);
  qApp->installEventFilter(hooks_.get());
  if (auto* d = QAbstractEventDispatcher::instance(qApp->thread())) {
    // The dispatcher signals this when it has no more events to process and is about to wait,
    // which makes it the idle moment. Outside Run and inside modal loops nothing runs.
    hooks_->idle = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, hooks_.get(), [this] {
      if (running_ && !InModalLoop()) Guard([this] { IdleAction(); });
    });
  }
  os::SetMessageBoxHandler(&ShowQtBox);
  os::SetGuiDispatcher([](std::function<void()> task) {
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
  });
  // A quit asked for through the os layer (the switch-off dialog, a fatal error) ends this loop.
  os::SetQuitNotifier([] {
    // Queued, so the request is taken on the GUI thread whichever thread made it. The application
    // is looked up only then, since it may have gone in the meantime.
    QMetaObject::invokeMethod(qApp, [] {
      int code = 0;
      if (current && os::TakeQuitRequest(&code)) current->PostQuitMessage(code);
    }, Qt::QueuedConnection);
  });
  // Another station asks our window to the front (station switching).
  os::SetWindowActivationHandler([](const std::string&) {
    QMetaObject::invokeMethod(qApp, [] {
      if (!current || !current->GetMainWindow()) return;
      Window* w = current->GetMainWindow();
      if (w->IsIconic()) w->ShowWindow(SW_RESTORE);
      if (QWidget* q = w->Widget()) { q->raise(); q->activateWindow(); }
    }, Qt::QueuedConnection);
  });
}

Application::~Application() {
  // The window tree goes first, while the handlers and the event filter are still installed for
  // whatever its destruction sets off.
  DestroyMainWindow();
  os::SetMessageBoxHandler(nullptr);
  os::SetQuitNotifier(nullptr);
  os::SetGuiDispatcher(nullptr);
  os::SetWindowActivationHandler(nullptr);
  if (hooks_) {
    QObject::disconnect(hooks_->idle);
    qApp->removeEventFilter(hooks_.get());
  }
  if (current == this) current = nullptr;
}

Application* Application::Current() { return current; }

void Application::SetMainWindow(Window* window) { mainWindow_.reset(window); }

void Application::DestroyMainWindow() {
  if (!mainWindow_) return;
  mainWindow_->Destroy();
  mainWindow_.reset();
  // Deletions put off with deleteLater wait for an event loop, and after Run none is turning; this
  // carries them out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Application::CanClose() { return mainWindow_ ? mainWindow_->CanClose() : true; }

void Application::PostQuitMessage(int exitCode) {
  quitPending_ = true;
  quitCode_ = exitCode;
  // Qt ignores exit before exec has started, so an early quit is only noted in quitPending_, which
  // Run checks before entering the loop.
  if (running_) QCoreApplication::exit(exitCode);
}

int Application::Run() {
  int early = 0;
  if (os::TakeQuitRequest(&early)) PostQuitMessage(early);
  InitMainWindow();
  if (mainWindow_ && !mainWindow_->IsWindow()) {
    mainWindow_->Create();
    mainWindow_->ShowWindow(nCmdShow);
  }
  // Asked a second time because InitMainWindow or the creation of the window may itself have
  // requested a quit.
  if (os::TakeQuitRequest(&early)) PostQuitMessage(early);
  os::RunPendingGuiTasks();
  if (!quitPending_ && !pendingException_) {
    running_ = true;
    QCoreApplication::exec();
    running_ = false;
  }
  // An exception that left a handler ended the loop; it goes on to the program entry, which
  // shows a message exception's text captioned "Exception".
  if (pendingException_) {
    // Cleared before the rethrow, so a later Run does not meet the same exception again.
    std::exception_ptr e = pendingException_;
    pendingException_ = nullptr;
    std::rethrow_exception(e);
  }
  return quitCode_;
}

// Built anew for each command, since the active child changes. With no child open the route is
// client, frame, application; a main window that is not an MDI frame gives just window,
// application.
std::vector<CommandTarget*> Application::CommandChain() const {
  std::vector<CommandTarget*> chain;
  if (auto* frame = dynamic_cast<DecoratedMDIFrame*>(mainWindow_.get())) {
    if (MDIClient* client = frame->GetClientWindow()) {
      if (Window* child = client->GetActiveMDIChild()) chain.push_back(child);
      chain.push_back(client);
    }
    chain.push_back(frame);
  } else if (mainWindow_) {
    chain.push_back(mainWindow_.get());
  }
  chain.push_back(const_cast<Application*>(this));
  return chain;
}

bool Application::SendCommand(int id) {
  bool handled = false;
  // If the handler throws inside the loop, Guard keeps the exception and the result stays false
  // although a handler was found.
  Guard([&] { handled = RouteCommand(CommandChain(), id); });
  return handled;
}

// The pointer is the client's identity for removal, so the function object must stay at its
// address until RemoveIdleClient is called.
void Application::AddIdleClient(std::function<void()>* client) { idleClients_.push_back(client); }
void Application::RemoveIdleClient(std::function<void()>* client) {
  idleClients_.erase(std::remove(idleClients_.begin(), idleClients_.end(), client), idleClients_.end());
}

void Application::IdleAction() {
  // An enabler that leads back here would otherwise start a second pass inside the first. The
  // Reset object lowers the flag even when a client throws.
  if (inIdle_) return;
  inIdle_ = true;
  struct Reset { bool& b; ~Reset() { b = false; } } reset{inIdle_};
  // Enablers may rebuild bars (and so unregister clients): walk a copy and skip the gone.
  for (std::function<void()>* c : std::vector<std::function<void()>*>(idleClients_))
    if (std::find(idleClients_.begin(), idleClients_.end(), c) != idleClients_.end()) (*c)();
}

bool Application::InModalLoop() {
  if (modalDepth > 0) return true;
  if (qApp && QApplication::activeModalWidget()) return true;
  // The main loop is level 1, so 2 or more means a nested loop, including one started without a
  // ModalScope or a modal widget.
  return QThread::currentThread()->loopLevel() > 1;
}

// Exceptions must not pass through Qt's event loop. While it runs they are stored for Run to
// rethrow; outside it the handler is called directly and its exception reaches the caller as
// usual.
void Application::Guard(const std::function<void()>& handler) {
  Application* app = current;
  if (!app || !app->running_) {
    handler();
    return;
  }
  try {
    handler();
  } catch (...) {
    // Only the first is kept: handlers can still run before the loop has ended, and a follow-up
    // error must not hide the cause.
    if (!app->pendingException_) app->pendingException_ = std::current_exception();
    QCoreApplication::exit(-1);
  }
}

bool Application::PreDispatch(Msg& msg) {
  Application* app = current;
  if (!app || InModalLoop()) return false;
  bool consumed = false;
  Guard([&] { consumed = app->ProcessAppMsg(msg); });
  return consumed;
}

struct ModalScope::Previous {
  // Becomes null by itself if the window is destroyed during the modal part.
  QPointer<QWidget> window;
};

ModalScope::ModalScope() : previous_(std::make_unique<Previous>()) {
  ++modalDepth;
  QWidget* active = qApp ? QApplication::activeWindow() : nullptr;
  // With no active window, as when another program has the focus, the main window is the one to go
  // back to.
  if (!active && current && current->GetMainWindow()) active = current->GetMainWindow()->Widget();
  previous_->window = active;
}

ModalScope::~ModalScope() {
  --modalDepth;
  detail::ReturnKeyboardTo(previous_->window.data());
}

}  // namespace ui
