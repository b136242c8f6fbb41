#pragma once
// The controls of dialog templates: static text, edit, push button, check box, radio button,
// group box, list box, combo box, scroll bar and up-down. A control is a child window of its
// dialog; it is either made by the dialog from the template or constructed beforehand by the
// dialog's own code on the template's id (then the template gives it its place and text).
// What the user does reaches the dialog as a command with a notification code, as the
// dialogs' handlers expect; setting a value from code notifies nobody.
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Window.h"

class QWidget;

namespace ui {

// Notification codes the dialogs' handlers compare with.
enum : int {
  BN_CLICKED = 0, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, CBN_SELCHANGE = 1, EN_CHANGE = 0x0300,
  UDN_DELTAPOS = -722,  // an arrow of an up-down without a buddy is pressed (UpDown::LastDelta)
};
// Scroll codes handed to Dialog::EvScroll.
enum : int {
  SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
  SB_TOP = 6, SB_BOTTOM = 7,
};
enum : int { BF_UNCHECKED = 0, BF_CHECKED = 1, BF_GRAYED = 2 };

// Hands a notification of control `id` to the dialog `parent` (nothing when it is none).
void SendNotify(Window* parent, int id, int code);

class Control : public Window {
 public:
  Control(Window* parent, int id, const std::string& text = std::string());
  ~Control() override;

  int GetId() const { return Attr.Id; }
  // The template's place (dialog units), text and style; called by the dialog before creation.
  virtual void ApplyTemplate(const ControlTemplate& t);
  uint32_t Style = 0;

  void EnableWindow(bool enable);
  bool IsWindowEnabled() const { return enabled_; }
  void Show(bool show);

  // The caption of statics, buttons and boxes, the text of edits and combo boxes.
  virtual std::string GetText() const;
  virtual void SetText(const std::string& text);

  void SetupWindow() override;
  void Destroy() override;
  void EvSize(unsigned sizeType, Size size) override;
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;

  // The Qt widget that does the work (null for controls that paint themselves).
  QWidget* Inner() const { return inner_; }

 protected:
  // Makes the working widget inside host; null for a self-painted control.
  virtual QWidget* MakeInner(QWidget* host) { (void)host; return nullptr; }
  void Notify(int code);
  std::string text_;

 private:
  QWidget* inner_ = nullptr;
  bool enabled_ = true;
  bool shown_ = true;
};

class Static : public Control {
 public:
  Static(Window* parent, int id, const std::string& text = std::string()) : Control(parent, id, text) {}
  void SetText(const std::string& text) override;

 protected:
  QWidget* MakeInner(QWidget* host) override;
};

class Edit : public Control {
 public:
  // The limit counts a terminating zero, as the program's callers give it: the field takes
  // one character fewer. 0 is no limit.
  Edit(Window* parent, int id, int textLimit = 0);
  void ApplyTemplate(const ControlTemplate& t) override;
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  void SetTextLimit(int limit);
  int GetTextLimit() const { return limit_; }
  // Text typed by the user: goes through the limit, the digit rule and upper-casing as keys do.
  void Type(const std::string& text);

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  std::string Filter(const std::string& typed) const;
  std::string Lines(const std::string& text);
  std::string WithLineEnds(const std::string& text) const;
  int limit_;
  bool setting_ = false;
  bool crlf_ = false;
};

class Button : public Control {
 public:
  Button(Window* parent, int id, const std::string& text = std::string()) : Control(parent, id, text) {}
  void ApplyTemplate(const ControlTemplate& t) override;
  // A press by the user (nothing while disabled).
  void Click();
  bool IsDefault() const { return default_; }
  void SetText(const std::string& text) override;

 protected:
  QWidget* MakeInner(QWidget* host) override;
  bool default_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Window* parent, int id, const std::string& text = std::string()) : Control(parent, id, text) {}
  void ApplyTemplate(const ControlTemplate& t) override;
  int GetCheck() const { return check_; }
  void SetCheck(int state);
  // A click by the user: automatic boxes change their state first, then the dialog is told.
  virtual void Click();
  bool IsAuto() const { return auto_; }
  bool IsThreeState() const { return threeState_; }
  void SetText(const std::string& text) override;

