#pragma once
// The application object: its name, its main window, the message loop with the pre-dispatch
// hook, the idle pass that runs the command enablers, the command route and the close veto.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

class QApplication;

namespace ui {

class Window;
class DecoratedMDIFrame;

class Application : public CommandTarget {
 public:
  explicit Application(const std::string& name);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Current();
  const std::string& GetName() const { return name_; }

  // InitMainWindow, creation and showing of the main window, then the loop until a quit
  // (ours or the os layer's, also one asked for before the loop). Returns the quit's exit
  // code. An exception that leaves a handler ends the loop and is rethrown from here.
  int Run();
  virtual void InitMainWindow() {}

  void SetMainWindow(Window* window);  // the application owns it from here
  Window* GetMainWindow() const { return mainWindow_.get(); }
  // Destroys the window tree now (derived destructors order their clean-up around it).
  void DestroyMainWindow();

  // The show command the program was started with (SW_SHOWNORMAL unless given).
  int nCmdShow;

  // Sees every message of the main loop before it is dispatched, never those of modal loops.
  // True means the message was consumed.
  virtual bool ProcessAppMsg(Msg& msg) { (void)msg; return false; }
  // The main window asks this before it closes; false keeps it open.
  virtual bool CanClose();
  // Mouse moves over windows without a mouse-move handler of their own.
  virtual void EvMouseMove(unsigned modKeys, Point p) { (void)modKeys; (void)p; }

  // Ends the loop with the code; a quit posted before the loop starts ends it at once.
  void PostQuitMessage(int exitCode);
  bool QuitPending() const { return quitPending_; }

  // ---- Commands ----
  // The route a command takes: active MDI child, MDI client, frame, application.
  std::vector<CommandTarget*> CommandChain() const;
  bool SendCommand(int id);
  // The idle pass: every control bar and tool box runs its command enablers.
  void IdleAction();
  // Control bars and tool boxes register the windows whose enablers the idle pass runs.
  void AddIdleClient(std::function<void()>* client);
  void RemoveIdleClient(std::function<void()>* client);

  // True while a modal loop runs (a dialog or a message box).
  static bool InModalLoop();

  // ---- Used by the window layer ----
  // Runs a handler; an exception leaving it ends the loop and is reported by Run.
  static void Guard(const std::function<void()>& handler);
  // The pre-dispatch step for a message of the main loop; true when consumed.
  static bool PreDispatch(Msg& msg);

 private:
  std::string name_;
  std::unique_ptr<Window> mainWindow_;
  std::vector<std::function<void()>*> idleClients_;
  bool quitPending_ = false;
  int quitCode_ = 0;
  bool running_ = false;
  bool inIdle_ = false;
  std::exception_ptr pendingException_;
  std::unique_ptr<QApplication> ownApp_;
  struct Hooks;
  std::unique_ptr<Hooks> hooks_;
};

// Marks a modal loop for the time it lives (dialogs and boxes run inside one).
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  // The window that was active before: it is active again when the modal part ends, as the
  // owner of a closed box or dialog is, so the keyboard goes back where it was.
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

// Makes sure a QApplication exists (tests and the program), with high-DPI scaling off.
void EnsureQtApplication();

}  // namespace ui
