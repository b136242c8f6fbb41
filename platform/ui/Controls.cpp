/*
 * Implements dialog controls as host windows around an inner Qt widget, which MakeInner builds
 * when the window is set up. The control's own fields (text, check, items, position) can be set
 * before that widget exists: MakeInner fills the widget from them, and later setters update both.
 * User input arrives through Qt signals, changes the fields and reaches the parent Dialog as a
 * notification with the control's id. Flags such as setting_ and filling_ keep the program's own
 * changes from being taken for the user's. ApplyTemplate has to run before SetupWindow, because
 * the style bits and the control kind decide how the widget is built.
 */
#include "platform/ui/Controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/Dialog.h"
#include "platform/ui/SysColors.h"

namespace ui {
namespace {

// Texts are UTF-8 in std::string and UTF-16 in QString, so lengths taken on the two sides can
// differ; the text limits below count on the QString side.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Null when the parent is not a dialog; callers then skip the notification.
Dialog* DialogOf(Window* w) { return dynamic_cast<Dialog*>(w); }

// Check boxes and radio buttons as the templates were drawn for: a 13-pixel box and a small
// gap before the text. The platform style's wider box and gap cut short labels ("CPA").
class TemplateButtonStyle : public QProxyStyle {
 public:
  // Naming the base style gives the boxes the same look whatever style the platform would choose.
  TemplateButtonStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    switch (m) {
      case PM_IndicatorWidth: case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth: case PM_ExclusiveIndicatorHeight: return 13;
      case PM_CheckBoxLabelSpacing: case PM_RadioButtonLabelSpacing: return 2;
      default: return QProxyStyle::pixelMetric(m, o, w);
    }
  }
  // Must agree with pixelMetric, or the label is laid out in a different width than was reserved:
  // a text of 20 by 16 pixels gives 13 + 2 + 20 = 35 by 16. A box without text is 13 wide, with no
  // gap.
  QSize sizeFromContents(ContentsType t, const QStyleOption* o, const QSize& text, const QWidget* w) const override {
    if (t != CT_CheckBox && t != CT_RadioButton) return QProxyStyle::sizeFromContents(t, o, text, w);
    const int gap = text.width() > 0 ? 2 : 0;
    return {13 + gap + text.width(), std::max(13, text.height())};
  }
};

// QWidget::setStyle does not take ownership, so a single object can serve all check boxes and
// radio buttons.
QStyle* ButtonStyle() {
  static QStyle* style = new TemplateButtonStyle();  // lives as long as the process
  return style;
}

}  // namespace

// The guarded call captures the dialog and two numbers, not the control that sends them.
void SendNotify(Window* parent, int id, int code) {
  if (Dialog* d = DialogOf(parent)) Application::Guard([d, id, code] { d->EvCommand(id, code); });
}

// ---- Control ----

Control::Control(Window* parent, int id, const std::string& text) : Window(parent, text), text_(text) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE;
  // What shows around and behind a control's text is the dialog's face, in the current scheme.
  SetBkgndSysColor(COLOR_BTNFACE);
}

// The inner widget's signal handlers hold `this`, so they have to be cut before the object is
// gone.
Control::~Control() { Destroy(); }

void Control::ApplyTemplate(const ControlTemplate& t) {
  Attr.X = DialogUnitsToPixelsX(t.x);
  Attr.Y = DialogUnitsToPixelsY(t.y);
  // At least one pixel, so that a template entry of zero size still yields a window.
  Attr.W = std::max(DialogUnitsToPixelsX(t.w), 1);
  Attr.H = std::max(DialogUnitsToPixelsY(t.h), 1);
  // Adds to the bits already set, so styles chosen before the template stay in force.
  Style |= t.style;
  // Just recorded here, like the hidden flag; SetupWindow applies both once there is a widget.
  if (t.style & CS_DISABLED) enabled_ = false;
  if (t.style & CS_HIDDEN) shown_ = false;
  // A text given to the constructor wins over the template's.
  if (text_.empty() && !t.text.empty()) text_ = t.text;
  SetCaption(text_);
}

