#include "platform/ui/Dialog.h"

#include "platform/ui/SysColors.h"

#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QTimer>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/os/MessageBox.h"

namespace ui {
namespace {

std::map<int, DialogTemplate>& Templates() {
  static std::map<int, DialogTemplate> t;
  return t;
}

Dialog::ModalDriver& Driver() {
  static Dialog::ModalDriver d;
  return d;
}

bool Headless() {
  const char* h = std::getenv("FEROLUND_HEADLESS");
  return h && *h && std::string(h) != "0";
}

// The system's close command of a dialog is its Cancel, never a CanClose.
class CloseFilter : public QObject {
 public:
  explicit CloseFilter(Dialog* d) : dialog_(d) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    e->ignore();
    Dialog* d = dialog_;
    Application::Guard([d] { d->EvCommand(os::IDCANCEL, BN_CLICKED); });
    return true;
  }

 private:
  Dialog* dialog_;
};

bool IsRadio(const Control* c) { return dynamic_cast<const RadioButton*>(c) != nullptr; }

}  // namespace

void RegisterDialogTemplate(DialogTemplate t) {
  int id = t.id;
  Templates()[id] = std::move(t);
}

const DialogTemplate* FindDialogTemplate(int id) {
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

Dialog::Dialog(Window* parent, int resourceId)
    : Window(parent), resourceId_(resourceId), template_(FindDialogTemplate(resourceId)) {
  Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  if (template_) {
    SetCaption(template_->caption);
    Attr.W = std::max(DialogUnitsToPixelsX(template_->w), 1);
    Attr.H = std::max(DialogUnitsToPixelsY(template_->h), 1);
  } else {
    Attr.W = 200;
    Attr.H = 100;
  }
  SetBkgndSysColor(COLOR_BTNFACE);
}

// Controls made from the template are children like any other: they go with the dialog.
Dialog::~Dialog() { Destroy(); }

void Dialog::PlaceWidget() {
  int x = 0, y = 0;
  if (template_ && (template_->style & DS_CENTER)) {
    EnsureQtApplication();
    QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                   : QRect(0, 0, 800, 600);
    x = area.x() + (area.width() - Attr.W) / 2;
    y = area.y() + (area.height() - Attr.H) / 2;
  } else {
    Point origin{0, 0};
    if (GetParent() && GetParent()->IsWindow()) origin = GetParent()->ClientToScreen({0, 0});
    x = origin.x + (template_ ? DialogUnitsToPixelsX(template_->x) : 0);
    y = origin.y + (template_ ? DialogUnitsToPixelsY(template_->y) : 0);
  }
  Attr.X = x;
  Attr.Y = y;
  Window::PlaceWidget();
  QWidget* w = Widget();
  QFont f("Arial");
  f.setPixelSize(11);
  w->setFont(f);
  if (modal_) w->setWindowModality(Qt::ApplicationModal);
  closeFilter_ = std::make_unique<CloseFilter>(this);
  w->installEventFilter(closeFilter_.get());
}

Control* Dialog::MakeControl(const ControlTemplate& t) {
  switch (t.kind) {
    case ControlKind::Static: return new Static(this, t.id);
    case ControlKind::Edit: return new Edit(this, t.id);
    case ControlKind::Button: case ControlKind::DefPushButton: return new Button(this, t.id);
    case ControlKind::CheckBox: case ControlKind::AutoCheckBox: case ControlKind::Auto3State:
      return new CheckBox(this, t.id);
    case ControlKind::RadioButton: case ControlKind::AutoRadioButton: return new RadioButton(this, t.id);
    case ControlKind::GroupBox: return new GroupBox(this, t.id);
    case ControlKind::ListBox: return new ListBox(this, t.id);
    case ControlKind::ComboBox: return new ComboBox(this, t.id);
    case ControlKind::ScrollBar: return new ScrollBar(this, t.id);
    case ControlKind::UpDown: return new UpDown(this, t.id);
    case ControlKind::Custom: return new Control(this, t.id);
  }
  return new Control(this, t.id);
}

void Dialog::InstantiateTemplate() {
  ordered_.clear();
  if (!template_) return;
  std::vector<Control*> aliases;
  for (Window* w : Children())
    if (auto* c = dynamic_cast<Control*>(w)) aliases.push_back(c);
  for (const ControlTemplate& t : template_->controls) {
    Control* c = nullptr;
    if (t.id > 0)
      for (Control* a : aliases)
        if (a->GetId() == t.id && !a->IsWindow()) { c = a; break; }
    if (!c) c = MakeControl(t);
    c->ApplyTemplate(t);
    ordered_.push_back(c);
  }
  // An up-down's buddy is the edit in front of it.
  for (size_t i = 1; i < ordered_.size(); ++i)
    if (auto* u = dynamic_cast<UpDown*>(ordered_[i]))
      if (!u->GetBuddy())
        if (auto* e = dynamic_cast<Edit*>(ordered_[i - 1])) u->SetBuddy(e);
}

void Dialog::SetupWindow() {
  InstantiateTemplate();
  FitTemplateTextWidths();
  // Creation in template order gives the stacking and the tab order of the template.
  for (Control* c : ordered_)
    if (!c->IsWindow()) c->Create();
  for (Control* c : ordered_)
    if (c->Widget()) c->Widget()->raise();
  QWidget* previous = nullptr;
  QWidget* first = nullptr;
  for (Control* c : ordered_) {
    QWidget* w = c->Inner();
    if (!w || w->focusPolicy() == Qt::NoFocus || !c->IsWindowEnabled()) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    else first = w;
    previous = w;
  }
  // Typing goes to the first control that takes the focus, as soon as the dialog shows.
  if (first) first->setFocus(Qt::OtherFocusReason);
  FitHeightToText();
  Window::SetupWindow();  // children the dialog's code made beyond the template
  TransferData(Transfer::SetData);
}

// The templates were laid out for the original system font, whose lines are lower than ours:
// a one-line bar of 6 dialog units cuts the tops and bottoms of its glyphs. A static meant for
// a line of text gets at least the height of a line, and a dialog too low for its statics
// grows downwards; every control keeps its place, so the template's order and placement stay.
void Dialog::FitHeightToText() {
  QWidget* self = Widget();
  if (!self || !template_) return;
  const int line = QFontMetrics(self->font()).height();
  const int textLine = DialogUnitsToPixelsY(8);
  int need = 0;
  for (Control* c : ordered_) {
    // Frame lines are statics too, one unit thin: they carry no text.
    if (!dynamic_cast<Static*>(c) || !c->Widget() || c->Attr.H < textLine || c->Attr.W < textLine / 2) continue;
    if (c->Attr.H < line) {
      c->Attr.H = line;
      c->Widget()->resize(c->Widget()->width(), line);
      if (c->Inner()) c->Inner()->resize(c->Inner()->width(), line);
    }
    need = std::max(need, c->Attr.Y + c->Attr.H);
  }
  const int client = GetClientRect().Height();
  if (need <= client) return;
  Attr.H += need - client;
  self->resize(self->width(), Attr.H);
}

// A text wider than its static or check box (an MMSI, a position with its hemisphere letter,
// a box's label in our wider font) widens the control into the free room beside it, never
// over a neighbour or past the dialog's edge: left-aligned controls grow to the right,
// right-aligned ones to the left, centred ones to both sides.
void Dialog::FitWidthToText(Control& c) {
  QWidget* inner = c.Inner();
  if (!c.Widget() || !inner || !Widget()) return;
  if (!WidenToText(c, inner->sizeHint().width())) return;
  c.Widget()->setGeometry(c.Attr.X, c.Attr.Y, c.Attr.W, c.Attr.H);
  inner->setGeometry(0, 0, c.Widget()->width(), c.Widget()->height());
}

// Template texts are fitted before the controls are made: a control moved once it shows
// would be painted again while the window under it may be painting.
void Dialog::FitTemplateTextWidths() {
  QWidget* self = Widget();
  if (!self) return;
  const QFontMetrics fm(self->font());
  for (Control* c : ordered_) {
    if (c->IsWindow() || c->GetText().empty()) continue;
    const bool box = dynamic_cast<CheckBox*>(c) != nullptr;  // radio buttons are check boxes too
    const QString text = QString::fromStdString(c->GetText());
    // Measured as the controls measure themselves: a box and its gap before a check box's text.
    WidenToText(*c, box ? fm.size(Qt::TextShowMnemonic, text).width() + 16 : fm.size(0, text).width() + 2);
  }
}

bool Dialog::WidenToText(Control& c, int needed) {
  const bool isStatic = dynamic_cast<Static*>(&c) != nullptr;
  if (!isStatic && !dynamic_cast<CheckBox*>(&c)) return false;
  if (c.GetText().empty() || needed <= c.Attr.W) return false;
  int leftRoom = c.Attr.X, rightRoom = GetClientRect().Width() - (c.Attr.X + c.Attr.W);
  for (Control* o : ordered_) {
    if (o == &c) continue;
    const bool rowsMeet = o->Attr.Y < c.Attr.Y + c.Attr.H && c.Attr.Y < o->Attr.Y + o->Attr.H;
    if (!rowsMeet) continue;
    if (o->Attr.X >= c.Attr.X + c.Attr.W) rightRoom = std::min(rightRoom, o->Attr.X - (c.Attr.X + c.Attr.W));
    else if (o->Attr.X + o->Attr.W <= c.Attr.X) leftRoom = std::min(leftRoom, c.Attr.X - (o->Attr.X + o->Attr.W));
  }
  leftRoom = std::max(leftRoom, 0);
  rightRoom = std::max(rightRoom, 0);
  const int grow = needed - c.Attr.W;
  int toLeft = 0, toRight = 0;
  if (isStatic && (c.Style & SS_RIGHT)) {
    toLeft = std::min(grow, leftRoom);
  } else if (isStatic && (c.Style & SS_CENTER)) {
    toLeft = std::min((grow + 1) / 2, leftRoom);
    toRight = std::min(grow - toLeft, rightRoom);
  } else {
    toRight = std::min(grow, rightRoom);
  }
  if (toLeft == 0 && toRight == 0) return false;
  c.Attr.X -= toLeft;
  c.Attr.W += toLeft + toRight;
  return true;
}

void Dialog::FitWidthToTextLater(int controlId) {
  QWidget* self = Widget();
  if (!self) return;
  if (std::find(pendingFits_.begin(), pendingFits_.end(), controlId) != pendingFits_.end()) return;
  pendingFits_.push_back(controlId);
  if (pendingFits_.size() > 1) return;
  QPointer<QWidget> widget = self;
  QTimer::singleShot(0, self, [this, widget] {
    // A dialog that is gone has left its widget without an owner.
    if (!widget || Window::FromWidget(widget) != this) return;
    std::vector<int> ids;
    ids.swap(pendingFits_);
    for (int id : ids) {
      if (id == kAllControls) {
        for (Control* c : ordered_) FitWidthToText(*c);
      } else if (Control* c = GetControl(id)) {
        FitWidthToText(*c);
      }
    }
  });
}

void Dialog::Destroy() {
  if (IsWindow() && closeFilter_) Widget()->removeEventFilter(closeFilter_.get());
  Window::Destroy();
  closeFilter_.reset();
  if (loop_ && !ended_) {
    ended_ = true;
    result_ = os::IDCANCEL;
    loop_->exit(0);
  }
}

Control* Dialog::GetControl(int id) const {
  for (Control* c : ordered_)
    if (c->GetId() == id) return c;
  for (Window* w : Children())
    if (auto* c = dynamic_cast<Control*>(w))
      if (c->GetId() == id) return c;
  return nullptr;
}

std::vector<RadioButton*> Dialog::RadioGroupOf(const RadioButton& button) const {
  std::vector<RadioButton*> group;
  size_t at = ordered_.size();
  for (size_t i = 0; i < ordered_.size(); ++i)
    if (ordered_[i] == &button) at = i;
  if (at == ordered_.size()) {
    group.push_back(const_cast<RadioButton*>(&button));
    return group;
  }
  size_t first = at;
  while (first > 0 && !(ordered_[first]->Style & CS_GROUP)) --first;
  for (size_t i = first; i < ordered_.size(); ++i) {
    if (i > first && (ordered_[i]->Style & CS_GROUP)) break;
    if (IsRadio(ordered_[i])) {
      auto* r = static_cast<RadioButton*>(ordered_[i]);
      if (r->IsAuto()) group.push_back(r);
    }
  }
  return group;
}

int Dialog::DefaultButtonId() const {
  for (Control* c : ordered_)
    if (auto* b = dynamic_cast<Button*>(c))
      if (b->IsDefault()) return b->GetId();
  if (Get<Button>(os::IDOK)) return os::IDOK;
  if (Get<Button>(os::IDCANCEL)) return os::IDCANCEL;
  return 0;
}

void Dialog::PressButton(int id) {
  if (auto* b = Get<Button>(id)) b->Click();
  else if (auto* c = Get<CheckBox>(id)) c->Click();
}

void Dialog::OnNotify(int id, int code, std::function<void()> handler) {
  notifyHandlers_.push_back({id, code, std::move(handler)});
}

void Dialog::EvCommand(int id, int notifyCode) {
  for (const NotifyHandler& h : notifyHandlers_)
    if (h.id == id && h.code == notifyCode) {
      h.handler();
      return;
    }
  if (notifyCode != BN_CLICKED) return;
  if (HasCommand(id)) {
    DispatchCommand(id);
    return;
  }
  if (id == os::IDOK) CmOk();
  else if (id == os::IDCANCEL) CmCancel();
}

void Dialog::EvKeyDown(unsigned key, unsigned, unsigned) {
  if (key == VK_ESCAPE) {
    EvCommand(os::IDCANCEL, BN_CLICKED);
  } else if (key == VK_RETURN) {
    // Enter presses the focused push button, else the default one.
    Window* focus = Window::GetFocus();
    if (auto* b = dynamic_cast<Button*>(focus); b && b->GetParent() == this) b->Click();
    else if (int def = DefaultButtonId()) PressButton(def);
  }
}

void Dialog::CloseWindow(int result) {
  if (ended_) return;
  if (!CanClose()) return;
  TransferData(Transfer::GetData);
  EndDialog(result);
}

void Dialog::EndDialog(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (modal_) {
    if (loop_) loop_->exit(0);
  } else {
    Destroy();
  }
}

int Dialog::Execute() {
  if (IsWindow()) return os::IDCANCEL;
  modal_ = true;
  ended_ = false;
  result_ = os::IDCANCEL;
  ModalScope scope;
  Create();
  if (!IsWindow()) {
    modal_ = false;
    return os::IDCANCEL;
  }
  if (!ended_) {
    if (Driver()) {
      ModalDriver driver = Driver();
      driver(*this);
    } else if (Headless()) {
      AnswerHeadless();
    } else {
      QEventLoop loop;
      loop_ = &loop;
      loop.exec();
      loop_ = nullptr;
    }
  }
  if (!ended_) {
    ended_ = true;
    result_ = os::IDCANCEL;
  }
  int result = result_;
  Window::Destroy();
  closeFilter_.reset();
  modal_ = false;
  return result;
}

// Unattended runs: the dialog is named on standard error and its default button pressed.
// Nothing typed into it is written out.
void Dialog::AnswerHeadless() {
  int def = DefaultButtonId();
  std::string button;
  if (Control* c = GetControl(def)) button = c->GetText();
  std::fprintf(stderr, "dialog %d \"%s\": %s\n", resourceId_, GetCaption().c_str(),
               def ? button.c_str() : "(no button)");
  if (def) PressButton(def);
}

void Dialog::BindText(int id, std::string* value) { bindings_.push_back({Binding::Text, id, value}); }
void Dialog::BindInt(int id, int* value) { bindings_.push_back({Binding::Int, id, value}); }
void Dialog::BindCheck(int id, int* value) { bindings_.push_back({Binding::Check, id, value}); }
void Dialog::BindSelection(int id, int* value) { bindings_.push_back({Binding::Selection, id, value}); }

void Dialog::TransferData(Transfer direction) {
  const bool in = direction == Transfer::SetData;
  for (const Binding& b : bindings_) {
    Control* c = GetControl(b.id);
    if (!c) continue;
    switch (b.kind) {
      case Binding::Text: {
        auto* v = static_cast<std::string*>(b.value);
        if (in) c->SetText(*v);
        else *v = c->GetText();
        break;
      }
      case Binding::Int: {
        auto* v = static_cast<int*>(b.value);
        if (in) {
          c->SetText(std::to_string(*v));
        } else {
          std::string t = c->GetText();
          char* end = nullptr;
          long n = std::strtol(t.c_str(), &end, 10);
          if (!t.empty() && end && *end == 0 && n >= INT32_MIN && n <= INT32_MAX) *v = static_cast<int>(n);
        }
        break;
      }
      case Binding::Check: {
        auto* v = static_cast<int*>(b.value);
        if (auto* box = dynamic_cast<CheckBox*>(c)) {
          if (in) box->SetCheck(*v);
          else *v = box->GetCheck();
        }
        break;
      }
      case Binding::Selection: {
        auto* v = static_cast<int*>(b.value);
        if (auto* l = dynamic_cast<ListBox*>(c)) {
          if (in) l->SetSelIndex(*v);
          else *v = l->GetSelIndex();
        } else if (auto* cb = dynamic_cast<ComboBox*>(c)) {
          if (in) cb->SetSelIndex(*v);
          else *v = cb->GetSelIndex();
        }
        break;
      }
    }
  }
}

Dialog::ModalDriver Dialog::SetModalDriver(ModalDriver driver) {
  ModalDriver previous = std::move(Driver());
  Driver() = std::move(driver);
  return previous;
}

// ---- ScriptedDialogs ----

ScriptedDialogs::ScriptedDialogs() {
  previous_ = Dialog::SetModalDriver([this](Dialog& d) {
    shown.push_back(d.ResourceId());
    if (next_ < scripts_.size()) {
      scripts_[next_++](d);
    } else if (int def = d.DefaultButtonId()) {
      d.PressButton(def);
    }
    results.push_back(d.HasEnded() ? d.Result() : os::IDCANCEL);
  });
}

ScriptedDialogs::~ScriptedDialogs() { Dialog::SetModalDriver(std::move(previous_)); }

}  // namespace ui
