#pragma once
// The common controls beyond the template basics: the tab strip of a paged dialog, the
// horizontal slider with tick marks, and the multi-line note edit with its modified mark.
// The tab strip and the note are placed in templates as custom controls and constructed by
// the dialog on their ids; the slider is made by the dialog's code over a static's place.
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

class QTabBar;

namespace ui {

// Notification code of a tab strip whose selection the user changed.
enum : int { TCN_SELCHANGE = -551 };

class TabControl : public Control {
 public:
  TabControl(Window* parent, int id) : Control(parent, id) {}
  int Add(const std::string& name);
  int GetCount() const { return static_cast<int>(names_.size()); }
  std::string GetName(int index) const;
  int GetSel() const { return sel_; }
  void SetSel(int index);  // from code: nobody is told
  // The user picks a tab: the selection changes and the dialog is told (TCN_SELCHANGE).
  void Choose(int index);

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  QTabBar* Bar() const;
  std::vector<std::string> names_;
  int sel_ = -1;
  bool filling_ = false;
};

class Slider : public Control {
 public:
  Slider(Window* parent, int id) : Control(parent, id) {}
  void SetRange(int minimum, int maximum);
  void SetTicFreq(int every) { tic_ = every > 0 ? every : 1; }
  // Snapping: a moved thumb comes to rest on the nearest tick.
  void SetSnap(bool snap) { snap_ = snap; }
  void SetPosition(int pos);  // clamped
  int GetPosition() const { return pos_; }
  // The user drags the thumb to pos and lets go.
  void Drag(int pos);
  // Places the slider in the parent's client area (pixels); before or after creation.
  void Place(const Rect& r);

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  void ShowPosition();
  int min_ = 0, max_ = 100, pos_ = 0, tic_ = 1;
  bool snap_ = false;
  bool setting_ = false;
};

// A multi-line text; its modified mark is set by the user's typing and cleared by code.
class NoteEdit : public Control {
 public:
  // The limit counts characters (no terminating zero); 0 is no limit.
  NoteEdit(Window* parent, int id, int textLimit = 0) : Control(parent, id), limit_(textLimit) {}
  std::string GetText() const override;
  void SetText(const std::string& text) override;  // clears the modified mark
  void Clear() { SetText(std::string()); }
  bool IsModified() const { return modified_; }
  void ClearModify() { modified_ = false; }
  int GetTextLimit() const { return limit_; }
  // Text typed by the user at the end: goes through the limit and sets the modified mark.
  void Type(const std::string& text);

 protected:
  QWidget* MakeInner(QWidget* host) override;

 private:
  int limit_;
  bool modified_ = false;
  bool setting_ = false;
};

}  // namespace ui