void Control::SetupWindow() {
  Window::SetupWindow();
  QWidget* host = Widget();
  inner_ = MakeInner(host);
  if (inner_) {
    inner_->setGeometry(0, 0, host->width(), host->height());
    inner_->show();
    // Focus given to the host passes on to the inner widget. The host copies its policy, so a
    // control that takes no focus is skipped as a whole.
    host->setFocusProxy(inner_);
    host->setFocusPolicy(inner_->focusPolicy());
  } else {
    host->setFocusPolicy(Qt::NoFocus);
  }
  // Catches up with EnableWindow and Show calls made before the widget existed.
  host->setEnabled(enabled_);
  if (!shown_) host->hide();
}

// After this the control lives on without a widget: with inner_ null the setters still update the
// fields and leave Qt alone. A second call skips straight to the base class.
void Control::Destroy() {
  if (inner_) {
    // The widgets go later (deleteLater); nothing of theirs may call this object any more.
    for (QObject* o : inner_->findChildren<QObject*>()) QObject::disconnect(o, nullptr, nullptr, nullptr);
    QObject::disconnect(inner_, nullptr, nullptr, nullptr);
    inner_ = nullptr;
  }
  Window::Destroy();
}

void Control::EvSize(unsigned, Size size) {
  if (inner_) inner_->setGeometry(0, 0, size.cx, size.cy);
}

void Control::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) {
  // Enter and Escape belong to the dialog (default button, cancel).
  if (key == VK_RETURN || key == VK_ESCAPE)
    if (Dialog* d = DialogOf(GetParent())) d->EvKeyDown(key, repeatCount, flags);
}

// Remembers the wish even without a widget; SetupWindow reads it later. Show works the same way.
void Control::EnableWindow(bool enable) {
  enabled_ = enable;
  if (Widget()) Widget()->setEnabled(enable);
}

void Control::Show(bool show) {
  shown_ = show;
  if (Widget()) Widget()->setVisible(show);
}

std::string Control::GetText() const { return text_; }
void Control::SetText(const std::string& text) {
  text_ = text;
  SetCaption(text);
}

void Control::Notify(int code) { SendNotify(GetParent(), GetId(), code); }

// ---- Static ----

