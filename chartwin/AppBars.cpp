/*
 * Keeps one pointer to the installed bars without owning them; null is a valid state, and the
 * button helper then does nothing.
 */
#include "chartwin/AppBars.h"

#include "platform/ui/ControlBar.h"

namespace {
TAppBars* installed = nullptr;
}  // namespace

TAppBars* AppBars() { return installed; }
void SetAppBars(TAppBars* bars) { installed = bars; }

void SetToolBarButtonDown(int id, bool down) {
  if (!installed) return;
  if (ui::ButtonGadget* b = installed->ToolBarButton(id))
    b->SetButtonState(down ? ui::ButtonGadget::Down : ui::ButtonGadget::Up);
}
