/*
 * Lays out, paints and drives a row of gadgets, which are plain objects drawn inside one window
 * rather than widgets of their own. LayoutSession turns the sizes the gadgets ask for into bounds,
 * from left to right in list order, and painting and hit testing then rely on those bounds.
 * Repaint requests gather in dirty_ until the next Paint, so one changed button need not redraw
 * the whole bar. A mouse press picks the gadget under the pointer, and the release asks that same
 * gadget for a command id, which is sent once the gadget has finished. The idle pass runs the
 * command enablers that keep buttons enabled and latched.
 */
#include "platform/ui/ControlBar.h"

#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/QtResources.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SysColors.h"

namespace ui {
namespace {

void FillSolid(DC& dc, const Rect& r, COLORREF c) {
  Brush b(c);
  dc.FillRect(r, &b);
}

// Rectangles exclude their right and bottom edge, so y + 1 gives a line one pixel high.
void HLine(DC& dc, int x0, int x1, int y, COLORREF c) { FillSolid(dc, {x0, y, x1, y + 1}, c); }
void VLine(DC& dc, int x, int y0, int y1, COLORREF c) { FillSolid(dc, {x, y0, x + 1, y1}, c); }

// A one-pixel 3D edge: `tl` on the top and left, `br` on the bottom and right.
void Edge(DC& dc, const Rect& r, COLORREF tl, COLORREF br) {
  if (r.IsEmpty()) return;
  // The order settles the corners: the bottom and right lines come last, so the top-right and
  // bottom-left pixels take `br`.
  HLine(dc, r.left, r.right, r.top, tl);
  VLine(dc, r.left, r.top, r.bottom, tl);
  HLine(dc, r.left, r.right, r.bottom - 1, br);
  VLine(dc, r.right - 1, r.top, r.bottom, br);
}

// A positive d moves the four sides inward: {0, 0, 10, 10} with d = 1 gives {1, 1, 9, 9}. Edges
// are nested this way.
Rect Inflate(const Rect& r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// The comparisons are strict, so rectangles that merely touch (one ends at x = 10, the other
// starts there) do not intersect.
bool Intersects(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Union(const Rect& a, const Rect& b) {
  // An empty rectangle adds nothing. Without these two tests a cleared {0, 0, 0, 0} would stretch
  // the result to the window's origin.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// ---- Gadget ----

Gadget::Gadget(int id, BorderStyle border) : id_(id), border_(border) {}

// Takes the gadget out of its window's list, so deleting a gadget directly leaves no stale pointer
// there.
Gadget::~Gadget() {
  if (window_) window_->GadgetGone(this);
}

// A one-pixel border with side margins of 2 and no top or bottom margin asks for 2 + 2 + 2 = 6 by
// 2 pixels before any content.
void Gadget::GetDesiredSize(Size& size) {
  int b = BorderWidth();
  size.cx = 2 * b + leftMargin_ + rightMargin_;
  size.cy = 2 * b + topMargin_ + bottomMargin_;
}

Rect Gadget::GetInnerRect() const {
  int b = BorderWidth();
  return {bounds_.left + b + leftMargin_, bounds_.top + b + topMargin_, bounds_.right - b - rightMargin_,
          bounds_.bottom - b - bottomMargin_};
}

void Gadget::PaintBorder(DC& dc) {
  const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
  switch (border_) {
    case None: break;
    case Plain: Edge(dc, bounds_, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT)); break;
    case Raised: Edge(dc, bounds_, hi, sh); break;
    case Recessed: Edge(dc, bounds_, sh, hi); break;
    // Two nested edges with the colours swapped; they fill the two pixels that BorderWidth reports
    // for this style.
    case Embossed:
      Edge(dc, bounds_, sh, hi);
      Edge(dc, Inflate(bounds_, 1), hi, sh);
      break;
  }
}

void Gadget::Paint(DC& dc) { PaintBorder(dc); }

void Gadget::Invalidate(bool erase) { InvalidateRect(bounds_, erase); }

// Counts the request even while the gadget is in no window. The window is told of the gadget as a
// whole, so its full bounds are repainted whatever part r names.
void Gadget::InvalidateRect(const Rect& r, bool erase) {
  ++invalidateCount_;
  (void)r;
  if (window_) window_->InvalidateGadget(this, erase);
}

// ---- Separator ----

SeparatorGadget::SeparatorGadget(int size, bool wideAsPossible) : Gadget(0, None), size_(size) {
  wideAsPossible_ = wideAsPossible;
}

// The height of 0 leaves the bar's height to the other gadgets; a bar of separators alone falls
// back on the font's height in GadgetWindow::GetDesiredSize.
void SeparatorGadget::GetDesiredSize(Size& size) {
  size.cx = size_;
  size.cy = 0;
}

// ---- Text ----

TextGadget::TextGadget(int id, BorderStyle border, Align align, int numChars, const std::string& text)
    : Gadget(id, border), align_(align), numChars_(numChars), text_(text) {
  leftMargin_ = rightMargin_ = 2;
}

// Measures the gadget with the old and the new text and lays the bar out again only if the width
// differs. A text within the reserved width therefore repaints this gadget and moves nothing.
void TextGadget::SetText(const std::string& text) {
  if (text == text_) return;
  Size before;
  GetDesiredSize(before);
  text_ = text;
  Size after;
  GetDesiredSize(after);
  // A text that no longer fits widens the gadget rather than being cut off.
  if (after.cx != before.cx && GetGadgetWindow()) GetGadgetWindow()->LayoutSession();
  Invalidate(false);
}

void TextGadget::GetDesiredSize(Size& size) {
  Gadget::GetDesiredSize(size);
  // The font belongs to the window, so a gadget not yet inserted reports just its border and
  // margins.
  if (GadgetWindow* w = GetGadgetWindow()) {
    MemoryDC dc;
    if (w->GetFont()) dc.SelectObject(w->GetFont());
    Size digit = dc.GetTextExtent("0");
    // The character count is the least width; the text itself is never clipped.
    int widest = std::max(numChars_ * digit.cx, dc.GetTextExtent(text_).cx);
    // With 10 characters, a digit 7 pixels wide and a longest text of 90 pixels, the width is
    // max(70, 90) = 90, plus border and margins.
    for (const std::string& s : samples_) widest = std::max(widest, dc.GetTextExtent(s).cx);
    size.cx += widest;
    size.cy += digit.cy + 2;
  }
}

void TextGadget::Paint(DC& dc) {
  PaintBorder(dc);
  Rect inner = GetInnerRect();
  GadgetWindow* w = GetGadgetWindow();
  if (w && w->GetFont()) dc.SelectObject(w->GetFont());
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  Size ext = dc.GetTextExtent(text_);
  // A text wider than the inner rectangle starts at its left edge in all three alignments, so the
  // clipping cuts off the end and keeps the beginning readable.
  int x = inner.left;
  if (align_ == Center && ext.cx < inner.Width()) x = inner.left + (inner.Width() - ext.cx) / 2;
  else if (align_ == Right && ext.cx < inner.Width()) x = inner.right - ext.cx;
  int y = inner.top + std::max(0, (inner.Height() - ext.cy) / 2);
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  // The opaque background covers the former text within inner, and the clipping keeps the text off
  // the border.
  dc.ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &inner, text_);
}

// ---- Button ----

ButtonGadget::ButtonGadget(int bitmapId, int commandId, Type type, bool enabled, State state, bool)
    : Gadget(commandId, None), bitmapId_(bitmapId), type_(type), enabled_(enabled), state_(state) {}

ButtonGadget::~ButtonGadget() = default;

// 20 + 5 = 25 pixels leave room for the two-pixel edges on both sides and for the one-pixel shift
// of a pressed glyph.
void ButtonGadget::GetDesiredSize(Size& size) {
  size.cx = kGlyphSize + 5;
  size.cy = kGlyphSize + 5;
}

// An exclusive group is an unbroken run of Exclusive buttons in the window's list; a separator or
// another kind of gadget ends it. In the order A, B, separator, C, setting B down releases A and
// leaves C alone.
void ButtonGadget::SetButtonState(State state) {
  if (state == Down && type_ == Exclusive) {
    if (GadgetWindow* w = GetGadgetWindow()) {
      const auto& all = w->Gadgets();
      // A gadget that has a window is in that window's list, since Insert and Remove change both
      // together; self + 1 below relies on this.
      auto self = std::find(all.begin(), all.end(), this);
      auto release = [&](Gadget* g) {
        auto* b = dynamic_cast<ButtonGadget*>(g);
        if (!b || b->type_ != Exclusive) return false;
        if (b->state_ != Up) { b->state_ = Up; b->Invalidate(false); }
        return true;
      };
      for (auto it = self; it != all.begin();)
        if (!release(*--it)) break;
      for (auto it = self + 1; it < all.end(); ++it)
        if (!release(*it)) break;
    }
  }
  // Comes after the release of the neighbours, so setting a button that is already down still
  // clears others that CommandEnable latched.
  if (state_ == state) return;
  state_ = state;
  Invalidate(false);
}

void ButtonGadget::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate(false);
}

// Sends an enabler carrying this button's id along the application's command chain and takes over
// its answer. A negative check means no handler gave one, and the state then stays as it is; a
// plain Command button ignores checks.
void ButtonGadget::CommandEnable() {
  Application* app = Application::Current();
  if (!app) return;
  CommandEnabler ce(id_);
  RouteEnable(app->CommandChain(), ce);
  SetEnabled(ce.IsEnabled());
  if (ce.GetCheck() >= 0 && type_ != Command) {
    State s = ce.GetCheck() == CommandEnabler::Checked ? Down
              : ce.GetCheck() == CommandEnabler::Indeterminate ? Indeterminate : Up;
    // Writes state_ directly, without releasing neighbours: the other buttons of a group get their
    // state from their own enablers in the same idle pass.
    if (s != state_) { state_ = s; Invalidate(false); }
  }
}

// pressed_ is kept apart from state_, so the button looks sunken during the click while its
// latched state waits for the release.
void ButtonGadget::LButtonDown(Point) {
  if (!enabled_) return;
  pressed_ = true;
  Invalidate(false);
}

// Yields the command id if the button was pressed, is still enabled and is released inside its
// bounds. The enabled test is repeated because the idle pass may have disabled the button since
// the press.
int ButtonGadget::LButtonUp(Point, bool inside) {
  if (!pressed_) return 0;
  pressed_ = false;
  if (!enabled_ || !inside) {
    Invalidate(false);
    return 0;
  }
  if (type_ == NonExclusive) SetButtonState(state_ == Down ? Up : Down);
  else if (type_ == Exclusive) SetButtonState(Down);
  // Needed even after SetButtonState, which asks for no repaint when the state is unchanged, while
  // pressed_ has changed.
  Invalidate(false);
  return id_;
}

void ButtonGadget::Paint(DC& dc) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), hi = GetSysColor(COLOR_BTNHIGHLIGHT),
                 sh = GetSysColor(COLOR_BTNSHADOW), dk = GetSysColor(COLOR_3DDKSHADOW),
                 light = GetSysColor(COLOR_3DLIGHT);
  const bool down = pressed_ || state_ == Down;
  Rect b = bounds_;
  if (state_ == Down && !pressed_) {
    // A latched button shows the dithered face of a checked button.
    Brush dither(std::array<uint8_t, 8>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    dc.SetTextColor(hi);
    dc.SetBkColor(light);
    dc.FillRect(b, &dither);
  } else {
    FillSolid(dc, b, face);
  }
  if (down) {
    Edge(dc, b, dk, hi);
    Edge(dc, Inflate(b, 1), sh, light);
  } else {
    Edge(dc, b, hi, dk);
    Edge(dc, Inflate(b, 1), light, sh);
  }
  QImage glyph = LoadBitmapImage(bitmapId_);
  if (glyph.isNull() || !dc.Surface()) return;
  // The glyph is drawn by a separate QPainter on the same surface, so the DC is flushed first to
  // keep the face and edges beneath it.
  dc.Flush();
  QPainter p(dc.Surface());
  // A 20-pixel glyph in a 25-pixel button sits at offset (25 - 20) / 2 = 2, or at 3 while the
  // button is down.
  int x = b.left + (b.Width() - glyph.width()) / 2 + (down ? 1 : 0);
  int y = b.top + (b.Height() - glyph.height()) / 2 + (down ? 1 : 0);
  if (enabled_) {
    p.drawImage(x, y, glyph);
  } else {
    // Disabled: the glyph in grey, faded into the button face.
    QImage grey = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int yy = 0; yy < grey.height(); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(grey.scanLine(yy));
      for (int xx = 0; xx < grey.width(); ++xx) {
        int g = qGray(line[xx]);
        line[xx] = qRgba(g, g, g, qAlpha(line[xx]));
      }
    }
    p.setOpacity(0.45);
    p.drawImage(x, y, grey);
  }
}

