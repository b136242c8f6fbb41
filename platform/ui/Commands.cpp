/*
 * Stores handlers and enablers by command id and walks a chain of targets to find them. A command
 * stops at the first target that handles it, an enabling request at the first enabler that sets a
 * state.
 */
#include "platform/ui/Commands.h"

namespace ui {

void CommandTarget::OnCommand(int id, std::function<void()> handler) { commands_[id] = std::move(handler); }
void CommandTarget::OnCommandRange(int first, int last, std::function<void(int)> handler) {
  // Bounds are inclusive and the earliest match wins: with 100 to 199 added before 150 to 160, id
  // 155 goes to the first. A handler for the single id goes before both.
  ranges_.push_back({first, last, std::move(handler)});
}
void CommandTarget::OnCommandEnable(int id, std::function<void(CommandEnabler&)> enabler) {
  enablers_[id] = std::move(enabler);
}

bool CommandTarget::HasCommand(int id) const {
  if (commands_.count(id)) return true;
  for (const Range& r : ranges_)
    if (id >= r.first && id <= r.last) return true;
  return false;
}
bool CommandTarget::HasEnabler(int id) const { return enablers_.count(id) != 0; }

bool CommandTarget::DispatchCommand(int id) {
  auto it = commands_.find(id);
  if (it != commands_.end()) {
    auto handler = it->second;  // the handler may replace the table
    handler();
    return true;
  }
  for (const Range& r : ranges_)
    if (id >= r.first && id <= r.last) {
      // Copied because the handler may add ranges, which can move the vector's elements while it
      // runs.
      auto handler = r.handler;
      handler(id);
      return true;
    }
  return false;
}

bool CommandTarget::DispatchEnable(CommandEnabler& ce) {
  auto it = enablers_.find(ce.GetId());
  if (it == enablers_.end()) return false;
  auto enabler = it->second;
  enabler(ce);
  return true;
}

bool RouteCommand(const std::vector<CommandTarget*>& chain, int id) {
  for (CommandTarget* t : chain)
    if (t && t->DispatchCommand(id)) return true;
  return false;
}

void RouteEnable(const std::vector<CommandTarget*>& chain, CommandEnabler& ce) {
  // The default comes first: an enabler that only sets the check mark leaves the command
  // enabled exactly when some target of the chain handles it.
  bool handled = false;
  for (CommandTarget* t : chain)
    if (t && t->HasCommand(ce.GetId())) handled = true;
  // This does not mark the enabler as handled, so the walk below still starts. If an enabler then
  // calls only SetCheck, the walk ends with this default in force.
  ce.SetEnabledByDefault(handled);
  for (CommandTarget* t : chain) {
    if (!t) continue;
    t->DispatchEnable(ce);
    if (ce.GetHandled()) return;
  }
}

}  // namespace ui
