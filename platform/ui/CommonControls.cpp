#include "platform/ui/CommonControls.h"

#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <algorithm>

namespace ui {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- TabControl ----

int TabControl::Add(const std::string& name) {
  names_.push_back(name);
  if (auto* t = qobject_cast<QTabBar*>(Inner())) {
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
  if (auto* t = qobject_cast<QTabBar*>(Inner())) {
    filling_ = true;
    t->setCurrentIndex(sel_);
    filling_ = false;
  }
}

void TabControl::Choose(int index) {
  if (!IsWindowEnabled() || index < 0 || index >= GetCount() || index == sel_) return;
  SetSel(index);
  Notify(TCN_SELCHANGE);
}

QWidget* TabControl::MakeInner(QWidget* host) {
  auto* t = new QTabBar(host);
  t->setExpanding(false);
  t->setDrawBase(true);
  t->setFocusPolicy(Qt::StrongFocus);
  for (const std::string& n : names_) t->addTab(Q(n));
  t->setCurrentIndex(sel_);
  QObject::connect(t, &QTabBar::currentChanged, t, [this](int index) {
    if (filling_ || index == sel_) return;
    sel_ = index;
    Notify(TCN_SELCHANGE);
  });
  return t;
}

// ---- Slider ----

void Slider::SetRange(int minimum, int maximum) {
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
  if (snap_ && tic_ > 1) pos = std::clamp(min_ + (pos - min_ + tic_ / 2) / tic_ * tic_, min_, max_);
  SetPosition(pos);
}

void Slider::Place(const Rect& r) { MoveWindow(r.left, r.top, r.Width(), r.Height(), false); }

void Slider::ShowPosition() {
  if (auto* s = qobject_cast<QSlider*>(Inner())) {
    setting_ = true;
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
  modified_ = true;
}

QWidget* NoteEdit::MakeInner(QWidget* host) {
  auto* e = new QPlainTextEdit(host);
  e->setPlainText(Q(text_));
  e->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
    if (setting_) return;
    QString s = e->toPlainText();
    if (limit_ > 0 && s.size() > limit_) {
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
