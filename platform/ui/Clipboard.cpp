/*
 * Gives the program one replaceable clipboard service, read in the order Open, GetPicture, Close.
 * By default it wraps Qt's clipboard; a recording fake that paints its picture on request can take
 * its place.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace ui {

namespace {

class QtClipboard : public ClipboardService {
 public:
  bool Open(Window*) override {
    // Qt's clipboard has no open state, so the flag supplies it: a second Open before Close is
    // refused.
    if (open_ || !QGuiApplication::instance()) return false;
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  std::unique_ptr<Bitmap> GetPicture() override {
    if (!open_) return nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return nullptr;
    const QImage image = clipboard->image();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return nullptr;
    return std::make_unique<Bitmap>(image);
  }

 private:
  bool open_ = false;
};

// Holds the installed service, made on first use and never null between calls.
std::unique_ptr<ClipboardService>& Current() {
  static std::unique_ptr<ClipboardService> service = std::make_unique<QtClipboard>();
  return service;
}

}  // namespace

ClipboardService& Clipboard() { return *Current(); }

// References obtained from Clipboard() earlier still point to the previous service, so the caller
// must keep the returned pointer while they are in use.
std::unique_ptr<ClipboardService> SetClipboardService(std::unique_ptr<ClipboardService> service) {
  std::unique_ptr<ClipboardService> previous = std::move(Current());
  Current() = service ? std::move(service) : std::make_unique<QtClipboard>();
  return previous;
}

bool RecordingClipboard::Open(Window*) {
  // Counted before the test, so refused attempts show up too; reads below likewise includes those
  // that return null.
  ++opens;
  if (refuseOpen || open_) return false;
  open_ = true;
  return true;
}

std::unique_ptr<Bitmap> RecordingClipboard::GetPicture() {
  ++reads;
  if (!open_ || !hasPicture_ || width_ <= 0 || height_ <= 0) return nullptr;
  auto bitmap = std::make_unique<Bitmap>(width_, height_);
  bitmap->Image().fill(QColor(GetRValue(colour_), GetGValue(colour_), GetBValue(colour_)));
  return bitmap;
}

void RecordingClipboard::SetPicture(int width, int height, COLORREF colour) {
  hasPicture_ = true;
  width_ = width;
  height_ = height;
  colour_ = colour;
}

void RecordingClipboard::Clear() { hasPicture_ = false; }

}  // namespace ui
