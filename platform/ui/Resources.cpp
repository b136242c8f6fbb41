/*
 * Keeps the resources in one registry keyed by id and turns SVG sources into images, icons and
 * cursors when they are asked for. Registering stores only text and sizes; the Load functions do
 * the rendering, and only bitmaps keep their rendered result. One mutex guards all the maps and is
 * not recursive, so a function must release it before calling another that locks.
 */
#include "platform/ui/Resources.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>
#include <mutex>

#include "platform/ui/QtResources.h"

namespace ui {
namespace {

struct SvgSource {
  std::string svg;
  int width = 0, height = 0, hotX = 0, hotY = 0;
};

struct Registry {
  std::mutex mutex;
  std::map<int, std::string> strings;
  std::map<int, SvgSource> bitmaps, icons, cursors;
  std::map<int, QImage> renderedBitmaps;
  std::map<std::string, int> bitmapNames;
};

// Built on first use, so it is ready even for a registration made during static initialisation.
Registry& Reg() {
  static Registry r;
  return r;
}

// The drawing is stretched to fill w by h. The fill comes first because a new QImage has undefined
// pixels: transparent for the alpha format, white for others.
QImage Render(const SvgSource& s, int w, int h, QImage::Format format) {
  QImage img(w, h, format);
  img.fill(format == QImage::Format_ARGB32_Premultiplied ? Qt::transparent : Qt::white);
  QSvgRenderer r(QByteArray::fromStdString(s.svg));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  r.render(&p, QRectF(0, 0, w, h));
  return img;
}

}  // namespace

std::string LoadString(int id) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  auto it = Reg().strings.find(id);
  return it == Reg().strings.end() ? std::string() : it->second;
}

void RegisterString(int id, const std::string& text) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().strings[id] = text;
}

void RegisterSvgBitmap(int id, const std::string& svg, int width, int height) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().bitmaps[id] = {svg, width, height, 0, 0};
  // The cached rendering has to go with the old source, or LoadBitmapImage would keep returning
  // the previous picture.
  Reg().renderedBitmaps.erase(id);
}
void RegisterSvgIcon(int id, const std::string& svg) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().icons[id] = {svg, 32, 32, 0, 0};
}
void RegisterSvgCursor(int id, const std::string& svg, int size, int hotX, int hotY) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().cursors[id] = {svg, size, size, hotX, hotY};
}

bool HasBitmap(int id) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  return Reg().bitmaps.count(id) != 0;
}

// Renders on the first request and answers later ones from the cache. QImage shares its pixels
// until one copy is written to, so a caller may paint on the result without changing the cached
// image.
QImage LoadBitmapImage(int id) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  auto done = Reg().renderedBitmaps.find(id);
  if (done != Reg().renderedBitmaps.end()) return done->second;
  auto it = Reg().bitmaps.find(id);
  if (it == Reg().bitmaps.end()) return QImage();
  QImage img = Render(it->second, it->second.width, it->second.height, QImage::Format_ARGB32_Premultiplied);
  Reg().renderedBitmaps[id] = img;
  return img;
}

Bitmap* LoadBitmap(int id) {
  QImage img = LoadBitmapImage(id);
  if (img.isNull()) return nullptr;
  // Bitmap holds pixels without alpha, so the transparent parts are laid over white here.
  QImage opaque(img.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter p(&opaque);
  p.drawImage(0, 0, img);
  p.end();
  return new Bitmap(opaque);
}

void RegisterBitmapName(const std::string& name, int id) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Reg().bitmapNames[name] = id;
}

Bitmap* LoadBitmap(const std::string& name) {
  int id;
  {
    // The lock ends with this block, since LoadBitmap(int) takes the same mutex and would
    // otherwise deadlock.
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().bitmapNames.find(name);
    if (it == Reg().bitmapNames.end()) return nullptr;
    id = it->second;
  }
  return LoadBitmap(id);
}

QIcon LoadIcon(int id) {
  SvgSource s;
  {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().icons.find(id);
    if (it == Reg().icons.end()) return QIcon();
    // Copying the source lets the rendering below run without holding the lock.
    s = it->second;
  }
  QIcon icon;
  // Each size is drawn from the SVG itself, so Qt can pick a sharp one instead of scaling a single
  // pixmap.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(Render(s, size, size, QImage::Format_ARGB32_Premultiplied)));
  return icon;
}

QCursor LoadCursor(int id) {
  // Wait and cross come from Qt before the registry is consulted. IDC_ARROW has no case of its
  // own: it reaches the arrow through the fallback for unregistered ids.
  if (id == IDC_WAIT) return QCursor(Qt::WaitCursor);
  if (id == IDC_CROSS) return QCursor(Qt::CrossCursor);
  SvgSource s;
  {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = Reg().cursors.find(id);
    if (it == Reg().cursors.end()) return QCursor(Qt::ArrowCursor);
    s = it->second;
  }
  return QCursor(QPixmap::fromImage(Render(s, s.width, s.height, QImage::Format_ARGB32_Premultiplied)), s.hotX, s.hotY);
}

}  // namespace ui
