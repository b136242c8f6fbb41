#pragma once
// Switching the machine off, behind an interface so that tests never do it. The real one
// asks logind through "systemctl poweroff"; logind and its policy decide whether this user
// may, so a refusal is an ordinary answer.
#include <memory>

namespace os {

class ShutdownService {
 public:
  virtual ~ShutdownService() = default;
  // True when the power-off was accepted.
  virtual bool PowerOff() = 0;
};

class SystemShutdown : public ShutdownService {
 public:
  bool PowerOff() override;
};

class FakeShutdown : public ShutdownService {
 public:
  explicit FakeShutdown(bool accept = true) : accept(accept) {}
  bool PowerOff() override {
    ++calls;
    return accept;
  }
  bool accept;
  int calls = 0;
};

ShutdownService& CurrentShutdownService();
std::unique_ptr<ShutdownService> SetShutdownService(std::unique_ptr<ShutdownService> service);  // null: real

}  // namespace os
