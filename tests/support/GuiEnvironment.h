#pragma once
// One Qt application for a test binary, made before the first test as the program makes it
// (fonts, bitmaps, widgets and dialogs need it); offscreen unless a platform is named.
#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"

namespace testsupport {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::EnsureQtApplication();
  }
};
inline ::testing::Environment* const kGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace testsupport
