/*
 * Measures the monitors in physical pixels by scaling Qt's logical geometry, then takes the box
 * around them as the desktop size. A description set for testing replaces the whole result.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace ui {
namespace {
std::optional<ScreenInfo>& Override() {
  static std::optional<ScreenInfo> o;
  return o;
}
}  // namespace

void SetScreenInfoForTesting(std::optional<ScreenInfo> info) { Override() = std::move(info); }

ScreenInfo GetScreenInfo() {
  if (Override()) return *Override();
  ScreenInfo info;
  QScreen* primary = QGuiApplication::primaryScreen();
  // Without a screen, callers still get one usable monitor of 1024 by 768.
  if (!primary) {
    info.primary = {1024, 768};
    info.monitors.push_back({0, 0, 1024, 768});
    info.virtualWidth = 1024;
    info.virtualHeight = 768;
    return info;
  }
  // Scales the edges, not the size: a 1280 by 720 screen at 0,0 with ratio 1.5 gives right 1920
  // and bottom 1080.
  auto physical = [](QScreen* s) {
    QRect g = s->geometry();
    double r = s->devicePixelRatio();
    return Rect{int(g.x() * r), int(g.y() * r), int((g.x() + g.width()) * r), int((g.y() + g.height()) * r)};
  };
  Rect p = physical(primary);
  info.primary = {p.Width(), p.Height()};
  // Left edges may be negative: monitors spanning -1280 to 0 and 0 to 1920 give a width of 3200.
  int minX = p.left, maxX = p.right, minY = p.top, maxY = p.bottom;
  for (QScreen* s : QGuiApplication::screens()) {
    Rect r = physical(s);
    info.monitors.push_back(r);
    minX = std::min(minX, r.left); maxX = std::max(maxX, r.right);
    minY = std::min(minY, r.top); maxY = std::max(maxY, r.bottom);
  }
  info.virtualWidth = maxX - minX;
  info.virtualHeight = maxY - minY;
  return info;
}

}  // namespace ui
