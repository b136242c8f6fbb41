#pragma once
// Windows of the class library the program was written for: a window object is made first and
// created later (Create), its SetupWindow runs once the window exists, its handlers are virtual
// operations, and its client area is a persistent 32-bit surface. Drawing outside painting (a
// ClientDC, the chart window's kept DC) goes onto that surface and shows at once; the paint
// handler draws onto the same surface through a PaintDC.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Commands.h"
#include "platform/ui/DC.h"
#include "platform/ui/Message.h"

class QWidget;
class QImage;
class QTimer;

namespace ui {

enum WindowStyle : uint32_t {
  WS_OVERLAPPED = 0, WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_MINIMIZE = 0x20000000u,
  WS_VISIBLE = 0x10000000u, WS_CLIPCHILDREN = 0x02000000u, WS_MAXIMIZE = 0x01000000u,
  WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u, WS_DLGFRAME = 0x00400000u,
  WS_SYSMENU = 0x00080000u, WS_THICKFRAME = 0x00040000u,
  WS_OVERLAPPEDWINDOW = 0x00CF0000u,
};
enum ShowCommand : int {
  SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_RESTORE = 9,
};
enum SetWindowPosFlags : unsigned {
  SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8, SWP_NOACTIVATE = 0x10,
};
enum SizeType : unsigned { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

namespace detail {
class WindowWidget;
// Gives the keyboard back to a program window when a dialog or box over it has gone: now,
// and once more after the window system's queued events, where a late activation of the
// closed window would otherwise leave no window with the keyboard.
void ReturnKeyboardTo(QWidget* window);
}  // namespace detail

template <class T> class WindowRef;

// A window owns its children, as Qt's object tree does: deleting a window deletes the children
// still attached to it (the youngest first), and a child deleted first leaves its parent, so
// nothing is deleted twice. A child that is not made with new (a member, a local, a modal
// dialog on the stack) must therefore go before its parent. Whoever keeps a window it does not
// own (a global holding a modeless dialog, a deferred delete) keeps a WindowRef, which turns
// null once the window is gone.
class Window : public CommandTarget {
 public:
  struct Attributes {
    uint32_t Style = WS_CHILD | WS_VISIBLE;
    int X = 0, Y = 0, W = 0, H = 0;  // W or H 0: the parent's client size
    int Id = 0;
  };

  explicit Window(Window* parent, const std::string& title = std::string());
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Attributes Attr;

  // Makes the window (and the children made before it), runs SetupWindow and shows it when
  // its style has WS_VISIBLE. False when the window already exists.
  bool Create();
  // Destroys the window and its children; the object stays (it can be created again).
  virtual void Destroy();
  bool IsWindow() const { return widget_ != nullptr; }
  // Deletes the object from the event loop, once the handler that asks has returned (a window
  // that closes itself from its own button); nothing happens when its parent deleted it first.
  void DeleteLater();
  Window* GetParent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }

  // ---- Geometry (client coordinates have their origin at the client area's top left) ----
  Rect GetClientRect() const;
  Rect GetWindowRect() const;  // screen coordinates
  Point ClientToScreen(Point p) const;
  Point ScreenToClient(Point p) const;
  void MoveWindow(int x, int y, int w, int h, bool repaint = true);
  void SetWindowPos(int x, int y, int w, int h, unsigned flags);
  bool IsIconic() const;
  bool IsWindowVisible() const;
  void ShowWindow(int cmd);
  // Puts the window above its siblings, without moving or sizing it.
  void BringToTop();
  void SetCaption(const std::string& title);
  const std::string& GetCaption() const { return title_; }
  void SetIcon(int resourceId);
  // The cursor over this window: a cursor resource id, 0 for the arrow.
  void SetCursor(int resourceId);

  // ---- Painting ----
  void Invalidate(bool erase = true);
  void InvalidateRect(const Rect& r, bool erase = true);
  void UpdateWindow();  // paints now when anything is invalid
  // Background the erase step paints; a window without one is never erased.
  void SetBkgndColor(COLORREF c);
  // Background of a system colour element, looked up at each erase: it follows the colour
  // scheme the program sets (dialogs and bars are drawn on the button face).
  void SetBkgndSysColor(int element);
  void SetNoBackground();
  COLORREF BackgroundColour() const;

  // ---- Focus ----
  void SetFocus();
  bool HasFocus() const;
  static Window* GetFocus();

  // ---- Timers; handlers run under modal loops too and must tolerate re-entry ----
  bool SetTimer(int id, int milliseconds);
  bool KillTimer(int id);
  static void SetTimerLimitForTesting(int limit);  // how many timers the system grants at most

