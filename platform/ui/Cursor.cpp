#include "platform/ui/Cursor.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

#include "platform/ui/Window.h"

namespace ui {
namespace {

// The display's pointer. Confinement keeps the pointer inside the rectangle by putting it
// back whenever it leaves (the display server gives a client no confinement of its own).
class RealCursor : public CursorService, public QObject {
 public:
  Point GetPos() override {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
  }
  void SetPos(Point s) override { QCursor::setPos(s.x, s.y); }
  void Clip(const Rect* r) override {
    if (r) {
      clip_ = *r;
      if (!installed_ && qApp) { qApp->installEventFilter(this); installed_ = true; }
      Confine();
    } else {
      clip_.reset();
    }
  }
  std::optional<Rect> GetClip() override { return clip_; }
  void SetWaitCursor(bool on) override {
    if (on == wait_ || !qApp) return;
    wait_ = on;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (clip_ && e->type() == QEvent::MouseMove) Confine();
    return false;
  }

 private:
  void Confine() {
    QPoint p = QCursor::pos();
    int x = std::clamp(p.x(), clip_->left, std::max(clip_->left, clip_->right - 1));
    int y = std::clamp(p.y(), clip_->top, std::max(clip_->top, clip_->bottom - 1));
    if (x != p.x() || y != p.y()) QCursor::setPos(x, y);
  }
  std::optional<Rect> clip_;
  bool installed_ = false;
  bool wait_ = false;
};

std::unique_ptr<CursorService>& Current() {
  static std::unique_ptr<CursorService> c = std::make_unique<RealCursor>();
  return c;
}

}  // namespace

CursorService& Cursor() { return *Current(); }

std::unique_ptr<CursorService> SetCursorService(std::unique_ptr<CursorService> service) {
  std::unique_ptr<CursorService> previous = std::move(Current());
  Current() = service ? std::move(service) : std::make_unique<RealCursor>();
  return previous;
}

void RecordingCursor::SetPos(Point screen) {
  if (clip_) {
    screen.x = std::clamp(screen.x, clip_->left, std::max(clip_->left, clip_->right - 1));
    screen.y = std::clamp(screen.y, clip_->top, std::max(clip_->top, clip_->bottom - 1));
  }
  pos_ = screen;
  calls.push_back({Call::SetPos, {screen.x, screen.y, screen.x, screen.y}});
  // As on the display, the move reaches the window under the pointer as a mouse move, and
  // only once the handler that moved the pointer has returned: a handler that moves the
  // pointer and then locks what the move would change must see its lock hold.
  if (Window* w = Window::FromPoint(screen)) {
    if (QWidget* widget = w->Widget()) {
      QPoint local = widget->mapFromGlobal(QPoint(screen.x, screen.y));
      QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseMove, QPointF(local), QPointF(screen.x, screen.y),
                                                          Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }
  }
}

void RecordingCursor::Clip(const Rect* screen) {
  if (screen) {
    clip_ = *screen;
    calls.push_back({Call::Clip, *screen});
  } else {
    clip_.reset();
    calls.push_back({Call::Release, {}});
  }
}

}  // namespace ui
