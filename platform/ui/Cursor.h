#pragma once
// The mouse pointer: position in screen coordinates (setting it produces a mouse move),
// confinement to a screen rectangle, and the wait cursor. Real on the display; tests install
// the recording fake.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Gdi.h"

namespace ui {

class CursorService {
 public:
  virtual ~CursorService() = default;
  virtual Point GetPos() = 0;
  virtual void SetPos(Point screen) = 0;
  // Null releases the confinement.
  virtual void Clip(const Rect* screen) = 0;
  virtual std::optional<Rect> GetClip() = 0;
  virtual void SetWaitCursor(bool on) = 0;
};

CursorService& Cursor();
// Installs a service and returns the previous one; null restores the real one.
std::unique_ptr<CursorService> SetCursorService(std::unique_ptr<CursorService> service);

// GDI-style helpers over the current service.
inline bool GetCursorPos(Point& p) { p = Cursor().GetPos(); return true; }
inline bool SetCursorPos(int x, int y) { Cursor().SetPos({x, y}); return true; }
inline bool ClipCursor(const Rect* r) { Cursor().Clip(r); return true; }

// Records every call; SetPos delivers a mouse move to the program's window under the point.
class RecordingCursor : public CursorService {
 public:
  struct Call { enum Kind { SetPos, Clip, Release, Wait, Unwait } kind; Rect rect; };
  Point GetPos() override { return pos_; }
  void SetPos(Point screen) override;
  void Clip(const Rect* screen) override;
  std::optional<Rect> GetClip() override { return clip_; }
  void SetWaitCursor(bool on) override { calls.push_back({on ? Call::Wait : Call::Unwait, {}}); wait_ = on; }
  bool Waiting() const { return wait_; }
  std::vector<Call> calls;

 private:
  Point pos_{};
  std::optional<Rect> clip_;
  bool wait_ = false;
};

}  // namespace ui
