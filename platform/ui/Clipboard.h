#pragma once
// The clipboard as the program uses it: opened for a window, a device-independent picture
// read from it, closed again. What the clipboard holds stays the clipboard's: a read hands
// out a bitmap of our own. Real on the display; tests install the recording fake.
#include <memory>
#include <vector>

#include "platform/ui/Gdi.h"

namespace ui {

class Window;

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  // False when the clipboard cannot be opened now.
  virtual bool Open(Window* owner) = 0;
  virtual void Close() = 0;
  // A copy of the picture on the clipboard (CF_DIB), null when there is none or it cannot
  // be read. Only between Open and Close.
  virtual std::unique_ptr<Bitmap> GetPicture() = 0;
};

ClipboardService& Clipboard();
// Installs a service and returns the previous one; null restores the real one.
std::unique_ptr<ClipboardService> SetClipboardService(std::unique_ptr<ClipboardService> service);

// Holds at most one picture; counts opens and reads.
class RecordingClipboard : public ClipboardService {
 public:
  bool Open(Window* owner) override;
  void Close() override { open_ = false; }
  std::unique_ptr<Bitmap> GetPicture() override;
  // A picture of this size filled with one colour; (0, 0) leaves an empty, unreadable one.
  void SetPicture(int width, int height, COLORREF colour);
  void Clear();
  bool IsOpen() const { return open_; }
  bool refuseOpen = false;
  int opens = 0;
  int reads = 0;

 private:
  bool open_ = false;
  bool hasPicture_ = false;
  int width_ = 0, height_ = 0;
  COLORREF colour_ = 0;
};

}  // namespace ui
