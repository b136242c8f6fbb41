#pragma once
// Device contexts over 32-bit images. The rules the drawing code relies on are GDI's:
// figures exclude their right and bottom edges, a line excludes its last point, the current
// position moves with LineTo, the mono pattern brush takes the text and background colours,
// ROP2 applies to pens and brushes, and in the anisotropic mapping text and bitmaps stay
// upright while coordinates follow the window/viewport transform.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Gdi.h"

class QImage;
class QPainter;

namespace ui {

class DC {
 public:
  // A DC drawing into `surface` (not owned). A null surface draws nothing.
  explicit DC(QImage* surface);
  virtual ~DC();
  DC(const DC&) = delete;
  DC& operator=(const DC&) = delete;

  // ---- Objects and attributes; each setter returns the previous value ----
  // Selecting a bitmap is only meaningful on a memory DC; on other DCs it returns null.
  GdiObject* SelectObject(GdiObject* object);
  GdiObject* GetCurrentObject(GdiObject::Kind kind) const;
  Palette* SelectPalette(Palette* palette, bool forceBackground = false);  // kept, no effect
  int RealizePalette() { return 0; }
  COLORREF SetTextColor(COLORREF c);
  COLORREF SetBkColor(COLORREF c);
  int SetBkMode(int mode);
  unsigned SetTextAlign(unsigned align);
  int SetROP2(int rop);
  COLORREF GetTextColor() const { return textColour_; }
  COLORREF GetBkColor() const { return bkColour_; }
  int GetBkMode() const { return bkMode_; }
  unsigned GetTextAlign() const { return textAlign_; }
  int GetROP2() const { return rop2_; }

  // ---- Mapping ----
  int SetMapMode(int mode);
  int GetMapMode() const { return mapMode_; }
  Size SetWindowExt(int cx, int cy);
  Size SetViewportExt(int cx, int cy);
  Point SetWindowOrg(int x, int y);
  Point SetViewportOrg(int x, int y);
  Size GetWindowExt() const { return winExt_; }
  Size GetViewportExt() const { return vpExt_; }
  Point GetWindowOrg() const { return winOrg_; }
  Point GetViewportOrg() const { return vpOrg_; }
  Point LPtoDP(Point p) const;
  Point DPtoLP(Point p) const;

  // ---- Clipping (device rectangle) ----
  void IntersectClipRect(const Rect& logical);
  void SelectClipRect(const Rect* device);  // null: no clipping
  Rect GetClipBox() const;                  // logical

  // ---- Lines and figures ----
  Point MoveTo(int x, int y);  // returns the previous position
  Point GetCurrentPosition() const { return pos_; }
  void LineTo(int x, int y);
  void Polyline(const Point* pts, int count);
  template <class P> void Polyline(const P* pts, int count) { Polyline(Convert(pts, count).data(), count); }
  void Polygon(const Point* pts, int count);  // alternate fill
  template <class P> void Polygon(const P* pts, int count) { Polygon(Convert(pts, count).data(), count); }
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const Rect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void Ellipse(int l, int t, int r, int b);
  void RoundRect(int l, int t, int r, int b, int cornerW, int cornerH);
  void FillRect(const Rect& r, const Brush* brush);
  void SetPixel(int x, int y, COLORREF c);
  COLORREF GetPixel(int x, int y) const;  // plain RGB; CLR_INVALID outside the surface
  static constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

  // ---- Text (UTF-8) ----
  void TextOut(int x, int y, const std::string& text);
  void ExtTextOut(int x, int y, unsigned options, const Rect* rect, const std::string& text);
  Size GetTextExtent(const std::string& text) const;
  struct TextMetrics { int height, ascent, descent, internalLeading, aveCharWidth; };
  TextMetrics GetTextMetrics() const;

  // ---- Bit-block transfer ----
  bool BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop);

  // ---- Surface ----
  QImage* Surface() const { return surface_; }
  int DeviceWidth() const;
  int DeviceHeight() const;
  // Ends pending painting so that the surface can be read or copied elsewhere.
  void Flush() const;

 protected:
  void SetSurface(QImage* surface);
  // Called after every drawing operation; window DCs show their surface from here.
  virtual void AfterDraw() {}
  // The window under a window DC went away: the DC draws nowhere from now on.
  friend class Window;
  virtual void DetachFromWindow() { SetSurface(nullptr); }
  friend class Bitmap;
  void BitmapGone(Bitmap* b);

 private:
  template <class P> static std::vector<Point> Convert(const P* pts, int count) {
    std::vector<Point> v(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) v[i] = Point{static_cast<int32_t>(pts[i].x), static_cast<int32_t>(pts[i].y)};
    return v;
  }
  QPainter* Painter() const;
  struct Pixels;  // the surface's pixels, looked at once for many writes
  void ThinLine(const Pixels& pixels, Point a, Point b, uint32_t colour, bool dotted, int& dotPhase);
  void PutPixel(const Pixels& pixels, int x, int y, uint32_t colour);
  void StrokePath(const std::vector<Point>& device, bool closed);
  void PreparePainterForFill();
  void FillDevicePolygon(const std::vector<Point>& device, const Brush* brush, bool winding);
  void FillDeviceRect(const Rect& device, const Brush* brush, bool applyRop);
  void DrawText(int x, int y, unsigned options, const Rect* rect, const std::string& text);
  Rect ToDevice(int l, int t, int r, int b) const;
  bool HasClip() const { return clipSet_; }
  void ApplyClip() const;

  QImage* surface_ = nullptr;
  mutable std::unique_ptr<QPainter> painter_;
  Pen* pen_;
  Brush* brush_;
  Font* font_;
  Palette* palette_ = nullptr;
  COLORREF textColour_ = 0;
  COLORREF bkColour_ = RGB(255, 255, 255);
  int bkMode_ = OPAQUE;
  unsigned textAlign_ = TA_LEFT | TA_TOP;
  int rop2_ = R2_COPYPEN;
  int mapMode_ = MM_TEXT;
  Size winExt_{1, 1}, vpExt_{1, 1};
  Point winOrg_{0, 0}, vpOrg_{0, 0};
  Point pos_{0, 0};
  bool clipSet_ = false;
  Rect clip_{};

 protected:
  Bitmap* bitmap_ = nullptr;  // memory DCs: the selected bitmap
  bool memory_ = false;
};

// A memory DC; it draws into the bitmap selected into it (a 1 x 1 bitmap until then).
class MemoryDC : public DC {
 public:
  MemoryDC();
  explicit MemoryDC(const DC& compatible) : MemoryDC() { (void)compatible; }
  ~MemoryDC() override;

 private:
  std::unique_ptr<Bitmap> initial_;
};

// A bitmap of the given size for a DC (all DCs here are 32 bits per pixel).
Bitmap* CreateCompatibleBitmap(const DC& dc, int width, int height);

}  // namespace ui
