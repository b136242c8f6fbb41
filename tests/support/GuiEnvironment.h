#pragma once
// One Qt application for a test binary, made before the first test as the program makes it
// (fonts, bitmaps, widgets and dialogs need it); offscreen unless a platform is named. It goes
// after the last test, so that its font caches are given back before the leak check.
#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"

namespace testsupport {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    made_ = QCoreApplication::instance() == nullptr;
    ui::EnsureQtApplication();
  }
  void TearDown() override {
    if (made_) delete QCoreApplication::instance();
    made_ = false;
  }

 private:
  bool made_ = false;
};
inline ::testing::Environment* const kGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace testsupport
