#pragma once
// The program's resources by id: the string table, bitmaps, icons and cursors. The resources
// library registers them at start (resources::RegisterAll); the window layer looks them up.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Gdi.h"

namespace ui {

// The string resource with the id (UTF-8), empty when there is none.
std::string LoadString(int id);
void RegisterString(int id, const std::string& text);

// A new bitmap from the resource with the id, null when there is none. The caller owns it.
Bitmap* LoadBitmap(int id);
bool HasBitmap(int id);
// Bitmap resources known by a name as well: the name stands for the bitmap with the id.
void RegisterBitmapName(const std::string& name, int id);
Bitmap* LoadBitmap(const std::string& name);  // null when the name is unknown

// Sources of bitmaps, icons and cursors: SVG text rendered at the given pixel size, or a
// cursor shape with its hot spot.
void RegisterSvgBitmap(int id, const std::string& svg, int width, int height);
void RegisterSvgIcon(int id, const std::string& svg);
void RegisterSvgCursor(int id, const std::string& svg, int size, int hotX, int hotY);

// The standard cursors (arrow, wait, cross) have these ids, as the system's do.
enum : int { IDC_ARROW = 32512, IDC_WAIT = 32514, IDC_CROSS = 32515 };

}  // namespace ui
