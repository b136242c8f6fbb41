#pragma once
// Translation of Qt input into the virtual keys and key states the handlers compare with.
// Window layer use only.
#include <Qt>

class QKeyEvent;

namespace ui {
unsigned VirtualKey(const QKeyEvent* e);
// F10 and Alt combinations reach a program as system keys, not as key-down messages.
bool IsSystemKey(const QKeyEvent* e);
unsigned MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
}  // namespace ui
