/*
 * Holds the working parts of the drawing objects and two process-wide slots: the palette that
 * palette-index colours resolve through, and a hook to run when it changes. Pens and brushes keep
 * their colour as given, and ResolveColour turns it into plain RGB only when asked, so swapping or
 * animating the palette affects later drawing without touching those objects. Both slots are plain
 * pointers that own nothing, so a palette has to stay alive while it is the draw palette. The
 * stock objects are all built on the first GetStockObject call and shared by every later caller.
 */
#include "platform/ui/Gdi.h"

#include <QImage>
#include <atomic>

namespace ui {

GdiObject::~GdiObject() = default;

Brush* Brush::Null() { return static_cast<Brush*>(GetStockObject(NULL_BRUSH)); }

Font::Font(const std::string& face, int height, int weight, bool italic)
    : GdiObject(Kind::Font), face_(face), height_(height), weight_(weight), italic_(italic) {}
Font::~Font() = default;

// Compares without regard to ASCII case: "Arial" is lowered to "arial" and gives "Liberation
// Sans". A face outside the table comes back in its own spelling, and an empty one gives "DejaVu
// Sans".
std::string Font::SubstituteFace(const std::string& face) {
  struct Pair { const char* windows; const char* here; };
  static const Pair pairs[] = {
      {"arial", "Liberation Sans"},         {"helvetica", "Liberation Sans"},
      {"ms sans serif", "DejaVu Sans"},     {"ms shell dlg", "DejaVu Sans"},
      {"system", "DejaVu Sans"},            {"times new roman", "Liberation Serif"},
      {"courier new", "Liberation Mono"},   {"courier", "Liberation Mono"},
      {"arial narrow", "Liberation Sans Narrow"},
  };
  std::string lower;
  // Lowered by hand to stay independent of the locale; bytes outside A-Z, UTF-8 sequences
  // included, pass through unchanged.
  for (char c : face) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const Pair& p : pairs)
    if (lower == p.windows) return p.here;
  return face.empty() ? std::string("DejaVu Sans") : face;
}

// A zero or negative dimension becomes 1, because a QImage with an empty size is null and cannot
// be painted on.
Bitmap::Bitmap(int width, int height)
    : GdiObject(Kind::Bitmap),
      image_(std::make_unique<QImage>(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGB32)) {
  // Opaque black: Format_RGB32 expects 0xFF in the top byte.
  image_->fill(0xFF000000u);
}

Bitmap::Bitmap(const QImage& image)
    : GdiObject(Kind::Bitmap), image_(std::make_unique<QImage>(image.convertToFormat(QImage::Format_RGB32))) {}


int Bitmap::Width() const { return image_->width(); }
int Bitmap::Height() const { return image_->height(); }

namespace {
std::atomic<Palette*> drawPalette{nullptr};
std::atomic<void (*)()> paletteHook{nullptr};
}  // namespace

Palette::Palette(const std::vector<COLORREF>& entries) : GdiObject(Kind::Palette), entries_(entries) {
  if (entries_.size() > 256) entries_.resize(256);
}

// Indexes outside the palette are skipped one at a time, so the range may hang over either end:
// with 16 entries, start 14 and count 4 write entries 14 and 15 and ignore the last two colours.
// The hook runs at most once, after the whole range is written.
void Palette::Animate(int start, int count, const COLORREF* colours) {
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    int e = start + i;
    if (e < 0 || e >= EntryCount()) continue;
    // Dropping the top byte keeps the entry plain RGB, so an entry cannot itself be a palette
    // index.
    COLORREF c = colours[i] & 0x00FFFFFF;
    if (entries_[e] != c) changed = true;
    entries_[e] = c;
  }
  if (changed && drawPalette.load() == this) {
    if (auto hook = paletteHook.load()) hook();
  }
}

void SetDrawPalette(Palette* palette) {
  // The exchange hands back the old pointer in one step, so setting the same palette again does
  // not trigger a repaint.
  Palette* previous = drawPalette.exchange(palette);
  if (previous != palette)
    if (auto hook = paletteHook.load()) hook();
}
Palette* GetDrawPalette() { return drawPalette.load(); }
void SetPaletteChangedHook(void (*hook)()) { paletteHook.store(hook); }

COLORREF ResolveColour(COLORREF colour) {
  if (IsPaletteIndex(colour)) {
    Palette* p = drawPalette.load();
    // The low 16 bits are the index: 0x01000003 looks up entry 3. An index past the end gives 0,
    // black, as does having no draw palette.
    return p ? p->Entry(static_cast<int>(colour & 0xFFFF)) : 0;
  }
  return colour & 0x00FFFFFF;
}

GdiObject* GetStockObject(int id) {
  // Sets the private flag through this function's friendship with GdiObject; IsStock then tells
  // shared objects from those a caller made.
  auto mark = [](GdiObject* o) { o->stock_ = true; return o; };
  static Brush* white = static_cast<Brush*>(mark(new Brush(RGB(255, 255, 255))));
  static Brush* ltgray = static_cast<Brush*>(mark(new Brush(RGB(192, 192, 192))));
  static Brush* gray = static_cast<Brush*>(mark(new Brush(RGB(128, 128, 128))));
  static Brush* dkgray = static_cast<Brush*>(mark(new Brush(RGB(64, 64, 64))));
  static Brush* black = static_cast<Brush*>(mark(new Brush(RGB(0, 0, 0))));
  static Brush* hollow = static_cast<Brush*>(mark(new Brush()));
  static Pen* whitePen = static_cast<Pen*>(mark(new Pen(PS_SOLID, 0, RGB(255, 255, 255))));
  static Pen* blackPen = static_cast<Pen*>(mark(new Pen(PS_SOLID, 0, RGB(0, 0, 0))));
  static Pen* nullPen = static_cast<Pen*>(mark(new Pen(PS_NULL, 0, 0)));
  static Font* systemFont = static_cast<Font*>(mark(new Font("System", 16, FW_BOLD)));
  static Palette* defaultPalette = [&] {
    std::vector<COLORREF> e = {RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                               RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                               RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
                               RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    return static_cast<Palette*>(mark(new Palette(e)));
  }();
  switch (id) {
    case WHITE_BRUSH: return white;
    case LTGRAY_BRUSH: return ltgray;
    case GRAY_BRUSH: return gray;
    case DKGRAY_BRUSH: return dkgray;
    case BLACK_BRUSH: return black;
    case NULL_BRUSH: return hollow;
    case WHITE_PEN: return whitePen;
    case BLACK_PEN: return blackPen;
    case NULL_PEN: return nullPen;
    case SYSTEM_FONT: return systemFont;
    case DEFAULT_PALETTE: return defaultPalette;
    default: return nullptr;
  }
}

}  // namespace ui
