/*
 * Puts a Win32-style window object on top of a Qt widget: drawing lands in an off-screen image,
 * and the widget's paint event copies that image to the screen. Qt events are turned into client
 * coordinates, key states and size types and passed to the virtual handlers through
 * Application::Guard. Create builds widget and surface, runs SetupWindow and then shows; Destroy
 * drops the widget but keeps the object, its attributes and its surface. The flags invalid_,
 * erasePending_, inPaint_ and updateQueued_ link invalidation, the paint handler and drawing
 * through DCs, so a change to one path has to keep the others in step.
 */
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtResources.h"
#include "platform/ui/SysColors.h"

namespace ui {
namespace {

// Holds each Window object from constructor to destructor, whether or not it has a widget, and
// owns none of them. The function-local static exists on first use, even if a window is
// constructed during static initialisation.
std::vector<Window*>& LiveWindows() {
  static std::vector<Window*> v;
  return v;
}
int timerLimit = 10000;
// Counts the QTimers of all windows together: raised in SetTimer when a new id is made, lowered in
// KillTimer and Destroy. A new path that deletes a timer must lower it too.
int timersInUse = 0;

// Objects without a widget are skipped, since Create marks them invalid anyway. Invalidate only
// sets flags and queues an update, so no handler runs while the list is being walked.
void RepaintAll() {
  for (Window* w : LiveWindows())
    if (w->IsWindow()) w->Invalidate(true);
}

}  // namespace

void InvalidateAllWindows() { RepaintAll(); }

namespace detail {

// The Qt half of a window. Window::Destroy cuts the owner_ link at once, while the widget itself
// lives on until its deferred deletion is served.
class WindowWidget : public QWidget {
 public:
  WindowWidget(Window* owner, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), owner_(owner) {
    // Moves are then reported with no button held, so EvMouseMove also runs while the pointer
    // merely hovers.
    setMouseTracking(true);
    // The paint event covers the widget with the surface and the edge, so Qt need not clear it
    // first; clearing would only add flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
  }
  Window* owner_;
  // Edge width in pixels, 0 for a top-level window. It equals the contents margins set in
  // PlaceWidget, so the client origin lies at (frame_, frame_) of the widget.
  int frame_ = 0;

