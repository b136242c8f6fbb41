#pragma once
// Qt forms of the resources, for the window layer itself.
#include <QCursor>
#include <QIcon>
#include <QImage>

namespace ui {
QIcon LoadIcon(int id);
QCursor LoadCursor(int id);
QImage LoadBitmapImage(int id);  // null image when there is none
}  // namespace ui
