#pragma once
// The shared Qt application for the dialog tests and the program's dialog templates.
#include <QApplication>
#include <gtest/gtest.h>

#include "resources/Resources.h"
#include "tests/support/GuiEnvironment.h"

namespace dialogtest {
// After the application of the shared environment, which is registered first.
class TemplatesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { resources::RegisterDialogTemplates(); }
};
inline ::testing::Environment* const kTemplatesEnvironment =
    ::testing::AddGlobalTestEnvironment(new TemplatesEnvironment);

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