 protected:
  // Works in two stages: the window's handler first redraws the surface if it is invalid, then the
  // surface is copied to the widget. When the widget was merely uncovered, only the copy runs.
  void paintEvent(QPaintEvent*) override {
    Window* w = owner_;
    if (!w) return;  // the window was destroyed; its widget waits for deletion
    w->PaintIfInvalid();
    // The paint handler may have called Destroy, which clears owner_, so the member is read again
    // before going on.
    if (!owner_) return;
    // From here on, drawing through a ClientDC may queue the next update; what the handler drew is
    // shown by the copy below.
    w->updateQueued_ = false;
    QPainter p(this);
    if (w->surface_) p.drawImage(frame_, frame_, *w->surface_);
    if (frame_ > 0) {
      // The 3-D edge of a child window in the scheme's button colours, like its face.
      const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
      const COLORREF faceRef = GetSysColor(COLOR_BTNFACE);
      QColor face(GetRValue(faceRef), GetGValue(faceRef), GetBValue(faceRef));
      // The face is four filled bands without a pen, as an outline would widen them. For a 100 x
      // 50 widget with frame_ 4, the bottom band starts at y 46 and the right one at x 96.
      // One-pixel light and dark lines then go over the outermost pixels.
      p.setPen(Qt::NoPen);
      p.setBrush(face);
      QRect r = rect();
      p.drawRect(0, 0, r.width(), frame_);
      p.drawRect(0, r.height() - frame_, r.width(), frame_);
      p.drawRect(0, 0, frame_, r.height());
      p.drawRect(r.width() - frame_, 0, frame_, r.height());
      p.setPen(QColor(GetRValue(light), GetGValue(light), GetBValue(light)));
      p.drawLine(0, 0, r.width() - 1, 0);
      p.drawLine(0, 0, 0, r.height() - 1);
      // The dark lines come last and so own the corners they share with the light ones, at the top
      // right and bottom left.
      p.setPen(QColor(GetRValue(dark), GetGValue(dark), GetBValue(dark)));
      p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
      p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
    }
  }
  void resizeEvent(QResizeEvent*) override {
    Window* w = owner_;
    if (!w) return;
    QRect c = contentsRect();
    // The surface takes its new size before EvSize runs, so a handler that draws at once has the
    // full client area to draw on.
    w->ResizeSurface(c.width(), c.height());
    w->invalid_ = true;
    w->erasePending_ = true;
    Size s{c.width(), c.height()};
    unsigned type = isMinimized() ? SIZE_MINIMIZED : (isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
    Application::Guard([w, type, s] { w->EvSize(type, s); });
  }
  // Fractions are cut off and the edge subtracted: with frame_ 4, a position of (10.7, 2.0)
  // becomes (6, -2). Points on the edge can therefore have negative client coordinates.
  Point ClientPoint(const QPointF& p) const {
    return {static_cast<int32_t>(p.x()) - frame_, static_cast<int32_t>(p.y()) - frame_};
  }
  void mousePressEvent(QMouseEvent* e) override {
    Window* w = owner_;
    Point p = ClientPoint(e->position());
    unsigned keys = MouseKeyState(e->buttons(), e->modifiers());
    Qt::MouseButton b = e->button();
    // Accepting keeps Qt from offering the same click to the parent widget, which would handle it
    // a second time.
    e->accept();
    Application::Guard([w, p, keys, b] {
      if (b == Qt::LeftButton) w->EvLButtonDown(keys, p);
      else if (b == Qt::RightButton) w->EvRButtonDown(keys, p);
      else if (b == Qt::MiddleButton) w->EvMButtonDown(keys, p);
    });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Window* w = owner_;
    Point p = ClientPoint(e->position());
    // On a release Qt's buttons() no longer includes the button let go, so keys tells what is
    // still held.
    unsigned keys = MouseKeyState(e->buttons(), e->modifiers());
    e->accept();
    if (e->button() == Qt::LeftButton) Application::Guard([w, p, keys] { w->EvLButtonUp(keys, p); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Window* w = owner_;
    Point p = ClientPoint(e->position());
    unsigned keys = MouseKeyState(e->buttons(), e->modifiers());
    e->accept();
    Application::Guard([w, p, keys] { w->EvMouseMove(keys, p); });
  }
  void keyPressEvent(QKeyEvent* e) override {
    Window* w = owner_;
    unsigned vk = VirtualKey(e);
    e->accept();
    // Keys without a virtual code and system keys end here. The event was already accepted, so
    // they do not travel up to the parent widget either.
    if (!vk || IsSystemKey(e)) return;
    unsigned repeat = e->isAutoRepeat() ? 1 : 1;
    Application::Guard([w, vk, repeat] { w->EvKeyDown(vk, repeat, 0); });
  }
  // The main window's close is decided by the application's CanClose, that of other windows by
  // their own.
  void closeEvent(QCloseEvent* e) override {
    Window* w = owner_;
    bool ok = true;
    Application::Guard([&] {
      Application* app = Application::Current();
      if (app && app->GetMainWindow() == w) ok = app->CanClose();
      else ok = w->CanClose();
    });
    if (!ok) { e->ignore(); return; }
    // Ignored even when closing is allowed: Qt then leaves the widget alone, and Destroy runs from
    // the event loop after this handler has returned.
    e->ignore();
    // The object outlives its window: only the window goes, as when the system closes it.
    QTimer::singleShot(0, [w] { w->Destroy(); });
  }
  // Picks up a cursor id that was set before the widget existed; id 0 leaves the widget's cursor
  // as it is.
  void enterEvent(QEnterEvent*) override {
    if (owner_ && owner_->cursorId_) setCursor(LoadCursor(owner_->cursorId_));
  }
};

}  // namespace detail

// Only records the parent and title; the widget comes with Create. Children stand in the parent's
// list in order of construction, which is also the order SetupWindow creates them in.
Window::Window(Window* parent, const std::string& title) : parent_(parent), title_(title) {
  if (parent_) parent_->AddChild(this);
  LiveWindows().push_back(this);
  SetPaletteChangedHook(&RepaintAll);
}

// The order matters: references go null first, then the widget goes, then the DCs let go of the
// surface, then the children are deleted, and last the window leaves its parent and the live list.
Window::~Window() {
  lifeToken_.reset();
  // Inside a destructor virtual calls stop at this class, so overrides of Destroy or CleanupWindow
  // in a derived class do not run from here. A derived class that needs them calls Destroy in its
  // own destructor.
  Destroy();
  // A DC can outlive the window. Detaching it here, while the surface still exists, lets its own
  // destructor run later without reaching for dcs_.
  for (DC* dc : std::vector<DC*>(dcs_)) dc->DetachFromWindow();
  dcs_.clear();
  // Each child leaves the list as it goes, and may take a sibling with it: the list is read
  // afresh after every delete.
  while (!children_.empty()) delete children_.back();
  // The parent's ChildRemoved receives a pointer whose derived part is already gone; it serves to
  // find the entry, not to call into the child.
  if (parent_) parent_->RemoveChild(this);
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Window::DeleteLater() {
  EnsureQtApplication();
  // The queued call holds a WindowRef, not a bare pointer. If the window goes first, or
  // DeleteLater was called twice, get() gives null and the delete does nothing.
  WindowRef<Window> self(this);
  QTimer::singleShot(0, qApp, [self] { delete self.get(); });
}

void Window::AddChild(Window* w) { children_.push_back(w); }
// The child is out of the list before ChildRemoved runs, so an override sees Children() without
// it.
void Window::RemoveChild(Window* w) {
  children_.erase(std::remove(children_.begin(), children_.end(), w), children_.end());
  ChildRemoved(w);
}
// Only the object links change; an existing widget would keep its Qt parent. The window goes to
// the end of the new parent's list.
void Window::SetParentWindow(Window* parent) {
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) parent_->AddChild(this);
}

// A thick frame wins over the other styles. WS_CAPTION contains both the WS_BORDER and WS_DLGFRAME
// bits, so a child with WS_BORDER alone gets 1 and a child with WS_CAPTION gets 0.
int Window::FrameWidth() const {
  if (Attr.Style & WS_THICKFRAME) return 4;
  if ((Attr.Style & WS_BORDER) && !(Attr.Style & WS_DLGFRAME) && (Attr.Style & WS_CHILD)) return 1;
  return 0;
}

void Window::PlaceWidget() {
  EnsureQtApplication();
  // A child style is not enough to be embedded: the parent must already have its widget. WS_CHILD
  // under a parent not yet created therefore becomes a top-level window.
  const bool topLevel = !parent_ || !parent_->widget_ || (Attr.Style & WS_POPUP) || !(Attr.Style & WS_CHILD);
  Qt::WindowFlags flags;
  QWidget* parentWidget = parent_ ? parent_->widget_ : nullptr;
  if (topLevel) {
    flags = Qt::Window;
    // WS_CAPTION is two bits, so the whole mask is compared; WS_BORDER alone still gives a
    // frameless window.
    if ((Attr.Style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    if (parentWidget && (Attr.Style & WS_POPUP)) flags |= Qt::Tool;
    // Among top-level windows only popups keep a Qt parent. Destroy relies on that link to find
    // the owner that gets the keyboard back.
    if (!(Attr.Style & WS_POPUP)) parentWidget = nullptr;
  }
  widget_ = new detail::WindowWidget(this, topLevel ? parentWidget : parent_->widget_, flags);
  widget_->frame_ = topLevel ? 0 : FrameWidth();
  // The margins make contentsRect the client area, which GetClientRect and ResizeSurface build on.
  if (widget_->frame_) widget_->setContentsMargins(widget_->frame_, widget_->frame_, widget_->frame_, widget_->frame_);
  widget_->setWindowTitle(QString::fromStdString(title_));
  int w = Attr.W, h = Attr.H;
  // Sizes of zero or less are filled in separately: W 0, H 30 in a parent with a 400 x 300 client
  // area gives 400 x 30. Top-level windows fall back to 800 x 600.
  if (w <= 0 || h <= 0) {
    Rect pc = parent_ && parent_->widget_ && !topLevel ? parent_->GetClientRect() : Rect{0, 0, 800, 600};
    if (w <= 0) w = pc.Width();
    if (h <= 0) h = pc.Height();
  }
  widget_->setGeometry(Attr.X, Attr.Y, std::max(w, 1), std::max(h, 1));
  if (iconId_) widget_->setWindowIcon(LoadIcon(iconId_));
  QRect c = widget_->contentsRect();
  // The surface has to exist before SetupWindow, whose code may already open a DC on it.
  ResizeSurface(c.width(), c.height());
}

// SetupWindow runs while the widget is still hidden, so children made there appear together with
// it. It may also destroy the window, hence the fresh look at widget_ before showing and for the
// result.
bool Window::Create() {
  if (widget_) return false;
  PlaceWidget();
  invalid_ = true;
  erasePending_ = true;
  Application::Guard([this] { SetupWindow(); });
  if (widget_ && (Attr.Style & WS_VISIBLE)) widget_->show();
  return widget_ != nullptr;
}

// Works on a copy of the list because a child's Create runs handlers that may add windows. An
// override that does not call this version must create the waiting children itself.
void Window::SetupWindow() {
  for (Window* c : std::vector<Window*>(children_))
    if (!c->IsWindow()) c->Create();
}

// Returns at once without a widget, so repeated calls do nothing. Children go first, and
// CleanupWindow still finds this window's widget and timers in place.
void Window::Destroy() {
  if (!widget_) return;
  for (Window* c : std::vector<Window*>(children_)) c->Destroy();
  CleanupWindow();
  // Deleting a QTimer also drops a tick already queued for it, because the queued call is posted
  // to the timer object.
  for (auto& [id, t] : timers_) {
    delete t;
    --timersInUse;
  }
  timers_.clear();
  detail::WindowWidget* w = widget_;
  widget_ = nullptr;
  // Both links are cut before hide(), so events it sets off no longer reach the window object.
  w->owner_ = nullptr;
  // A window of its own that held the keyboard hands it back to its owner's window, as the
  // system activates the owner of a closed dialog; the owner's focused child has it again.
  QWidget* owner = w->isWindow() ? w->parentWidget() : nullptr;
  // Read before hiding, since a hidden window is no longer the active one.
  const bool hadKeyboard = w->isActiveWindow();
  w->hide();
  if (owner && hadKeyboard) detail::ReturnKeyboardTo(owner->window());
  // Destroy may be running inside one of this widget's own event handlers, so deletion waits for
  // the event loop. Taking the widget off its parent keeps the parent's deletion from removing it
  // sooner.
  w->deleteLater();
  w->setParent(nullptr);
}

namespace detail {
void ReturnKeyboardTo(QWidget* window) {
  if (!window || !window->isVisible()) return;
  if (QApplication::activeWindow() != window) window->activateWindow();
  QPointer<QWidget> back = window;
  // The window serves as context, so the call lapses if it is deleted. By then a modal dialog may
  // have opened, and that one keeps the keyboard.
  QTimer::singleShot(0, back, [back] {
    if (back && back->isVisible() && !QApplication::activeModalWidget() && QApplication::activeWindow() != back)
      back->activateWindow();
  });
}
}  // namespace detail

void Window::BringToTop() {
  if (widget_) widget_->raise();
}

// The edge is left out: a 100 x 50 widget with a frame of 1 gives {0, 0, 98, 48}.
Rect Window::GetClientRect() const {
  if (!widget_) return {0, 0, 0, 0};
  QRect c = widget_->contentsRect();
  return {0, 0, c.width(), c.height()};
}

// Covers the widget with its drawn edge, but not the title bar and border the window system puts
// around a top-level window.
Rect Window::GetWindowRect() const {
  if (!widget_) return {};
  QPoint tl = widget_->mapToGlobal(QPoint(0, 0));
  return {tl.x(), tl.y(), tl.x() + widget_->width(), tl.y() + widget_->height()};
}

// With a frame of 4 and the widget at screen (100, 200), client (0, 0) maps to (104, 204);
// ScreenToClient reverses this. Without a widget both return the point unchanged.
Point Window::ClientToScreen(Point p) const {
  if (!widget_) return p;
  int f = widget_->frame_;
  QPoint g = widget_->mapToGlobal(QPoint(p.x + f, p.y + f));
  return {g.x(), g.y()};
}

Point Window::ScreenToClient(Point p) const {
  if (!widget_) return p;
  int f = widget_->frame_;
  QPoint l = widget_->mapFromGlobal(QPoint(p.x, p.y));
  return {l.x() - f, l.y() - f};
}

void Window::MoveWindow(int x, int y, int w, int h, bool repaint) {
  // Stored even without a widget, so that a later Create uses this place and size.
  Attr.X = x; Attr.Y = y; Attr.W = w; Attr.H = h;
  if (!widget_) return;
  widget_->setGeometry(x, y, std::max(w, 1), std::max(h, 1));
  QRect c = widget_->contentsRect();
  ResizeSurface(c.width(), c.height());  // hidden widgets get their resize event only when shown
  if (repaint) Invalidate(true);
}

void Window::SetWindowPos(int x, int y, int w, int h, unsigned flags) {
  if (!(flags & SWP_NOMOVE)) { Attr.X = x; Attr.Y = y; }
  if (!(flags & SWP_NOSIZE)) { Attr.W = w; Attr.H = h; }
  if (!widget_) return;
  QRect g = widget_->geometry();
  if (widget_->isWindow()) g = QRect(widget_->frameGeometry().topLeft(), widget_->size());
  if (!(flags & SWP_NOMOVE)) g.moveTo(x, y);
  if (!(flags & SWP_NOSIZE)) g.setSize(QSize(std::max(w, 1), std::max(h, 1)));
  // Moving and sizing never raise or activate the window here.
  widget_->setGeometry(g);
  QRect c = widget_->contentsRect();
  ResizeSurface(c.width(), c.height());
  if (!(flags & SWP_NOREDRAW)) Invalidate(true);
}

// Asks the enclosing top-level window, so a child inside a minimised frame counts as iconic too.
bool Window::IsIconic() const {
  if (!widget_) return false;
  return widget_->window()->isMinimized();
}

bool Window::IsWindowVisible() const { return widget_ && widget_->isVisible(); }

// Maximising, minimising and restoring apply to top-level windows. A child is simply shown for
// maximise and restore, and left alone for minimise.
void Window::ShowWindow(int cmd) {
  if (!widget_) return;
  switch (cmd) {
    case SW_HIDE: widget_->hide(); break;
    case SW_SHOWMAXIMIZED:
      if (widget_->isWindow()) widget_->showMaximized();
      else widget_->show();
      break;
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE:
      if (widget_->isWindow()) widget_->showMinimized();
      break;
    case SW_SHOWNOACTIVATE:
      widget_->setAttribute(Qt::WA_ShowWithoutActivating);
      widget_->show();
      break;
    case SW_RESTORE:
      if (widget_->isWindow()) widget_->showNormal();
      else widget_->show();
      break;
    default: widget_->show(); break;
  }
}

void Window::SetCaption(const std::string& title) {
  title_ = title;
  if (widget_) widget_->setWindowTitle(QString::fromStdString(title));
}

void Window::SetIcon(int resourceId) {
  iconId_ = resourceId;
  if (widget_) widget_->setWindowIcon(LoadIcon(resourceId));
}

void Window::SetCursor(int resourceId) {
  cursorId_ = resourceId;
  if (widget_) {
    if (resourceId) widget_->setCursor(LoadCursor(resourceId));
    else widget_->unsetCursor();
  }
}

// The erase request only accumulates: Invalidate(false) after Invalidate(true) still erases. Qt
// merges several update() calls into one later paint event.
void Window::Invalidate(bool erase) {
  invalid_ = true;
  if (erase) erasePending_ = true;
  if (widget_) widget_->update();
}

void Window::InvalidateRect(const Rect& r, bool erase) {
  (void)r;  // the whole client area is painted; handlers clip themselves
  Invalidate(erase);
}

// The handler runs now, but the copy to the screen follows with the next paint event. The handler
// may destroy the window, hence the second test.
void Window::UpdateWindow() {
  if (!widget_ || !invalid_) return;
  PaintIfInvalid();
  if (widget_) widget_->update();
}

void Window::PaintIfInvalid() {
  if (!invalid_ || inPaint_ || !widget_) return;
  // Cleared before the handler runs, so an Invalidate made inside it asks for another pass instead
  // of being lost. inPaint_ blocks re-entry from a nested event loop.
  invalid_ = false;
  inPaint_ = true;
  Msg m{this, WM_PAINT, 0, {}, {}};
  if (!Application::PreDispatch(m)) Application::Guard([this] { EvPaint(); });
  inPaint_ = false;
}

void Window::SetBkgndColor(COLORREF c) {
  hasBackground_ = true;
  background_ = c;
  // BackgroundColour prefers an element of 0 or more, so the plain colour counts only once this is
  // back at -1. The setters do not repaint; the change shows at the next erase.
  backgroundElement_ = -1;
}
void Window::SetBkgndSysColor(int element) {
  hasBackground_ = true;
  backgroundElement_ = element;
}
COLORREF Window::BackgroundColour() const {
  return backgroundElement_ >= 0 ? GetSysColor(backgroundElement_) : background_;
}
void Window::SetNoBackground() { hasBackground_ = false; }

void Window::SetFocus() {
  if (!widget_) return;
  widget_->setFocus(Qt::OtherFocusReason);
  // Without a window manager nothing activates the program's window: taking the focus does,
  // unless a modal dialog or another window of the program has the keyboard.
  // Done from the event loop: the chart takes the focus while it paints, and activation
  // must not paint the window again inside its own paint.
  if (QApplication::activeWindow() || QApplication::activeModalWidget()) return;
  QPointer<QWidget> top = widget_->window();
  // The conditions are tested again when the call runs, as another window may have become active
  // meanwhile.
  QTimer::singleShot(0, top, [top] {
    if (top && top->isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget())
      top->activateWindow();
  });
}
bool Window::HasFocus() const { return widget_ && widget_->hasFocus(); }
// Walks up from Qt's focus widget, so focus in a control inside a window reports that window.
Window* Window::GetFocus() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* ww = dynamic_cast<detail::WindowWidget*>(w)) return ww->owner_;
  return nullptr;
}

void Window::SetTimerLimitForTesting(int limit) { timerLimit = limit; }

// Needs a created window. An id already running is restarted with the new interval and takes
// nothing from the limit; only a new id can be refused for it.
bool Window::SetTimer(int id, int milliseconds) {
  if (!widget_) return false;
  auto it = timers_.find(id);
  if (it == timers_.end()) {
    if (timersInUse >= timerLimit) return false;
    QTimer* t = new QTimer();
    ++timersInUse;
    // The tick is handed on through the queue so that the timer's own activation has ended
    // when the handler runs: a modal loop opened by the handler then still gets the next
    // ticks (re-entering the handler), as window timers do. One tick waits at most.
    QObject::connect(t, &QTimer::timeout, t, [this, id, t] {
      if (t->property("pending").toBool()) return;
      t->setProperty("pending", true);
      QMetaObject::invokeMethod(t, [this, id, t] {
        // Cleared before the handler, so a modal loop opened there can queue the next tick.
        // Nothing touches t after DeliverTimer, because the handler may kill this very timer.
        t->setProperty("pending", false);
        DeliverTimer(id);
      }, Qt::QueuedConnection);
    });
    it = timers_.emplace(id, t).first;
  }
  // Intervals below 10 ms are raised to 10, so 0 does not turn into a timer that fires on every
  // pass of the event loop.
  it->second->start(std::max(milliseconds, 10));
  return true;
}

bool Window::KillTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  delete it->second;
  --timersInUse;
  timers_.erase(it);
  return true;
}

// PreDispatch sees the tick first; when it returns true the message counts as handled and EvTimer
// is not called.
void Window::DeliverTimer(int id) {
  Msg m{this, WM_TIMER, static_cast<uintptr_t>(id), {}, {}};
  if (Application::PreDispatch(m)) return;
  Application::Guard([this, id] { EvTimer(id); });
}

// Constructing the PaintDC performs the pending erase and clears the request. An override that
// uses no PaintDC leaves the request standing.
void Window::EvPaint() {
  PaintDC dc(*this);
  Paint(dc, dc.Erase(), dc.PaintRect());
}

void Window::Paint(DC&, bool, const Rect&) {}

void Window::EvSize(unsigned, Size) {}

void Window::EvMouseMove(unsigned modKeys, Point p) {
  if (Application* app = Application::Current()) app->EvMouseMove(modKeys, p);
}

QImage* Window::Surface() { return surface_.get(); }
QWidget* Window::Widget() const { return widget_; }

// The surface object stays the same for the window's life (kept DCs point at it); only its
// pixels are replaced, after every DC on it has ended its painting.
void Window::ResizeSurface(int w, int h) {
  // A QImage with no width or height is null and cannot be painted on, so 1 x 1 is the smallest
  // surface.
  w = std::max(w, 1);
  h = std::max(h, 1);
  // A move or resize can ask for the same size twice, directly and through the resize event; the
  // second request ends here.
  if (surface_ && surface_->width() == w && surface_->height() == h) return;
  QImage next(w, h, QImage::Format_RGB32);
  COLORREF bg = hasBackground_ ? ResolveColour(BackgroundColour()) : 0;
  next.fill(QColor(GetRValue(bg), GetGValue(bg), GetBValue(bg)));
  if (surface_) {
    // Pending drawing must reach the old pixels before they are copied. Going from 200 x 100 to
    // 300 x 80 keeps the top left 200 x 80 and leaves a strip 100 wide in the background colour,
    // or black without one.
    for (DC* dc : dcs_) dc->Flush();
    QPainter p(&next);
    p.drawImage(0, 0, *surface_);
    p.end();
    *surface_ = next;
  } else {
    surface_ = std::make_unique<QImage>(next);
  }
}

// Many drawing calls share one queued update until paintEvent clears the flag. Inside the paint
// handler none is needed, as the copy to the screen follows anyway.
void Window::SurfaceChanged() {
  if (widget_ && !inPaint_ && !updateQueued_) {
    updateQueued_ = true;
    widget_->update();
  }
}

Window* Window::FromWidget(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* ww = dynamic_cast<detail::WindowWidget*>(w)) return ww->owner_;
  return nullptr;
}

// Gives null over other programs and over widgets that do not sit inside one of these windows.
Window* Window::FromPoint(Point screen) {
  QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y));
  for (; w; w = w->parentWidget())
    if (auto* ww = dynamic_cast<detail::WindowWidget*>(w)) return ww->owner_;
  return nullptr;
}