QWidget* Static::MakeInner(QWidget* host) {
  // The etched line is a QFrame, not a QLabel, so SetText later keeps its text without showing it.
  if (Style & SS_ETCHEDHORZ) {
    auto* line = new QFrame(host);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setFocusPolicy(Qt::NoFocus);
    return line;
  }
  auto* l = new QLabel(Q(text_), host);
  // Otherwise QLabel would guess the format, and a text such as "<b>" could be read as markup
  // instead of being shown.
  l->setTextFormat(Qt::PlainText);
  Qt::Alignment a = Qt::AlignTop;
  // SS_CENTER is tested first and so wins if both bits are set; without either the text is
  // left-aligned.
  a |= (Style & SS_CENTER) ? Qt::AlignHCenter : (Style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(a);
  l->setFocusPolicy(Qt::NoFocus);
  return l;
}

void Static::SetText(const std::string& text) {
  Control::SetText(text);
  if (auto* l = qobject_cast<QLabel*>(Inner())) {
    l->setText(Q(text));
    if (Dialog* d = DialogOf(GetParent())) d->FitWidthToTextLater(GetId());
  }
}

// ---- Edit ----

Edit::Edit(Window* parent, int id, int textLimit) : Control(parent, id), limit_(textLimit) {}

void Edit::ApplyTemplate(const ControlTemplate& t) {
  std::string keep = text_;
  Control::ApplyTemplate(t);
  // The template's text is the edit's first content.
  text_ = keep.empty() ? t.text : keep;
}

// The limit holds back typing only: text set by the program (an up-down writing "-12" into a
// two-character field) stands whole, as the system's edits keep it.
void Edit::SetTextLimit(int limit) { limit_ = limit; }

// Number fields keep the digits 0 to 9 and drop signs, points and letters: "-1a2" becomes "12".
// Upper-casing comes second and applies to whatever is left.
std::string Edit::Filter(const std::string& typed) const {
  QString s = Q(typed);
  if (Style & ES_NUMBER) {
    QString digits;
    for (QChar c : s)
      if (c >= '0' && c <= '9') digits += c;
    s = digits;
  }
  if (Style & ES_UPPERCASE) s = s.toUpper();
  return s.toStdString();
}

// Acts as if the text were typed at the end of the field. Characters beyond the limit are dropped
// one by one, and EN_CHANGE is sent from here because SetText sends none.
void Edit::Type(const std::string& text) {
  QString s = Q(Filter(text));
  QString now = Q(GetText());
  for (QChar c : s)
    if (limit_ <= 1 || now.size() < limit_ - 1) now += c;
  SetText(now.toStdString());
  Notify(EN_CHANGE);
}

// Stored notes may end their lines with CR LF: the pane shows lines, the text keeps its ends.
std::string Edit::Lines(const std::string& text) {
  // Remembered so that WithLineEnds can restore the pairs: "a\r\nb" is shown as "a\nb" and read
  // back as "a\r\nb". A CR without an LF after it is kept.
  if (text.find("\r\n") != std::string::npos) crlf_ = true;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string Edit::WithLineEnds(const std::string& text) const {
  if (!crlf_) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The widget holds the current text while it exists; text_ answers before setup and after Destroy.
std::string Edit::GetText() const {
  if (auto* e = qobject_cast<QLineEdit*>(Inner())) return e->text().toStdString();
  if (auto* m = qobject_cast<QPlainTextEdit*>(Inner())) return WithLineEnds(m->toPlainText().toStdString());
  return text_;
}

// Sends no notification: a caller that wants the dialog to know, such as Type or UpDown::Step,
// sends EN_CHANGE itself.
void Edit::SetText(const std::string& text) {
  text_ = text;
  if (auto* e = qobject_cast<QLineEdit*>(Inner())) {
    setting_ = true;
    e->setText(Q(text));
    // A field shows its text from the start, as the system's edit does after a new text.
    e->setCursorPosition(0);
    setting_ = false;
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(Inner())) {
    // QPlainTextEdit emits textChanged for the program's texts too; the flag stops the handler
    // from sending EN_CHANGE for them.
    setting_ = true;
    m->setPlainText(Q(Lines(text)));
    m->moveCursor(QTextCursor::Start);
    setting_ = false;
  }
}

QWidget* Edit::MakeInner(QWidget* host) {
  if (Style & ES_MULTILINE) {
    // A text of several lines (the facts of a stored object, a note): shown line by line
    // from its start, wrapped at the pane's edge and scrolled vertically.
    auto* m = new QPlainTextEdit(host);
    m->setReadOnly((Style & ES_READONLY) != 0);
    // Filled before the signal is connected, so the first content is not reported. Lines also
    // notes here whether the text came with CR LF.
    m->setPlainText(Q(Lines(text_)));
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [this, m] {
      if (setting_) return;
      QString now = m->toPlainText();
      // Cuts at the end of the text, wherever the user typed: a limit of 5 keeps the first four
      // characters. A line end counts as one character, since the pane's text has no CR.
      if (limit_ > 1 && now.size() > limit_ - 1) {
        now.truncate(limit_ - 1);
        // Putting the cut text back fires textChanged again; the flag ends that inner call at
        // once.
        setting_ = true;
        m->setPlainText(now);
        m->moveCursor(QTextCursor::End);
        setting_ = false;
      }
      // text_ is kept in its stored form, with the original line ends, so it stays right once the
      // widget is gone.
      text_ = WithLineEnds(now.toStdString());
      Notify(EN_CHANGE);
    });
    return m;
  }
  auto* e = new QLineEdit(host);
  e->setFrame(true);
  if (Style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
  if (Style & ES_READONLY) e->setReadOnly(true);
  e->setText(Q(text_));
  e->setFocusPolicy(Qt::StrongFocus);
  // Typed text goes through the same rules as Type: digits only, upper case.
  QObject::connect(e, &QLineEdit::textEdited, e, [this, e](const QString& now) {
    QString filtered = Q(Filter(now.toStdString()));
    // text_ still holds what the field showed before this edit, which makes it the text to go back
    // to.
    const QString before = Q(text_);
    // Refuses an edit that goes over the limit and makes the text longer; an overlong text set by
    // the program can thus still be shortened. With a limit of 3, typing a 9 inside "12" gives
    // "192", which is put back to "12" without EN_CHANGE.
    if (limit_ > 1 && filtered.size() > limit_ - 1 && filtered.size() > before.size()) {
      // setText moves the cursor to the end, so its place is worked out first: after "192" it
      // stands at 2, and 2 - (3 - 2) = 1 is where it was before the key.
      int cursor = e->cursorPosition() - static_cast<int>(now.size() - before.size());
      e->setText(before);
      e->setCursorPosition(std::max(cursor, 0));
      return;
    }
    // Characters removed by the filter pull the cursor back by as many places: "1a2" with the
    // cursor at 2 becomes "12" with the cursor at 1. setText does not emit textEdited, so this
    // handler is not entered again.
    if (filtered != now) {
      int cursor = e->cursorPosition() - static_cast<int>(now.size() - filtered.size());
      e->setText(filtered);
      e->setCursorPosition(std::max(cursor, 0));
    }
    text_ = filtered.toStdString();
    Notify(EN_CHANGE);
  });
  return e;
}

// ---- Button ----

void Button::ApplyTemplate(const ControlTemplate& t) {
  Control::ApplyTemplate(t);
  default_ = t.kind == ControlKind::DefPushButton;
}

// Both the user's click and the program's call come through here; the enabled test matters for the
// latter, as Qt does not emit clicked for a disabled button.
void Button::Click() {
  if (!IsWindowEnabled()) return;
  Notify(BN_CLICKED);
}

void Button::SetText(const std::string& text) {
  Control::SetText(text);
  if (auto* b = qobject_cast<QPushButton*>(Inner())) b->setText(Q(text));
}

QWidget* Button::MakeInner(QWidget* host) {
  auto* b = new QPushButton(Q(text_), host);
  b->setDefault(default_);
  // With autoDefault on, a focused button in a QDialog would become the default one; here default_
  // from the template alone decides.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
  return b;
}

// ---- CheckBox and RadioButton ----

void CheckBox::ApplyTemplate(const ControlTemplate& t) {
  Control::ApplyTemplate(t);
  // The radio kind is listed too, because RadioButton takes its template through this method.
  auto_ = t.kind == ControlKind::AutoCheckBox || t.kind == ControlKind::Auto3State ||
          t.kind == ControlKind::AutoRadioButton;
  threeState_ = t.kind == ControlKind::Auto3State;
}

// The state is 0 clear, 1 checked or 2 grey, and other values are pulled to the nearest: 5 becomes
// 2. Sends no notification.
void CheckBox::SetCheck(int state) {
  check_ = std::clamp(state, 0, 2);
  ShowCheck();
}

void CheckBox::ShowCheck() {
  if (auto* b = qobject_cast<QAbstractButton*>(Inner())) {
    QSignalBlocker block(b);
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
      // A two-state box can be set grey by the program; it has three states just as long as it is
      // grey and is back to two with the next SetCheck.
      c->setTristate(threeState_ || check_ == BF_GRAYED);
      c->setCheckState(check_ == BF_CHECKED ? Qt::Checked : check_ == BF_GRAYED ? Qt::PartiallyChecked : Qt::Unchecked);
    } else {
      // The radio button's branch: it has no grey state, so grey shows as not checked.
      b->setChecked(check_ == BF_CHECKED);
    }
  }
}

// Qt has already switched the widget when this runs, but the new state is worked out from check_
// and written over it. A box that is not automatic is put back to check_, and it is up to the
// dialog to change it on BN_CLICKED.
void CheckBox::Click() {
  if (!IsWindowEnabled()) return;
  // Automatic three-state boxes go clear -> checked -> grey -> clear, as the system's do.
  if (auto_) SetCheck(threeState_ ? (check_ == BF_UNCHECKED ? BF_CHECKED : check_ == BF_CHECKED ? BF_GRAYED : BF_UNCHECKED)
                                  : (check_ == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED));
  else ShowCheck();
  Notify(BN_CLICKED);
}

void CheckBox::SetText(const std::string& text) {
  Control::SetText(text);
  if (auto* b = qobject_cast<QAbstractButton*>(Inner())) b->setText(Q(text));
}

QWidget* CheckBox::MakeInner(QWidget* host) {
  auto* c = new QCheckBox(Q(text_), host);
  c->setStyle(ButtonStyle());
  c->setFocusPolicy(Qt::StrongFocus);
  // clicked comes from the user's clicks and not from setCheckState, so SetCheck cannot lead back
  // into Click.
  QObject::connect(c, &QCheckBox::clicked, c, [this] { Click(); });
  c->setTristate(threeState_ || check_ == BF_GRAYED);
  c->setCheckState(check_ == BF_CHECKED ? Qt::Checked : check_ == BF_GRAYED ? Qt::PartiallyChecked : Qt::Unchecked);
  return c;
}

void RadioButton::ApplyTemplate(const ControlTemplate& t) { CheckBox::ApplyTemplate(t); }

// Clears the rest of the group, then checks this button, and notifies last, so the dialog's
// handler finds the group settled. The others change without notifications of their own.
void RadioButton::Click() {
  if (!IsWindowEnabled()) return;
  if (auto_) {
    if (Dialog* d = DialogOf(GetParent()))
      for (RadioButton* other : d->RadioGroupOf(*this))
        if (other != this) other->SetCheck(BF_UNCHECKED);
    SetCheck(BF_CHECKED);
  } else {
    // Undoes Qt's own switching, since a button that is not automatic changes through SetCheck
    // alone.
    ShowCheck();
  }
  Notify(BN_CLICKED);
}

QWidget* RadioButton::MakeInner(QWidget* host) {
  auto* r = new QRadioButton(Q(text_), host);
  r->setStyle(ButtonStyle());
  // Each button lives in its own host widget; the group rule is ours (Click).
  r->setAutoExclusive(false);
  r->setChecked(check_ == BF_CHECKED);
  r->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(r, &QRadioButton::clicked, r, [this] { Click(); });
  return r;
}

// ---- GroupBox ----

QWidget* GroupBox::MakeInner(QWidget* host) {
  auto* g = new QGroupBox(Q(text_), host);
  g->setFocusPolicy(Qt::NoFocus);
  // The box is drawn around other controls; mouse events over it are passed on instead of stopping
  // at the frame.
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
  return g;
}

void GroupBox::SetText(const std::string& text) {
  Control::SetText(text);
  if (auto* g = qobject_cast<QGroupBox*>(Inner())) g->setTitle(Q(text));
}

// ---- ListBox ----

int ListBox::AddString(const std::string& s) { return InsertString(s, -1); }

// An index outside the list appends, which is how AddString uses it with -1. Returns the place the
// entry got.
int ListBox::InsertString(const std::string& s, int index) {
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, s);
  // Keeps the same entry selected: with entry 2 selected, an insertion at 1 moves the selection to
  // 3.
  if (sel_ >= index) ++sel_;
  Refill();
  return index;
}

// Returns the number of entries left, or -1 for an index outside the list. Deleting the selected
// entry leaves nothing selected, and no notification is sent.
int ListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return -1;
  items_.erase(items_.begin() + index);
  if (sel_ == index) sel_ = -1;
  else if (sel_ > index) --sel_;
  Refill();
  return GetCount();
}

