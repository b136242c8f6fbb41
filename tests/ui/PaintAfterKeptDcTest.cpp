// A window's kept DC (the chart window keeps one for drawing between paints) that has drawn
// outside painting must not keep the paint from reaching the surface.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/DC.h"
#include "platform/ui/Window.h"
#include "tests/support/GuiEnvironment.h"

using namespace ui;

TEST(Windows, PaintDrawsAfterAKeptDcDrewOutsidePainting) {
  struct Painted : Window {
    Painted() : Window(nullptr) { Attr.Style = WS_POPUP; Attr.W = 40; Attr.H = 30; }
    void Paint(DC& dc, bool, const Rect&) override {
      Brush green(RGB(0, 255, 0));
      dc.FillRect({0, 0, 20, 20}, &green);
    }
  } w;
  w.Create();
  w.UpdateWindow();  // the first paint, with its erase
  ClientDC kept(w);
  Brush red(RGB(255, 0, 0));
  kept.FillRect({0, 0, 30, 30}, &red);  // no Flush: the DC stays in use
  w.Invalidate(false);
  w.UpdateWindow();
  EXPECT_EQ(w.Surface()->pixel(5, 5) & 0xFFFFFF, 0x00FF00u) << "the paint reached the surface";
  EXPECT_EQ(w.Surface()->pixel(25, 25) & 0xFFFFFF, 0xFF0000u) << "what the kept DC drew stays";
  kept.FillRect({30, 0, 40, 10}, &red);
  kept.Flush();
  EXPECT_EQ(w.Surface()->pixel(35, 5) & 0xFFFFFF, 0xFF0000u) << "and it draws on afterwards";
}
