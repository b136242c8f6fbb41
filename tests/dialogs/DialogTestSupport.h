#pragma once
// A Qt application for the dialog tests (offscreen under ctest) and the program's templates.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "resources/Resources.h"

namespace dialogtest {
class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::EnsureQtApplication();
    resources::RegisterDialogTemplates();
  }
};
inline ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Sets an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};
}  // namespace dialogtest
