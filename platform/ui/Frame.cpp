/*
 * Lays out a main window with bars stacked at its top and bottom edges and an MDI client in the
 * space between, and tracks which child of that client is active. Inserting, removing or resizing
 * ends in Layout, which works the positions out afresh. MDI children report to their client when
 * they are placed and before their window is destroyed, so the active pointer follows them.
 */
#include "platform/ui/Frame.h"

#include <QWidget>
#include <algorithm>

namespace ui {

DecoratedMDIFrame::DecoratedMDIFrame(const std::string& title, MDIClient* client) : Window(nullptr, title), client_(client) {
  Attr.Style = WS_OVERLAPPEDWINDOW;
  Attr.W = 800;
  Attr.H = 600;
  if (client_) client_->SetParentWindow(this);
}

void DecoratedMDIFrame::Insert(Window& decoration, Placement where) {
  if (decoration.GetParent() != this) decoration.SetParentWindow(this);
  decorations_.emplace_back(&decoration, where);
  // A bar added to a live frame needs its window now, since Layout passes over bars without one.
  if (IsWindow() && !decoration.IsWindow()) decoration.Create();
  Layout();
}

void DecoratedMDIFrame::RemoveDecoration(Window& decoration) {
  decorations_.erase(std::remove_if(decorations_.begin(), decorations_.end(),
                                    [&](const auto& d) { return d.first == &decoration; }),
                     decorations_.end());
  Layout();
}

// A bar deleted before the frame is laid out no more; a client that went leaves none.
void DecoratedMDIFrame::ChildRemoved(Window* child) {
  if (child == client_) client_ = nullptr;
  const size_t before = decorations_.size();
  decorations_.erase(std::remove_if(decorations_.begin(), decorations_.end(),
                                    [&](const auto& d) { return d.first == child; }),
                     decorations_.end());
  if (decorations_.size() != before) Layout();
}

void DecoratedMDIFrame::SetupWindow() {
  Window::SetupWindow();
  Layout();
}

void DecoratedMDIFrame::EvSize(unsigned, Size) { Layout(); }

void DecoratedMDIFrame::Layout() {
  if (!IsWindow()) return;
  Rect c = GetClientRect();
  int top = 0, bottom = c.bottom;
  for (auto& [w, where] : decorations_) {
    if (!w->IsWindow() || where != Placement::Top) continue;
    int h = w->GetDesiredSize().cy;
    w->MoveWindow(0, top, c.Width(), h, true);
    top += h;
  }
  // Walked backwards, so the last bar inserted sits at the very bottom: with a client height of
  // 600 and bars of 20 and then 30, the second lands at 570 and the first at 550.
  for (auto it = decorations_.rbegin(); it != decorations_.rend(); ++it) {
    auto& [w, where] = *it;
    if (!w->IsWindow() || where != Placement::Bottom) continue;
    int h = w->GetDesiredSize().cy;
    bottom -= h;
    w->MoveWindow(0, bottom, c.Width(), h, true);
  }
  // Bars taller together than the frame leave the client zero height, not a negative one.
  if (client_ && client_->IsWindow()) client_->MoveWindow(0, top, c.Width(), std::max(0, bottom - top), true);
}

MDIClient::MDIClient() : Window(nullptr) { Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN; }

void MDIClient::Activate(Window* child) {
  if (child == active_) return;
  Window* previous = active_;
  // Set before either child is told, so a handler that asks for the active child already gets the
  // new one.
  active_ = child;
  if (previous && previous->IsWindow()) previous->EvMDIActivate(child, previous);
  if (child) child->EvMDIActivate(child, previous);
}

void MDIClient::EvMDIDestroy(Window* child) {
  if (active_ != child) return;
  // Cleared first, so Activate passes null as the previous child and the dying one gets no
  // activation call.
  active_ = nullptr;
  for (Window* w : Children())
    if (w != child && w->IsWindow() && dynamic_cast<MDIChild*>(w)) {
      Activate(w);
      break;
    }
}

void MDIClient::EvSize(unsigned, Size size) {
  for (Window* w : Children())
    if (w->IsWindow() && (w->Attr.Style & WS_MAXIMIZE) && dynamic_cast<MDIChild*>(w))
      w->MoveWindow(0, 0, size.cx, size.cy, true);
}

MDIChild::MDIChild(MDIClient& parent, const std::string& title) : Window(&parent, title) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void MDIChild::PlaceWidget() {
  if (Attr.Style & WS_MAXIMIZE) {
    Rect c = GetParent() ? GetParent()->GetClientRect() : Rect{};
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = c.Width();
    Attr.H = c.Height();
  }
  Window::PlaceWidget();
  if (auto* client = dynamic_cast<MDIClient*>(GetParent())) {
    Window* self = this;
    client->Activate(self);
  }
}

// A child deleted while its window exists: the window's own destructor no longer reaches this
// class's Destroy, so the client is told here and does not keep it as its active child.
MDIChild::~MDIChild() { MDIChild::Destroy(); }

void MDIChild::Destroy() {
  // The client is told while the window still exists, so the base call comes last; a destructor
  // run after the window has gone skips the notice.
  if (IsWindow())
    if (auto* client = dynamic_cast<MDIClient*>(GetParent())) client->EvMDIDestroy(this);
  Window::Destroy();
}

}  // namespace ui
