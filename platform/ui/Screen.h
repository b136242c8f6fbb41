#pragma once
// The screen as the program measures it: the primary monitor in physical pixels, the monitor
// list and the width of the whole desktop, and the colours a palette leaves to the system.
#include <optional>
#include <vector>

#include "platform/ui/Gdi.h"

namespace ui {

struct ScreenInfo {
  Size primary;                 // pixels of the primary monitor
  std::vector<Rect> monitors;   // every monitor, desktop coordinates
  int virtualWidth = 0;         // width of the desktop the monitors form
  int virtualHeight = 0;
  int reservedColours = kReservedPaletteColours;
};

ScreenInfo GetScreenInfo();
// Tests describe a desktop; nullopt returns to the real one.
void SetScreenInfoForTesting(std::optional<ScreenInfo> info);

}  // namespace ui
