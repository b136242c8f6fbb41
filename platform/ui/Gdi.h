#pragma once
// Drawing objects of the window layer: colours, pens, brushes, fonts, bitmaps and the logical
// palette. The program's drawing code was written against GDI; these types keep GDI's values
// and rules (colour references with red in the low byte, palette-index colours, cosmetic pens,
// the 8x8 mono pattern brush) so that the drawing code reads as it always did.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace ui {

// ---- Geometry ----
struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// ---- Colours ----
// A colour reference: 0x00BBGGRR, or 0x01000000 | index for an entry of the current palette.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr COLORREF PALETTEINDEX(int i) { return 0x01000000u | static_cast<COLORREF>(i & 0xFFFF); }
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
constexpr bool IsPaletteIndex(COLORREF c) { return (c >> 24) == 0x01; }

// ---- Constants as the drawing code passes them ----
enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };
enum Rop2 : int { R2_NOT = 6, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_XORPEN = 7, R2_COPYPEN = 13 };
enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };
enum TextAlign : unsigned {
  TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24,
};
enum ExtTextOutFlags : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
enum RasterOp : uint32_t { SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6 };
enum MapMode : int { MM_TEXT = 1, MM_ANISOTROPIC = 8 };
enum FontWeight : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum StockObjectId : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
  WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13, DEFAULT_PALETTE = 15,
};

// ---- Objects ----
class GdiObject {
 public:
  enum class Kind { Pen, Brush, Font, Bitmap, Palette };
  explicit GdiObject(Kind kind) : kind_(kind) {}
  virtual ~GdiObject();
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  Kind GetKind() const { return kind_; }
  bool IsStock() const { return stock_; }

 private:
  friend GdiObject* GetStockObject(int id);
  Kind kind_;
  bool stock_ = false;
};

class Pen : public GdiObject {
 public:
  // Width 0 (and 1) is the cosmetic one-pixel pen; dotted pens are always one pixel wide.
  Pen(int style, int width, COLORREF colour) : GdiObject(Kind::Pen), style_(style), width_(width), colour_(colour) {}
  int Style() const { return style_; }
  int Width() const { return width_; }
  COLORREF Colour() const { return colour_; }

 private:
  int style_, width_;
  COLORREF colour_;
};

class Brush : public GdiObject {
 public:
  explicit Brush(COLORREF colour) : GdiObject(Kind::Brush), colour_(colour) {}
  // The 8x8 mono pattern brush: row y is bits[y], bit 7 the leftmost pixel. A 0 bit paints the
  // DC's text colour, a 1 bit its background colour (GDI's rule for mono pattern brushes).
  explicit Brush(const std::array<uint8_t, 8>& bits) : GdiObject(Kind::Brush), pattern_(true), bits_(bits) {}
  static Brush* Null();  // the stock hollow brush
  bool IsNull() const { return null_; }
  bool IsPattern() const { return pattern_; }
  COLORREF Colour() const { return colour_; }
  const std::array<uint8_t, 8>& Bits() const { return bits_; }

 private:
  friend GdiObject* GetStockObject(int id);
  Brush() : GdiObject(Kind::Brush), null_(true) {}
  COLORREF colour_ = 0;
  bool null_ = false;
  bool pattern_ = false;
  std::array<uint8_t, 8> bits_{};
};

class Font : public GdiObject {
 public:
  // height < 0: character height in pixels; > 0: cell height (character plus internal leading);
  // 0: a default size. The Windows faces are drawn with metric-compatible substitutes.
  Font(const std::string& face, int height, int weight = FW_NORMAL, bool italic = false);
  ~Font() override;
  const std::string& Face() const { return face_; }
  int Height() const { return height_; }
  int Weight() const { return weight_; }
  bool Italic() const { return italic_; }
  // The family that stands in for a Windows face ("Arial" -> "Liberation Sans").
  static std::string SubstituteFace(const std::string& face);

 private:
  std::string face_;
  int height_, weight_;
  bool italic_;
};

class DC;
class Bitmap : public GdiObject {
 public:
  Bitmap(int width, int height);  // black, 32 bits per pixel
  explicit Bitmap(const QImage& image);
  ~Bitmap() override;
  int Width() const;
  int Height() const;
  QImage& Image() { return *image_; }
  const QImage& Image() const { return *image_; }

 private:
  friend class DC;
  std::unique_ptr<QImage> image_;
  DC* selectedInto_ = nullptr;  // a bitmap deleted while selected leaves that DC drawing nowhere
};

// The logical palette. Colours given as PALETTEINDEX(i) resolve through the draw palette at the
// moment they are drawn, so that replacing its entries (a colour-scheme change) recolours every
// pen and brush already made; selecting and realising palettes is therefore a no-op here.
class Palette : public GdiObject {
 public:
  explicit Palette(const std::vector<COLORREF>& entries);
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  COLORREF Entry(int i) const { return i >= 0 && i < EntryCount() ? entries_[i] : 0; }
  // Replaces entries [start, start + count) in place and repaints every window when this is the
  // draw palette (the effect palette animation has on the screen).
  void Animate(int start, int count, const COLORREF* colours);

 private:
  std::vector<COLORREF> entries_;
};

GdiObject* GetStockObject(int id);

// The palette that palette-index colours resolve through; null resolves every index to black.
void SetDrawPalette(Palette* palette);
Palette* GetDrawPalette();
// Plain RGB of a colour reference at this moment (palette indexes looked up now).
COLORREF ResolveColour(COLORREF colour);

// Called after the draw palette's entries changed; the window layer repaints its windows.
void SetPaletteChangedHook(void (*hook)());

// Screen-wide constant of the display: colours reserved for the system in a palette.
constexpr int kReservedPaletteColours = 20;

}  // namespace ui