void ListBox::ClearList() {
  items_.clear();
  sel_ = -1;
  Refill();
}

std::string ListBox::GetString(int index) const {
  if (index < 0 || index >= GetCount()) return std::string();
  return items_[index];
}

// An index outside the list clears the selection. The dialog is not told; Choose is the path that
// notifies.
void ListBox::SetSelIndex(int index) {
  sel_ = (index >= 0 && index < GetCount()) ? index : -1;
  if (auto* l = qobject_cast<QListWidget*>(Inner())) {
    filling_ = true;
    l->setCurrentRow(sel_);
    filling_ = false;
  }
}

// Stands for the user's pick. LBN_SELCHANGE is sent if the selection really moved, while
// LBN_DBLCLK follows a double click even on the selected entry.
void ListBox::Choose(int index, bool doubleClick) {
  if (!IsWindowEnabled() || index < 0 || index >= GetCount()) return;
  // Compared before SetSelIndex overwrites sel_.
  bool changed = sel_ != index;
  SetSelIndex(index);
  if (changed) Notify(LBN_SELCHANGE);
  if (doubleClick) Notify(LBN_DBLCLK);
}

void ListBox::Refill() {
  auto* l = qobject_cast<QListWidget*>(Inner());
  if (!l) return;
  // Clearing and filling move the widget's current row; without the flag the row handler would
  // overwrite sel_ and send LBN_SELCHANGE.
  filling_ = true;
  l->clear();
  for (const std::string& s : items_) l->addItem(Q(s));
  // Comes after the entries are back, as a row can be selected only once it exists.
  l->setCurrentRow(sel_);
  filling_ = false;
}