 protected:
  QWidget* MakeInner(QWidget* host) override;
  void ShowCheck();
  int check_ = BF_UNCHECKED;
  bool auto_ = true;
  bool threeState_ = false;
};

class RadioButton : public CheckBox {
 public:
  RadioButton(Window* parent, int id, const std::string& text = std::string()) : CheckBox(parent, id, text) {}
  void ApplyTemplate(const ControlTemplate& t) override;
  // Automatic radio buttons check themselves and clear the others of their group.
  void Click() override;

 protected:
  QWidget* MakeInner(QWidget* host) override;
};

class GroupBox : public Control {
 public:
  GroupBox(Window* parent, int id, const std::string& text = std::string()) : Control(parent, id, text) {}
  void SetText(const std::string& text) override;

 protected:
  QWidget* MakeInner(QWidget* host) override;
};

class ListBox : public Control {
 public:
  ListBox(Window* parent, int id) : Control(parent, id) {}
  int AddString(const std::string& s);
  int InsertString(const std::string& s, int index);  // -1 appends
  int DeleteString(int index);                        // count left, -1 for a bad index
  void ClearList();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::string GetString(int index) const;  // empty for a bad index
  int GetSelIndex() const { return sel_; }  // -1 none
  void SetSelIndex(int index);  // -1 clears; a bad index clears
  std::string GetSelString() const { return GetString(sel_); }
  // The user picks a row (or double-clicks it).
  void Choose(int index, bool doubleClick = false);

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  void Refill();
  std::vector<std::string> items_;
  int sel_ = -1;
  bool filling_ = false;
};

class ComboBox : public Control {
 public:
  ComboBox(Window* parent, int id) : Control(parent, id) {}
  int AddString(const std::string& s);
  int InsertString(const std::string& s, int index);  // -1 appends; the selection stays on its row
  void ClearList();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::string GetString(int index) const;
  int GetSelIndex() const { return sel_; }
  void SetSelIndex(int index);
  std::string GetText() const override { return GetString(sel_); }
  void Choose(int index);
  // Opens or closes the drop-down list.
  void ShowDropDown(bool show);
  bool GetDroppedState() const;

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  void Refill();
  std::vector<std::string> items_;
  int sel_ = -1;
  bool filling_ = false;
};

class ScrollBar : public Control {
 public:
  ScrollBar(Window* parent, int id) : Control(parent, id) {}
  void SetRange(int minimum, int maximum);
  void GetRange(int& minimum, int& maximum) const { minimum = min_; maximum = max_; }
  void SetPosition(int pos);  // clamped to the range
  int GetPosition() const { return pos_; }
  void SetLineMagnitude(int n) { line_ = n; }
  void SetPageMagnitude(int n) { page_ = n; }
  // A scroll action by the user: moves the thumb and tells the dialog (Dialog::EvScroll).
  void Scroll(int code, int thumbPos = 0);

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  void ShowPosition();
  int min_ = 0, max_ = 100, pos_ = 0, line_ = 1, page_ = 10;
  bool setting_ = false;
};

// Arrows that step a number; with a buddy edit the number is read from and written to it.
class UpDown : public Control {
 public:
  UpDown(Window* parent, int id) : Control(parent, id) {}
  void ApplyTemplate(const ControlTemplate& t) override;
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const { lower = lower_; upper = upper_; }
  void SetPos(int pos);  // clamped; written to the buddy
  int GetPos() const { return pos_; }
  void SetBuddy(Edit* buddy) { buddy_ = buddy; }
  Edit* GetBuddy() const { return buddy_; }
  // One press of an arrow by the user. Without a buddy the dialog is told first
  // (UDN_DELTAPOS, with the step in LastDelta): it keeps the number itself.
  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }
  int LastDelta() const { return lastDelta_; }

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  void Step(int delta);
  int Clamp(int v) const;
  int lower_ = 0, upper_ = 100, pos_ = 0, lastDelta_ = 0;
  Edit* buddy_ = nullptr;
  bool setsBuddy_ = true;
};

}  // namespace ui