// ---- DCs on a window ----

PaintDC::PaintDC(Window& w) : DC(w.Surface()), window_(w), erase_(false), rect_(w.GetClientRect()) {
  // A kept DC still painting on the surface gives its painter up as this one begins to draw
  // (the DC layer hands a surface's painter over).
  w.dcs_.push_back(this);
  // With a background the area is filled here and erase_ stays false. Without one erase_ becomes
  // true, which tells the handler that the old pixels are still there. The request is used up
  // either way.
  if (w.erasePending_) {
    if (w.hasBackground_) {
      Brush bg(w.BackgroundColour());
      FillRect(rect_, &bg);
    } else {
      erase_ = true;
    }
    w.erasePending_ = false;
  }
}

// Flushes first so the drawing lands on the surface, then leaves the list so ResizeSurface no
// longer reaches this DC.
PaintDC::~PaintDC() {
  Flush();
  auto& v = window_.dcs_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

ClientDC::ClientDC(Window& w) : DC(w.Surface()), window_(&w) { w.dcs_.push_back(this); }

// The drawing is flushed before the update is requested. window_ is null if the window was deleted
// first, and then there is no list to leave.
ClientDC::~ClientDC() {
  Flush();
  Show();
  if (window_) {
    auto& v = window_->dcs_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

// Called from the window's destructor. With window_ null, a later Show from AfterDraw does
// nothing.
void ClientDC::DetachFromWindow() {
  window_ = nullptr;
  DC::DetachFromWindow();
}

void ClientDC::Show() {
  if (window_) window_->SurfaceChanged();
}

}  // namespace ui
