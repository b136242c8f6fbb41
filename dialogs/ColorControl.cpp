/*
 * Fills its client area with one stored colour; SetColor stores another and repaints, while a
 * click only notifies the parent and leaves the colour alone.
 */
#include "dialogs/ColorControl.h"

#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"

TColorControl::TColorControl(ui::Window* parent, int resourceId, uint32_t colour)
    : ui::Control(parent, resourceId), colour_(colour) {
  SetNoBackground();
}

void TColorControl::SetColor(uint32_t colour) {
  colour_ = colour;
  Invalidate(true);
}

void TColorControl::Paint(ui::DC& dc, bool, const ui::Rect&) {
  ui::Brush brush(colour_);
  dc.FillRect(GetClientRect(), &brush);
}

void TColorControl::EvLButtonDown(unsigned, ui::Point) { Notify(kSwatchClicked); }