// ---- Gadget window ----

GadgetWindow::GadgetWindow(Window* parent, Font* font) : Window(parent), font_(font) {
  // A font passed in stays the caller's and must outlive this window; the fallback is owned
  // through ownFont_.
  if (!font_) {
    ownFont_ = std::make_unique<Font>("Arial", -13);
    font_ = ownFont_.get();
  }
  Attr.Style = WS_CHILD | WS_VISIBLE;
  SetNoBackground();
  // The callback is a member because its address is what AddIdleClient and RemoveIdleClient are
  // given.
  idleClient_ = [this] { CommandEnable(); };
}

GadgetWindow::~GadgetWindow() {
  // Leaves the idle pass before the gadgets go, since the callback walks gadgets_.
  if (registered_)
    if (Application* app = Application::Current()) app->RemoveIdleClient(&idleClient_);
  // Walks a copy, because each destructor calls GadgetGone and erases its gadget from gadgets_.
  for (Gadget* g : std::vector<Gadget*>(gadgets_)) delete g;
}

void GadgetWindow::SetupWindow() {
  Window::SetupWindow();
  if (!registered_)
    if (Application* app = Application::Current()) {
      app->AddIdleClient(&idleClient_);
      registered_ = true;
    }
  // Laid out once the window exists, as the client rectangle can be asked for only then.
  LayoutSession();
}

