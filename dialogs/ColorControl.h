#pragma once
// The colour swatch of the dialog templates (custom class "ColorControl"): a plain field of
// one colour. A click tells the dialog (notification 1 on the swatch's id); the swatch itself
// changes only when the dialog sets a colour.
#include <cstdint>

#include "platform/ui/Controls.h"

class TColorControl : public ui::Control {
 public:
  // Colours are 32-bit RGB (red in the low byte) or palette-index colours.
  TColorControl(ui::Window* parent, int resourceId, uint32_t colour);
  static const char* GetClassName() { return "ColorControl"; }

  void SetColor(uint32_t colour);
  uint32_t GetColor() const { return colour_; }

  void Paint(ui::DC& dc, bool erase, const ui::Rect& rect) override;
  void EvLButtonDown(unsigned modKeys, ui::Point p) override;

 private:
  uint32_t colour_;
};

// The notification code of a swatch click.
inline constexpr int kSwatchClicked = 1;
