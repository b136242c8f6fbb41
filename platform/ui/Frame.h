#pragma once
// The decorated MDI frame (bars at the top and bottom around the MDI client), the MDI client
// with its children and the MDI child.
#include <vector>

#include "platform/ui/Window.h"

namespace ui {

class MDIClient;

class DecoratedMDIFrame : public Window {
 public:
  enum class Placement { Top, Bottom };
  DecoratedMDIFrame(const std::string& title, MDIClient* client);
  MDIClient* GetClientWindow() const { return client_; }
  // The decoration becomes a child of the frame, stacked at the top or bottom in insertion order.
  void Insert(Window& decoration, Placement where);
  void RemoveDecoration(Window& decoration);
  // Places the decorations and the client again (after a decoration changed its size).
  void Layout();
  void SetupWindow() override;
  void EvSize(unsigned sizeType, Size size) override;

 protected:
  void ChildRemoved(Window* child) override;

 private:
  MDIClient* client_;
  std::vector<std::pair<Window*, Placement>> decorations_;
};

class MDIClient : public Window {
 public:
  MDIClient();
  Window* GetActiveMDIChild() const { return active_; }
  void Activate(Window* child);
  // A child of this client is being destroyed (WM_MDIDESTROY); the base forgets it and
  // activates the next one.
  virtual void EvMDIDestroy(Window* child);
  void EvSize(unsigned sizeType, Size size) override;

 private:
  friend class MDIChild;
  Window* active_ = nullptr;
};

// An MDI child: no caption of its own; with WS_MAXIMIZE it fills the client.
class MDIChild : public Window {
 public:
  MDIChild(MDIClient& parent, const std::string& title);
  ~MDIChild() override;
  void Destroy() override;

 protected:
  void PlaceWidget() override;
};

}  // namespace ui
