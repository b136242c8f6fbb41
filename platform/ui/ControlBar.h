#pragma once
// Gadget windows: the tool bar (a control bar of button, separator and text gadgets) and the
// status bar (a message area and the program's own gadgets). Gadgets are made with new and
// belong to the window they are inserted into; deleting a gadget takes it out of its window.
// A button's command is sent after the button has finished with the click, so a handler may
// delete and rebuild every gadget of the bar, the clicked one included.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace ui {

class GadgetWindow;

class Gadget {
 public:
  enum BorderStyle { None, Plain, Raised, Recessed, Embossed };
  explicit Gadget(int id = 0, BorderStyle border = None);
  virtual ~Gadget();
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;

  int GetId() const { return id_; }
  BorderStyle GetBorderStyle() const { return border_; }
  GadgetWindow* GetGadgetWindow() const { return window_; }
  // Borders and margins; derived gadgets add their content.
  virtual void GetDesiredSize(Size& size);
  virtual void Paint(DC& dc);
  void PaintBorder(DC& dc);
  Rect GetBounds() const { return bounds_; }
  Rect GetInnerRect() const;
  void Invalidate(bool erase = true);
  void InvalidateRect(const Rect& r, bool erase = true);
  void SetShrinkWrap(bool width, bool height) { shrinkWidth_ = width; shrinkHeight_ = height; }
  bool GetShrinkWrapWidth() const { return shrinkWidth_; }
  void SetWideAsPossible(bool wide) { wideAsPossible_ = wide; }
  bool GetWideAsPossible() const { return wideAsPossible_; }
  // Runs the command enabler (button gadgets); the idle pass calls it.
  virtual void CommandEnable() {}
  // A click: returns the command to send once the gadget is done (0 none).
  virtual void LButtonDown(Point p) { (void)p; }
  virtual int LButtonUp(Point p, bool inside) { (void)p; (void)inside; return 0; }
  // How many times the gadget asked to be repainted (tests and the idle pass's economy).
  int InvalidateCount() const { return invalidateCount_; }
  int BorderWidth() const { return border_ == None ? 0 : (border_ == Embossed ? 2 : 1); }

 protected:
  int id_;
  BorderStyle border_;
  Rect bounds_{};
  bool shrinkWidth_ = false, shrinkHeight_ = false, wideAsPossible_ = false;
  int leftMargin_ = 0, rightMargin_ = 0, topMargin_ = 0, bottomMargin_ = 0;

 private:
  friend class GadgetWindow;
  GadgetWindow* window_ = nullptr;
  int invalidateCount_ = 0;
};

class SeparatorGadget : public Gadget {
 public:
  // A blank of `size` pixels; a wide one takes what the bar has left over.
  explicit SeparatorGadget(int size = 6, bool wideAsPossible = false);
  void GetDesiredSize(Size& size) override;
  void Paint(DC&) override {}
  int GetSize() const { return size_; }

 private:
  int size_;
};

class TextGadget : public Gadget {
 public:
  enum Align { Left, Center, Right };
  TextGadget(int id, BorderStyle border, Align align, int numChars, const std::string& text = std::string());
  void SetText(const std::string& text);
  const std::string& GetText() const { return text_; }
  // Texts the gadget will show: it is as wide as the widest of them from the start, so a new
  // text does not move the gadgets beside it.
  void SetWidthSamples(std::vector<std::string> samples) { samples_ = std::move(samples); }
  void GetDesiredSize(Size& size) override;
  void Paint(DC& dc) override;

 private:
  Align align_;
  int numChars_;
  std::string text_;
  std::vector<std::string> samples_;
};

class ButtonGadget : public Gadget {
 public:
  enum Type { Command, Exclusive, NonExclusive };
  enum State { Up, Down, Indeterminate };
  ButtonGadget(int bitmapId, int commandId, Type type = Command, bool enabled = false, State state = Up,
               bool repeat = false);
  ~ButtonGadget() override;
  int GetBitmapId() const { return bitmapId_; }
  Type GetType() const { return type_; }
  State GetButtonState() const { return state_; }
  // Down releases the other buttons of an exclusive group.
  void SetButtonState(State state);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void GetDesiredSize(Size& size) override;
  void Paint(DC& dc) override;
  void CommandEnable() override;
  void LButtonDown(Point p) override;
  int LButtonUp(Point p, bool inside) override;

  static constexpr int kGlyphSize = 20;

 private:
  int bitmapId_;
  Type type_;
  bool enabled_;
  State state_;
  bool pressed_ = false;
  std::unique_ptr<Bitmap> glyph_;
};

class GadgetWindow : public Window {
 public:
  enum Placement { Before, After };
  GadgetWindow(Window* parent, Font* font = nullptr);
  ~GadgetWindow() override;
  // Takes ownership. Without a sibling: at the end (After) or the front (Before).
  void Insert(Gadget& gadget, Placement where = After, Gadget* sibling = nullptr);
  // Gives the gadget back to the caller.
  Gadget* Remove(Gadget& gadget);
  Gadget* GadgetWithId(int id) const;
  const std::vector<Gadget*>& Gadgets() const { return gadgets_; }
  // Places every gadget again and repaints (in a row; boxes of other shapes place their own).
  virtual void LayoutSession();
  Font* GetFont() const { return font_; }
  Size GetDesiredSize() override;
  // Runs the enablers of the button gadgets (the application's idle pass).
  void CommandEnable();

  void Paint(DC& dc, bool erase, const Rect& rect) override;
  void EvSize(unsigned sizeType, Size size) override;
  void EvLButtonDown(unsigned modKeys, Point p) override;
  void EvLButtonUp(unsigned modKeys, Point p) override;
  void EvMouseMove(unsigned modKeys, Point p) override;
  void SetupWindow() override;
  Gadget* GadgetFromPoint(Point p) const;

 protected:
  static void PlaceGadget(Gadget& g, const Rect& bounds) { g.bounds_ = bounds; }
  int margin_ = 2;

 private:
  friend class Gadget;
  void GadgetGone(Gadget* g);
  void InvalidateGadget(Gadget* g, bool erase);

  std::vector<Gadget*> gadgets_;
  Font* font_;
  std::unique_ptr<Font> ownFont_;
  Gadget* capture_ = nullptr;
  std::function<void()> idleClient_;
  bool registered_ = false;
  Rect dirty_{};
};

class ControlBar : public GadgetWindow {
 public:
  explicit ControlBar(Window* parent, Font* font = nullptr) : GadgetWindow(parent, font) {}
};

class StatusBar : public GadgetWindow {
 public:
  // The first gadget is the message area (recessed, left-aligned, as wide as possible).
  StatusBar(Window* parent, Gadget::BorderStyle border = Gadget::Recessed, unsigned modeIndicators = 0,
            Font* font = nullptr);
  ~StatusBar() override;
  void SetText(const std::string& text);
  std::string GetText() const;
  TextGadget* MessageGadget() const { return message_; }

 private:
  TextGadget* message_;
};

// Tool tips of the control bars: mouse moves are relayed to it; over a button it shows the
// part after the line break of the button's command string.
class Tooltip {
 public:
  Tooltip(Window* parent, bool alwaysTip);
  ~Tooltip();
  bool IsWindow() const { return parent_ != nullptr; }
  void RelayEvent(const Msg& msg);
  const std::string& ShownText() const { return shown_; }
  // The tip text of a command id: the string resource after its "\n".
  static std::string TipText(int commandId);

 private:
  Window* parent_;
  std::string shown_;
};

}  // namespace ui
