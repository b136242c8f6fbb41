#pragma once
// The system colours the program sets (tool-tip background, window, button colours ...). They
// belong to this program only: setting them changes this application's palette roles and what
// the window layer paints, never another program's colours.
#include "platform/ui/Gdi.h"

namespace ui {

enum SysColorIndex : int {
  COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_APPWORKSPACE = 12,
  COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
  COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24, COLOR_COUNT = 31,
};

COLORREF GetSysColor(int index);
// Sets `count` elements at once, later duplicates winning, and applies them to the
// application palette: info background -> tool-tip base, window -> base, window text -> text,
// button text, button face (also the window background of dialogs), shadow, light, mid-light.
void SetSysColors(int count, const int* elements, const COLORREF* colours);
// The colours the layer started with.
void ResetSysColors();

}  // namespace ui