QWidget* ListBox::MakeInner(QWidget* host) {
  auto* l = new QListWidget(host);
  l->setFocusPolicy(Qt::StrongFocus);
  // A long entry (a chart object's name) is shown whole, the list scrolls sideways for it.
  l->setTextElideMode(Qt::ElideNone);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (const std::string& s : items_) l->addItem(Q(s));
  l->setCurrentRow(sel_);
  QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
    // sel_ is the reference: a row it already holds is no change and is not reported.
    if (filling_ || row == sel_) return;
    sel_ = row;
    Notify(LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this] { Notify(LBN_DBLCLK); });
  return l;
}

// ---- ComboBox ----

int ComboBox::AddString(const std::string& s) {
  items_.push_back(s);
  Refill();
  return GetCount() - 1;
}

// Puts the one entry into the widget in place, where AddString rebuilds the list through Refill.
// The selection moves along as in ListBox.
int ComboBox::InsertString(const std::string& s, int index) {
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, s);
  if (sel_ >= index) ++sel_;
  if (auto* c = qobject_cast<QComboBox*>(Inner())) {
    filling_ = true;
    c->insertItem(index, Q(s));
    // QComboBox selects the first entry put into an empty box by itself; this sets it back to
    // sel_, which may be -1 for none.
    c->setCurrentIndex(sel_);
    filling_ = false;
  }
  return index;
}