// Does no layout: call LayoutSession after the last insertion to give the gadgets their bounds. A
// sibling that is not in this window counts as none.
void GadgetWindow::Insert(Gadget& gadget, Placement where, Gadget* sibling) {
  // Must precede the search for the sibling: the gadget may already be in this very list, and
  // erasing it would invalidate the iterator.
  if (gadget.window_) gadget.window_->Remove(gadget);
  auto it = sibling ? std::find(gadgets_.begin(), gadgets_.end(), sibling) : gadgets_.end();
  if (it == gadgets_.end()) it = where == Before ? gadgets_.begin() : gadgets_.end();
  else if (where == After) ++it;
  gadgets_.insert(it, &gadget);
  gadget.window_ = this;
}

Gadget* GadgetWindow::Remove(Gadget& gadget) {
  auto it = std::find(gadgets_.begin(), gadgets_.end(), &gadget);
  if (it == gadgets_.end()) return nullptr;
  GadgetGone(&gadget);
  // Without this, deleting the returned gadget later would still call into this window.
  gadget.window_ = nullptr;
  return &gadget;
}

// Also runs from the gadget's destructor, so it compares the pointer and does not look into the
// gadget. Dropping capture_ keeps a later button release from reaching a deleted gadget.
void GadgetWindow::GadgetGone(Gadget* g) {
  gadgets_.erase(std::remove(gadgets_.begin(), gadgets_.end(), g), gadgets_.end());
  if (capture_ == g) capture_ = nullptr;
  Invalidate(true);
}

