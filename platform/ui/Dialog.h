#pragma once
// Dialogs from templates, modal (Execute) and modeless (Create). A dialog object is made on a
// template id; controls the dialog's code constructs on template ids before creation take the
// template's place and text, the others are made by the dialog. Buttons and controls reach
// EvCommand with their id and notification code: OK (1) closes through CanClose and the data
// transfer, Cancel (2) ends without either, other ids go to the dialog's command table.
//
// A modal dialog runs its own loop: the program's timers keep firing in it and the
// application's pre-dispatch hook sees none of its messages. Tests (and unattended runs) drive
// modal dialogs through the modal driver instead of a loop: under FEROLUND_HEADLESS=1 with no
// driver each dialog is logged and answered with its default button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Window.h"

class QEventLoop;
class QObject;

namespace ui {

class Dialog : public Window {
 public:
  Dialog(Window* parent, int resourceId);
  ~Dialog() override;

  int ResourceId() const { return resourceId_; }
  const DialogTemplate* Template() const { return template_; }

  // Runs the dialog modally and returns its result (IDCANCEL when it could not be shown or
  // the loop was ended from outside). The window is gone when it returns.
  int Execute();
  bool IsModal() const { return modal_; }
  bool HasEnded() const { return ended_; }
  int Result() const { return result_; }

  // Instantiates the template's controls, creates them and transfers the data in.
  void SetupWindow() override;
  void Destroy() override;

  // A control's command or notification (see the file comment).
  virtual void EvCommand(int id, int notifyCode);
  // A scroll bar was moved by the user.
  virtual void EvScroll(int id, int code, int pos) { (void)id; (void)code; (void)pos; }
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
  // An up-down arrow was pressed (delta +1 up, -1 down) before the up-down moves; true when
  // the dialog has taken the step itself and the up-down must not move.
  virtual bool EvUpDownDelta(int id, int delta) { (void)id; (void)delta; return false; }
  // A handler for one control and notification code, tried before the command table.
  void OnNotify(int id, int code, std::function<void()> handler);

  void CmOk() { CloseWindow(1); }
  void CmCancel() { EndDialog(2); }
  // Closes when CanClose agrees: transfers the data out and ends with the result.
  void CloseWindow(int result = 1);
  // Ends at once with the result (no CanClose, no transfer).
  void EndDialog(int result);

  // The control with the id (made by the template or by the dialog's code), or null.
  Control* GetControl(int id) const;
  template <class T> T* Get(int id) const { return dynamic_cast<T*>(GetControl(id)); }
  // The automatic radio buttons of the button's group (template order, WS_GROUP bounded).
  std::vector<RadioButton*> RadioGroupOf(const RadioButton& button) const;
  // The default push button's id: the template's default button, else OK, else Cancel; 0 none.
  int DefaultButtonId() const;
  // Presses a button as the user would (nothing when it does not exist or is disabled).
  void PressButton(int id);

  // ---- Data transfer between controls and variables: in at set-up, out on closing ----
  enum class Transfer { SetData, GetData };
  void BindText(int id, std::string* value);   // edits, statics, combo box text
  void BindInt(int id, int* value);            // an edit holding a whole number (kept on bad text)
  void BindCheck(int id, int* value);          // check boxes and radio buttons: 0, 1, 2
  void BindSelection(int id, int* value);      // list and combo boxes: row or -1
  virtual void TransferData(Transfer direction);

  // ---- The modal seam ----
  // Called instead of a loop with the created dialog; a dialog the driver leaves open ends
  // with IDCANCEL. Returns the previous driver; an empty one restores the loop.
  using ModalDriver = std::function<void(Dialog&)>;
  static ModalDriver SetModalDriver(ModalDriver driver);

 protected:
  void PlaceWidget() override;

 private:
  void InstantiateTemplate();
  void FitHeightToText();
  void FitTemplateTextWidths();
  bool WidenToText(Control& control, int neededWidth);

 public:
  // Widens a static or check box whose text is wider than it, into free room (see the .cpp).
  void FitWidthToText(Control& control);
  // The same from the event loop: texts change while windows paint (the bars refresh from the
  // chart's paint), and moving a control inside a paint would paint again within it.
  void FitWidthToTextLater(int controlId);
  static constexpr int kAllControls = -0x7fffffff;

 private:
  Control* MakeControl(const ControlTemplate& t);
  void AnswerHeadless();

  int resourceId_;
  const DialogTemplate* template_;
  std::vector<Control*> ordered_;  // template order
  struct NotifyHandler { int id, code; std::function<void()> handler; };
  std::vector<NotifyHandler> notifyHandlers_;
  struct Binding { enum Kind { Text, Int, Check, Selection } kind; int id; void* value; };
  std::vector<Binding> bindings_;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = 2;
  QEventLoop* loop_ = nullptr;
  std::unique_ptr<QObject> closeFilter_;
  std::vector<int> pendingFits_;
};

// A scripted fake for modal dialogs: each modal dialog takes the next script (in order) and
// is recorded; with no script left it is answered with its default button. Installed for the
// object's life.
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  void Push(std::function<void(Dialog&)> script) { scripts_.push_back(std::move(script)); }
  // Template ids of the modal dialogs run so far, and their results.
  std::vector<int> shown;
  std::vector<int> results;

 private:
  std::vector<std::function<void(Dialog&)>> scripts_;
  size_t next_ = 0;
  Dialog::ModalDriver previous_;
};

}  // namespace ui