void ComboBox::ShowDropDown(bool show) {
  auto* c = qobject_cast<QComboBox*>(Inner());
  if (!c) return;
  if (show) c->showPopup();
  else c->hidePopup();
}

bool ComboBox::GetDroppedState() const {
  auto* c = qobject_cast<QComboBox*>(Inner());
  return c && c->view() && c->view()->isVisible();
}

void ComboBox::ClearList() {
  items_.clear();
  sel_ = -1;
  Refill();
}

std::string ComboBox::GetString(int index) const {
  if (index < 0 || index >= GetCount()) return std::string();
  return items_[index];
}

void ComboBox::SetSelIndex(int index) {
  sel_ = (index >= 0 && index < GetCount()) ? index : -1;
  if (auto* c = qobject_cast<QComboBox*>(Inner())) {
    filling_ = true;
    c->setCurrentIndex(sel_);
    filling_ = false;
  }
}

// Stands for the user's pick and notifies if the selection moved; SetSelIndex alone is silent.
void ComboBox::Choose(int index) {
  if (!IsWindowEnabled() || index < 0 || index >= GetCount()) return;
  bool changed = sel_ != index;
  SetSelIndex(index);
  if (changed) Notify(CBN_SELCHANGE);
}

void ComboBox::Refill() {
  auto* c = qobject_cast<QComboBox*>(Inner());
  if (!c) return;
  filling_ = true;
  c->clear();
  for (const std::string& s : items_) c->addItem(Q(s));
  // Restores the selection after the refill, including -1, because the box picks its first entry
  // on its own.
  c->setCurrentIndex(sel_);
  filling_ = false;
}