Gadget* GadgetWindow::GadgetWithId(int id) const {
  for (Gadget* g : gadgets_)
    if (g->GetId() == id) return g;
  return nullptr;
}

Gadget* GadgetWindow::GadgetFromPoint(Point p) const {
  for (Gadget* g : gadgets_)
    if (g->GetBounds().Contains(p)) return g;
  return nullptr;
}

// The tallest gadget sets the height: buttons of 25 pixels with the margin of 2 above and below
// give 29. Without a gadget that has a height, one line of text plus 4 is used.
Size GadgetWindow::GetDesiredSize() {
  int h = 0;
  for (Gadget* g : gadgets_) {
    Size s;
    g->GetDesiredSize(s);
    h = std::max(h, s.cy);
  }
  if (h == 0) {
    MemoryDC dc;
    dc.SelectObject(font_);
    h = dc.GetTextExtent("0").cy + 4;
  }
  return {Attr.W, h + 2 * margin_};
}

// Gives fixed gadgets the width they ask for and shares the rest among the wide ones, whose own
// wishes are ignored.
void GadgetWindow::LayoutSession() {
  Rect c = IsWindow() ? GetClientRect() : Rect{0, 0, Attr.W, GetDesiredSize().cy};
  std::vector<int> widths(gadgets_.size());
  int fixed = 0, wide = 0;
  for (size_t i = 0; i < gadgets_.size(); ++i) {
    Size s;
    gadgets_[i]->GetDesiredSize(s);
    widths[i] = std::max(0, s.cx);
    if (gadgets_[i]->GetWideAsPossible()) ++wide;
    else fixed += widths[i];
  }
  int spare = std::max(0, c.Width() - 2 * margin_ - fixed);
  int x = margin_;
  for (size_t i = 0; i < gadgets_.size(); ++i) {
    int w = widths[i];
    if (gadgets_[i]->GetWideAsPossible()) {
      // Dividing by the wide gadgets still to come loses no pixel: 201 spare pixels for two of
      // them become 100 and then 101.
      w = wide ? spare / wide : 0;
      spare -= w;
      --wide;
    }
    gadgets_[i]->bounds_ = {x, margin_, x + w, std::max(margin_, c.bottom - margin_)};
    x += w;
  }
  // The gathered area refers to the old bounds; emptying it makes the next Paint draw the whole
  // row.
  dirty_ = {};
  Invalidate(true);
}

