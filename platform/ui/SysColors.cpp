/*
 * Keeps the table of system colours and mirrors it into Qt's application palette, so that Qt's own
 * controls match what the program draws. Changes go into the table first and are then applied as a
 * whole, followed by a repaint of the windows.
 */
#include "platform/ui/SysColors.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <array>
#include <mutex>

namespace ui {
namespace {

std::array<COLORREF, COLOR_COUNT> Defaults() {
  std::array<COLORREF, COLOR_COUNT> c{};
  // Light grey is the base for every index, so those not named below still get a usable colour.
  c.fill(RGB(192, 192, 192));
  c[COLOR_WINDOW] = RGB(255, 255, 255);
  c[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
  c[COLOR_CAPTIONTEXT] = RGB(255, 255, 255);
  c[COLOR_APPWORKSPACE] = RGB(128, 128, 128);
  c[COLOR_BTNFACE] = RGB(192, 192, 192);
  c[COLOR_BTNSHADOW] = RGB(128, 128, 128);
  c[COLOR_GRAYTEXT] = RGB(128, 128, 128);
  c[COLOR_BTNTEXT] = RGB(0, 0, 0);
  c[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
  c[COLOR_3DDKSHADOW] = RGB(0, 0, 0);
  c[COLOR_3DLIGHT] = RGB(223, 223, 223);
  c[COLOR_INFOTEXT] = RGB(0, 0, 0);
  c[COLOR_INFOBK] = RGB(255, 255, 225);
  return c;
}

std::array<COLORREF, COLOR_COUNT>& Table() {
  static std::array<COLORREF, COLOR_COUNT> t = Defaults();
  return t;
}

QColor Q(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void ApplyToApplication() {
  // Before the application object exists only the table changes; GetSysColor already returns the
  // new values.
  if (!qApp) return;
  const auto& t = Table();
  // Starting from the current palette keeps the roles that are not set below.
  QPalette p = QApplication::palette();
  p.setColor(QPalette::ToolTipBase, Q(t[COLOR_INFOBK]));
  p.setColor(QPalette::ToolTipText, Q(t[COLOR_INFOTEXT]));
  p.setColor(QPalette::Base, Q(t[COLOR_WINDOW]));
  p.setColor(QPalette::Text, Q(t[COLOR_WINDOWTEXT]));
  p.setColor(QPalette::ButtonText, Q(t[COLOR_BTNTEXT]));
  // Window takes the button face colour below, so text on it takes the button text colour to
  // match.
  p.setColor(QPalette::WindowText, Q(t[COLOR_BTNTEXT]));
  p.setColor(QPalette::Button, Q(t[COLOR_BTNFACE]));
  p.setColor(QPalette::Window, Q(t[COLOR_BTNFACE]));
  p.setColor(QPalette::Dark, Q(t[COLOR_BTNSHADOW]));
  p.setColor(QPalette::Shadow, Q(t[COLOR_BTNSHADOW]));
  p.setColor(QPalette::Light, Q(t[COLOR_BTNHIGHLIGHT]));
  p.setColor(QPalette::Midlight, Q(t[COLOR_3DLIGHT]));
  // Setting a role sets it for every state: a disabled control would then read like an
  // enabled one. Its texts take the grey text colour, as the system draws them.
  for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, Q(t[COLOR_GRAYTEXT]));
  QApplication::setPalette(p);
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
  InvalidateAllWindows();
}

}  // namespace

COLORREF GetSysColor(int index) {
  // An index outside the table reads as 0, black.
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return Table()[index];
}

// Pairs with an index outside the table are skipped. Palette-index colours are resolved as they
// are stored, so a later palette change does not alter the table. Applying once after the loop
// avoids a repaint for each colour.
void SetSysColors(int count, const int* elements, const COLORREF* colours) {
  for (int i = 0; i < count; ++i)
    if (elements[i] >= 0 && elements[i] < COLOR_COUNT) Table()[elements[i]] = ResolveColour(colours[i]);
  ApplyToApplication();
}

void ResetSysColors() {
  // Drops every change made through SetSysColors, then applies the defaults as any other change.
  Table() = Defaults();
  ApplyToApplication();
}

}  // namespace ui