QWidget* ComboBox::MakeInner(QWidget* host) {
  auto* c = new QComboBox(host);
  c->setFocusPolicy(Qt::StrongFocus);
  for (const std::string& s : items_) c->addItem(Q(s));
  c->setCurrentIndex(sel_);
  // activated is sent for the user's choice, also when the same entry is picked again, so the
  // comparison with sel_ decides whether to notify.
  QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this](int index) {
    if (filling_) return;
    bool changed = index != sel_;
    sel_ = index;
    if (changed) Notify(CBN_SELCHANGE);
  });
  return c;
}

// ---- ScrollBar ----

void ScrollBar::SetRange(int minimum, int maximum) {
  min_ = std::min(minimum, maximum);
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, max_);
  ShowPosition();
}

void ScrollBar::SetPosition(int pos) {
  pos_ = std::clamp(pos, min_, max_);
  ShowPosition();
}

void ScrollBar::ShowPosition() {
  if (auto* s = qobject_cast<QScrollBar*>(Inner())) {
    setting_ = true;
    // The range goes in before the value, since QScrollBar cuts a value to the range it has at
    // that moment.
    s->setRange(min_, max_);
    s->setSingleStep(line_);
    s->setPageStep(page_);
    s->setValue(pos_);
    setting_ = false;
  }
}

// Moves first and notifies afterwards, so the dialog gets the position already limited to the
// range: 95 with a page of 10 and a maximum of 100 arrives as 100. The notification goes out even
// if the position did not move.
void ScrollBar::Scroll(int code, int thumbPos) {
  if (!IsWindowEnabled()) return;
  switch (code) {
    case SB_LINEUP: SetPosition(pos_ - line_); break;
    case SB_LINEDOWN: SetPosition(pos_ + line_); break;
    case SB_PAGEUP: SetPosition(pos_ - page_); break;
    case SB_PAGEDOWN: SetPosition(pos_ + page_); break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: SetPosition(thumbPos); break;
    case SB_TOP: SetPosition(min_); break;
    case SB_BOTTOM: SetPosition(max_); break;
    // Codes not listed neither move the bar nor reach the dialog.
    default: return;
  }
  if (Dialog* d = DialogOf(GetParent())) {
    // Copied into locals so that the guarded call does not hold this control.
    int id = GetId(), pos = pos_;
    Application::Guard([d, id, code, pos] { d->EvScroll(id, code, pos); });
  }
}