// Must see the bounds the gadget is currently drawn at, which is why LayoutSession resets dirty_
// after moving gadgets.
void GadgetWindow::InvalidateGadget(Gadget* g, bool erase) {
  dirty_ = Union(dirty_, g->GetBounds());
  Window::InvalidateRect(g->GetBounds(), erase);
}

void GadgetWindow::Paint(DC& dc, bool erase, const Rect& rect) {
  // Without an erase request and with gadgets marked, just those touching the dirty area are
  // redrawn; otherwise the background and the full list are.
  const bool all = erase || dirty_.IsEmpty();
  Rect area = all ? rect : dirty_;
  if (all) FillSolid(dc, rect, GetSysColor(COLOR_BTNFACE));
  for (Gadget* g : std::vector<Gadget*>(gadgets_)) {
    if (!all && !Intersects(g->GetBounds(), area)) continue;
    // The full fill was skipped in this case, so the gadget's own ground is cleared here.
    if (!all) FillSolid(dc, g->GetBounds(), GetSysColor(COLOR_BTNFACE));
    g->Paint(dc);
  }
  dirty_ = {};
}

void GadgetWindow::EvSize(unsigned, Size) { LayoutSession(); }

void GadgetWindow::CommandEnable() {
  // An enabler's handler may remove or delete gadgets, so the loop walks a copy and calls those
  // still in the list.
  for (Gadget* g : std::vector<Gadget*>(gadgets_))
    if (std::find(gadgets_.begin(), gadgets_.end(), g) != gadgets_.end()) g->CommandEnable();
}

void GadgetWindow::EvLButtonDown(unsigned, Point p) {
  capture_ = GadgetFromPoint(p);
  if (capture_) capture_->LButtonDown(p);
}

// The release goes to the gadget that took the press, wherever the pointer is now; the gadget
// learns through `inside` whether it left.
void GadgetWindow::EvLButtonUp(unsigned, Point p) {
  Gadget* g = capture_;
  capture_ = nullptr;
  if (!g) return;
  int command = g->LButtonUp(p, g->GetBounds().Contains(p));
  // The handler may delete every gadget, this one too: nothing touches it after this.
  if (command)
    if (Application* app = Application::Current()) app->SendCommand(command);
}

void GadgetWindow::EvMouseMove(unsigned modKeys, Point p) { Window::EvMouseMove(modKeys, p); }

// ---- Status bar ----

StatusBar::StatusBar(Window* parent, Gadget::BorderStyle border, unsigned, Font* font)
    : GadgetWindow(parent, font), message_(new TextGadget(0, border, TextGadget::Left, 10)) {
  // Being the wide one, the message area takes the spare width, and gadgets inserted after it end
  // up at the right.
  message_->SetWideAsPossible(true);
  Insert(*message_);
}

StatusBar::~StatusBar() = default;

void StatusBar::SetText(const std::string& text) {
  // Compares the pointer with the list first, so nothing is written once the message gadget has
  // left the bar.
  if (std::find(Gadgets().begin(), Gadgets().end(), message_) != Gadgets().end()) message_->SetText(text);
}

std::string StatusBar::GetText() const { return message_->GetText(); }

// ---- Tool tips ----

Tooltip::Tooltip(Window* parent, bool) : parent_(parent) {}
Tooltip::~Tooltip() = default;

// "Open a file\nOpen" gives "Open"; a string without a line break gives an empty text, which means
// no tip.
std::string Tooltip::TipText(int commandId) {
  std::string s = LoadString(commandId);
  auto nl = s.find('\n');
  return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

void Tooltip::RelayEvent(const Msg& msg) {
  if (msg.message != WM_MOUSEMOVE) return;
  auto* bar = dynamic_cast<GadgetWindow*>(msg.window);
  auto* button = bar ? dynamic_cast<ButtonGadget*>(bar->GadgetFromPoint(msg.lParamPoint)) : nullptr;
  std::string text = button ? TipText(button->GetId()) : std::string();
  // Moves within one button repeat the same text and stop here, so the tip is not shown anew with
  // every move. Off the buttons the text is empty, which hides the tip.
  if (text == shown_) return;
  shown_ = text;
  if (text.empty()) QToolTip::hideText();
  else QToolTip::showText(QPoint(msg.pt.x, msg.pt.y + 18), QString::fromStdString(text), bar->Widget());
}

}  // namespace ui
