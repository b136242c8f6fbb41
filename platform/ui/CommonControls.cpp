/*
 * Wraps Qt's tab bar, slider and text edit as controls that keep their own state, so they can be
 * filled and read before the widget exists. MakeInner copies that state into a new widget, and
 * signals bring the user's changes back. A flag in each control marks changes made by code, so
 * their signals are not taken for the user's.
 */
#include "platform/ui/CommonControls.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <algorithm>

namespace ui {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The strip on top of a framed pane on which the pages' controls lie.
class TabBox : public QWidget {
 public:
  explicit TabBox(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)), pane(new QFrame(this)) {
    pane->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    bar->setExpanding(false);
    bar->setDrawBase(false);
    bar->raise();
  }
  void resizeEvent(QResizeEvent*) override {
    const int h = bar->sizeHint().height();
    bar->setGeometry(0, 0, width(), h);
    // The pane starts one pixel above the bar's lower edge, so the raised bar covers its top line.
    // With a bar of 24 in a height of 200, the pane starts at 23 and is 177 high.
    pane->setGeometry(0, h - 1, width(), std::max(height() - h + 1, 1));
  }
  QTabBar* bar;
  QFrame* pane;
};
}  // namespace

// ---- TabControl ----

int TabControl::Add(const std::string& name) {
  names_.push_back(name);
  if (auto* t = Bar()) {
    // Qt selects a tab by itself when the first one is added; the flag keeps that from reaching
    // the dialog as a user's choice.
    filling_ = true;
    t->addTab(Q(name));
    t->setCurrentIndex(sel_);
    filling_ = false;
  }
  return GetCount() - 1;
}

std::string TabControl::GetName(int index) const {
  return index >= 0 && index < GetCount() ? names_[index] : std::string();
}

void TabControl::SetSel(int index) {
  sel_ = index >= 0 && index < GetCount() ? index : -1;
  if (auto* t = Bar()) {
    filling_ = true;
    t->setCurrentIndex(sel_);
    filling_ = false;
  }
}

void TabControl::Choose(int index) {
  if (!IsWindowEnabled() || index < 0 || index >= GetCount() || index == sel_) return;
  // SetSel is silent, so the dialog hears of the change once, from the Notify below.
  SetSel(index);
  Notify(TCN_SELCHANGE);
}

QTabBar* TabControl::Bar() const { return Inner() ? static_cast<TabBox*>(Inner())->bar : nullptr; }

QWidget* TabControl::MakeInner(QWidget* host) {
  auto* box = new TabBox(host);
  QTabBar* t = box->bar;
  t->setFocusPolicy(Qt::StrongFocus);
  for (const std::string& n : names_) t->addTab(Q(n));
  t->setCurrentIndex(sel_);
  QObject::connect(t, &QTabBar::currentChanged, t, [this](int index) {
    if (filling_ || index == sel_) return;
    sel_ = index;
    Notify(TCN_SELCHANGE);
  });
  box->setFocusProxy(t);
  box->setFocusPolicy(Qt::StrongFocus);
  return box;
}

// ---- Slider ----

void Slider::SetRange(int minimum, int maximum) {
  // Bounds given in reverse are swapped, and the position is pulled into the new range.
  min_ = std::min(minimum, maximum);
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, max_);
  ShowPosition();
}

void Slider::SetPosition(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  ShowPosition();
}

void Slider::Drag(int pos) {
  if (!IsWindowEnabled()) return;
  pos = std::clamp(pos, min_, max_);
  // Adding half a tick before the division rounds to the nearest: from 0 with ticks of 10, 14
  // gives 10 and 15 gives 20. The clamp covers a range that ends between ticks: with a maximum of
  // 95, 95 rounds to 100 and returns to 95.
  if (snap_ && tic_ > 1) pos = std::clamp(min_ + (pos - min_ + tic_ / 2) / tic_ * tic_, min_, max_);
  SetPosition(pos);
}

void Slider::Place(const Rect& r) { MoveWindow(r.left, r.top, r.Width(), r.Height(), false); }

void Slider::ShowPosition() {
  if (auto* s = qobject_cast<QSlider*>(Inner())) {
    setting_ = true;
    // The range goes before the value, because the slider would clamp the new value to its old
    // range.
    s->setRange(min_, max_);
    s->setTickInterval(tic_);
    s->setSingleStep(tic_);
    s->setPageStep(tic_);
    s->setValue(pos_);
    setting_ = false;
  }
}

QWidget* Slider::MakeInner(QWidget* host) {
  auto* s = new QSlider(Qt::Horizontal, host);
  s->setTickPosition(QSlider::TicksBelow);
  s->setFocusPolicy(Qt::StrongFocus);
  s->setRange(min_, max_);
  s->setTickInterval(tic_);
  s->setSingleStep(tic_);
  s->setPageStep(tic_);
  s->setValue(pos_);
  QObject::connect(s, &QSlider::sliderReleased, s, [this, s] {
    if (!setting_) Drag(s->value());
  });
  // While the thumb is held, values are passed over and the release settles the position. Keys,
  // the wheel and clicks on the groove arrive here with the thumb up.
  QObject::connect(s, &QSlider::valueChanged, s, [this, s](int v) {
    if (setting_ || s->isSliderDown()) return;
    Drag(v);
  });
  return s;
}

// ---- NoteEdit ----

std::string NoteEdit::GetText() const {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Inner())) return e->toPlainText().toStdString();
  return text_;
}

void NoteEdit::SetText(const std::string& text) {
  QString s = Q(text);
  // The limit counts QString units, not UTF-8 bytes: "Prøv" is 4, though it takes 5 bytes in the
  // std::string.
  if (limit_ > 0 && s.size() > limit_) s.truncate(limit_);
  text_ = s.toStdString();
  modified_ = false;
  if (auto* e = qobject_cast<QPlainTextEdit*>(Inner())) {
    setting_ = true;
    e->setPlainText(s);
    setting_ = false;
  }
}

void NoteEdit::Type(const std::string& text) {
  if (!IsWindowEnabled()) return;
  QString now = Q(GetText()) + Q(text);
  if (limit_ > 0 && now.size() > limit_) now.truncate(limit_);
  SetText(now.toStdString());
  // Set after SetText, which clears the mark.
  modified_ = true;
}

QWidget* NoteEdit::MakeInner(QWidget* host) {
  auto* e = new QPlainTextEdit(host);
  // Filled before the signal is connected, so the starting text does not count as typing.
  e->setPlainText(Q(text_));
  e->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
    if (setting_) return;
    QString s = e->toPlainText();
    if (limit_ > 0 && s.size() > limit_) {
      // Putting the shortened text back raises textChanged again; the flag stops that inner call.
      // It also sends the cursor to the start, hence the move to the end.
      setting_ = true;
      s.truncate(limit_);
      e->setPlainText(s);
      e->moveCursor(QTextCursor::End);
      setting_ = false;
    }
    text_ = s.toStdString();
    modified_ = true;
  });
  return e;
}

}  // namespace ui