QWidget* ScrollBar::MakeInner(QWidget* host) {
  auto* s = new QScrollBar((Style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, host);
  s->setRange(min_, max_);
  s->setSingleStep(line_);
  s->setPageStep(page_);
  s->setValue(pos_);
  s->setFocusPolicy(Qt::NoFocus);
  QObject::connect(s, &QAbstractSlider::actionTriggered, s, [this, s](int action) {
    if (setting_) return;
    // Translates Qt's actions into the scroll codes the dialog expects, so the widget and the
    // program share the path through Scroll.
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      default: return;
    }
    // actionTriggered comes before the value changes, but the slider position already holds the
    // place the user dragged to.
    int thumb = s->sliderPosition();
    // The slider moves itself after this signal; ours is the position that counts.
    Scroll(code, thumb);
    // Qt takes its value from the slider position after this handler, so pos_ is written there; a
    // position the dialog's handler set through SetPosition therefore holds.
    s->setSliderPosition(pos_);
  });
  return s;
}

// ---- UpDown ----

void UpDown::ApplyTemplate(const ControlTemplate& t) {
  Control::ApplyTemplate(t);
  // Without UDS_AUTOBUDDY the arrows write the number into the buddy; with it they do so only if
  // UDS_SETBUDDYINT is set as well.
  setsBuddy_ = (Style & UDS_SETBUDDYINT) != 0 || !(Style & UDS_AUTOBUDDY);
}

// The range may be given upside down, while std::clamp needs the lower bound first: in a range
// from 100 to 0, 120 becomes 100.
int UpDown::Clamp(int v) const { return std::clamp(v, std::min(lower_, upper_), std::max(lower_, upper_)); }

// Leaves pos_ and the buddy's text as they are; the next SetPos applies the new range.
void UpDown::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
}

// The buddy gets the limited number without a notification; Step sends one afterwards.
void UpDown::SetPos(int pos) {
  pos_ = Clamp(pos);
  if (buddy_ && setsBuddy_) buddy_->SetText(std::to_string(pos_));
}

// Order matters here: the dialog may take the step over, then the buddy's typed number becomes the
// start, then the position moves, and the change is reported last.
void UpDown::Step(int delta) {
  if (!IsWindowEnabled()) return;
  // The dialog sees the step first and may take it over (its own ladder of values).
  if (Dialog* d = DialogOf(GetParent()))
    if (d->EvUpDownDelta(GetId(), delta)) return;
  // The buddy's number is where a step starts: the user may have typed a new one.
  if (buddy_ && setsBuddy_) {
    std::string t = buddy_->GetText();
    try {
      size_t used = 0;
      int v = std::stoi(t, &used);
      // The text counts if it is a number to its end; "12a" leaves pos_ alone, as do an empty or
      // too large number, for which stoi throws. The value is limited only after the step: in a
      // range of 0 to 10, a typed 50 stepped by 1 gives 51 and ends as 10.
      if (used == t.size()) pos_ = v;
    } catch (...) {
    }
  }
  // A range given upside down steps the other way, as the system's arrows do.
  if (lower_ > upper_) delta = -delta;
  // Without a buddy the dialog hears of the step before the position moves; lastDelta_ is set
  // first so that it is valid during that call.
  if (!buddy_) {
    lastDelta_ = delta;
    SendNotify(GetParent(), GetId(), UDN_DELTAPOS);
  }
  SetPos(pos_ + delta);
  if (buddy_) {
    int id = buddy_->GetId();
    // Sent under the buddy's id, so to the dialog a step looks like a change typed into the field.
    SendNotify(GetParent(), id, EN_CHANGE);
  }
}

// Two arrow buttons stacked in a plain box that share its height; their clicks become StepUp and
// StepDown.
QWidget* UpDown::MakeInner(QWidget* host) {
  auto* box = new QWidget(host);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* up = new QToolButton(box);
  auto* down = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    // While an arrow is held down, clicked is emitted again and again, and each time makes a full
    // Step with its notifications.
    b->setAutoRepeat(true);
    // Keeps the focus where it is, for example in the number field, while the arrows are used.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(b);
  }
  QObject::connect(up, &QToolButton::clicked, box, [this] { StepUp(); });
  QObject::connect(down, &QToolButton::clicked, box, [this] { StepDown(); });
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace ui