  // ---- Handlers ----
  virtual void SetupWindow();
  virtual void CleanupWindow() {}
  virtual void EvPaint();
  // Called by the default EvPaint with a PaintDC; erase tells whether the background was erased.
  virtual void Paint(DC& dc, bool erase, const Rect& rect);
  virtual void EvSize(unsigned sizeType, Size size);
  virtual void EvLButtonDown(unsigned modKeys, Point p) { (void)modKeys; (void)p; }
  virtual void EvLButtonUp(unsigned modKeys, Point p) { (void)modKeys; (void)p; }
  virtual void EvMButtonDown(unsigned modKeys, Point p) { (void)modKeys; (void)p; }
  virtual void EvRButtonDown(unsigned modKeys, Point p) { (void)modKeys; (void)p; }
  // Default: the application's mouse-move handler (windows of their own override it).
  virtual void EvMouseMove(unsigned modKeys, Point p);
  virtual void EvTimer(int id) { (void)id; }
  virtual void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) { (void)key; (void)repeatCount; (void)flags; }
  virtual void EvMDIActivate(Window* activated, Window* deactivated) { (void)activated; (void)deactivated; }
  // Height (and width) a decoration of a frame asks for.
  virtual Size GetDesiredSize() { return {Attr.W, Attr.H}; }
  // Asked before the window closes (the system's close command); false keeps it open.
  virtual bool CanClose() { return true; }

  // The window's persistent client surface (platform use: DCs, tests, screenshots).
  QImage* Surface();
  QWidget* Widget() const;
  // Window under a screen point, among this program's windows.
  static Window* FromPoint(Point screen);
  // The window a widget belongs to (the widget itself or one of its parents), if any.
  static Window* FromWidget(QWidget* w);

 protected:
  // Called by Create: builds the widget. Frames and MDI windows place themselves differently.
  virtual void PlaceWidget();
  // A child has left this window (deleted first, or given another parent): a parent that keeps
  // its own list of some children forgets it here.
  virtual void ChildRemoved(Window* child) { (void)child; }

 public:
  // Re-parents a window object before it is created (frames take their client this way).
  void SetParentWindow(Window* parent);

 protected:
  bool erasePending_ = false;

 private:
  friend class detail::WindowWidget;
  template <class T> friend class WindowRef;
  friend class PaintDC;
  friend class ClientDC;
  void AddChild(Window* w);
  void RemoveChild(Window* w);
  void DeliverTimer(int id);
  void PaintIfInvalid();
  void SurfaceChanged();
  void ResizeSurface(int w, int h);
  int FrameWidth() const;

  Window* parent_;
  std::vector<Window*> children_;
  std::string title_;
  detail::WindowWidget* widget_ = nullptr;
  std::unique_ptr<QImage> surface_;
  bool hasBackground_ = true;
  COLORREF background_ = RGB(255, 255, 255);
  int backgroundElement_ = -1;  // a system colour element, or -1 for background_
  std::map<int, QTimer*> timers_;
  std::vector<DC*> dcs_;  // DCs drawing on the surface
  bool updateQueued_ = false;
  int iconId_ = 0;
  int cursorId_ = 0;
  bool invalid_ = true;
  bool inPaint_ = false;
  // Made when the first WindowRef is taken; released first thing in the destructor.
  mutable std::shared_ptr<char> lifeToken_;
};

// A window kept by someone who does not own it: null once the window has been deleted.
template <class T>
class WindowRef {
 public:
  WindowRef() = default;
  WindowRef(T* window) { *this = window; }  // NOLINT: taken like the pointer it stands for
  WindowRef& operator=(T* window) {
    window_ = window;
    alive_.reset();
    if (window) {
      const Window* base = window;
      if (!base->lifeToken_) base->lifeToken_ = std::make_shared<char>(0);
      alive_ = base->lifeToken_;
    }
    return *this;
  }
  T* get() const { return alive_.expired() ? nullptr : window_; }
  operator T*() const { return get(); }  // NOLINT: read where the pointer was
  T* operator->() const { return get(); }

 private:
  T* window_ = nullptr;
  std::weak_ptr<char> alive_;
};

// Marks every window of the program for repainting (palette and system-colour changes).
void InvalidateAllWindows();

// The DC of a paint handler: the window's surface, erased first when an erase was asked for.
class PaintDC : public DC {
 public:
  explicit PaintDC(Window& w);
  ~PaintDC() override;
  bool Erase() const { return erase_; }
  const Rect& PaintRect() const { return rect_; }

 private:
  Window& window_;
  bool erase_;
  Rect rect_;
};

// A DC on the window's surface for drawing outside painting; what it draws shows at once.
class ClientDC : public DC {
 public:
  explicit ClientDC(Window& w);
  ~ClientDC() override;
  // Shows what has been drawn so far (long-lived DCs call it after each drawing pass).
  void Show();

 protected:
  void AfterDraw() override { Show(); }
  void DetachFromWindow() override;

 private:
  Window* window_;
};
using WindowDC = ClientDC;

}  // namespace ui
