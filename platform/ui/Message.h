#pragma once
// Window messages as the program's handlers and its pre-dispatch hook see them. The values are
// the ones the program's code compares with (WM_KEYDOWN, VK_PRIOR ...).
#include <cstdint>

#include "platform/ui/Gdi.h"

namespace ui {

class Window;

enum : unsigned {
  WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105, WM_COMMAND = 0x0111, WM_TIMER = 0x0113, WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_SIZE = 0x0005, WM_MDIACTIVATE = 0x0222,
  WM_MDIDESTROY = 0x0221,
};

// Mouse key-state flags of button and move messages.
enum : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

// Virtual-key codes.
enum : unsigned {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
  VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F12 = 0x7B, VK_OEM_PERIOD = 0xBE,
};

// One queued message. `pt` is the pointer position in screen coordinates when it was queued;
// for mouse messages `lParamPoint` is the point in the window's client coordinates.
struct Msg {
  Window* window = nullptr;
  unsigned message = 0;
  uintptr_t wParam = 0;
  Point lParamPoint{};
  Point pt{};
};

}  // namespace ui
