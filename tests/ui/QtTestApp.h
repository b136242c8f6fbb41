#pragma once
// One QApplication for a test binary (fonts and widgets need it); offscreen under ctest.
#include <QApplication>
#include <gtest/gtest.h>

namespace uitest {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!qApp) {
      static int argc = 1;
      static char name[] = "ui_tests";
      static char* argv[] = {name, nullptr};
      qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
      if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
      app_ = new QApplication(argc, argv);
    }
  }
  void TearDown() override {}

 private:
  QApplication* app_ = nullptr;
};
inline ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace uitest
