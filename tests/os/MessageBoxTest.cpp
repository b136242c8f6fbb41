/*
 * Checks which answer a message box gives for its flags alone, and that the headless call writes
 * caption and text to stderr and returns the same default.
 */
#include "platform/os/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, DefaultButtonFollowsKindAndDefaultFlag) {
  // The default flag picks a button by position: MB_DEFBUTTON3 on yes, no, cancel gives IDCANCEL.
  struct Case { unsigned flags; int answer; } cases[] = {
      {os::MB_OK, os::IDOK},
      {os::MB_OKCANCEL | os::MB_DEFBUTTON2, os::IDCANCEL},
      {os::MB_YESNO, os::IDYES},
      {os::MB_YESNO | os::MB_DEFBUTTON2, os::IDNO},
      {os::MB_YESNOCANCEL | os::MB_DEFBUTTON3, os::IDCANCEL},
      {os::MB_RETRYCANCEL | os::MB_ICONSTOP, os::IDRETRY},
  };
  for (const auto& c : cases) EXPECT_EQ(os::DefaultAnswer(c.flags), c.answer) << c.flags;
}

TEST(MessageBox, HeadlessLogsCaptionAndTextAndAnswersDefault) {
  testing::internal::CaptureStderr();
  int answer = os::MessageBox("is active", "Ferolund V", os::MB_OK | os::MB_ICONEXCLAMATION);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, os::IDOK);
  EXPECT_NE(err.find("Ferolund V: is active"), std::string::npos);
}

}  // namespace
