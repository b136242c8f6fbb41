#pragma once
// One message-box service for the whole program. Usable before any window exists and from
// worker threads. Under FEROLUND_HEADLESS=1 each box is written to standard error
// ("caption: text") and answered with its default button.
#include <functional>
#include <string>

namespace os {

// Flag and answer values as the program's call sites pass and compare them.
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
  MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
  MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

// The answer a box gives when nobody is asked (headless runs): its default button.
int DefaultAnswer(unsigned flags);

using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

// Shows a box and returns the button pressed. Texts are UTF-8.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// The window layer installs the interactive handler; tests install scripted ones.
// Returns the previous handler. An empty handler restores the built-in one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace os
