#pragma once
// Response tables for commands and command enablers. A target keeps its own table; the
// application routes a command along active MDI child -> MDI client -> frame -> application
// and the first target that has a handler takes it.
#include <functional>
#include <map>
#include <vector>

namespace ui {

// What an enabler asks of the control that shows the command.
class CommandEnabler {
 public:
  enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };
  explicit CommandEnabler(int id) : id_(id) {}
  int GetId() const { return id_; }
  void Enable(bool enable = true) { enabled_ = enable; handled_ = true; }
  void SetCheck(int state) { check_ = state; handled_ = true; }
  bool GetHandled() const { return handled_; }
  bool IsEnabled() const { return enabled_; }
  int GetCheck() const { return check_; }  // -1 when no enabler set it
  void SetEnabledByDefault(bool e) { enabled_ = e; }

 private:
  int id_;
  bool enabled_ = false;
  bool handled_ = false;
  int check_ = -1;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  void OnCommand(int id, std::function<void()> handler);
  // A range whose handler receives the id (symbol and colour buttons of the tool boxes).
  void OnCommandRange(int first, int last, std::function<void(int)> handler);
  void OnCommandEnable(int id, std::function<void(CommandEnabler&)> enabler);
  bool HasCommand(int id) const;
  bool HasEnabler(int id) const;
  // Runs the handler; false when this target has none.
  bool DispatchCommand(int id);
  // Runs the enabler; false when this target has none.
  bool DispatchEnable(CommandEnabler& ce);

 private:
  std::map<int, std::function<void()>> commands_;
  struct Range { int first, last; std::function<void(int)> handler; };
  std::vector<Range> ranges_;
  std::map<int, std::function<void(CommandEnabler&)>> enablers_;
};

// Routing along a chain of targets, nearest first. Returns whether any target handled it.
bool RouteCommand(const std::vector<CommandTarget*>& chain, int id);
// Runs the enablers along the chain until one sets a state; each enabler met on the way runs
// once (enablers may act as polls). Unless an enabler calls Enable, the command is enabled
// exactly when some target of the chain has a handler for it (also when it only set the check).
void RouteEnable(const std::vector<CommandTarget*>& chain, CommandEnabler& ce);

}  // namespace ui
