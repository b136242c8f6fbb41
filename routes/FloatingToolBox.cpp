/*
 * Builds the three tool boxes as columns of gadgets and keeps their buttons in step with the
 * editing state. The Make functions insert the gadgets first, because SetupWindow takes the window
 * size from them; LayoutSession then places them by the same column rule. Later each button's
 * CommandEnable asks the enablers registered in SetupEnablers, which read the global editing state
 * afresh at each call. Two of those globals, AreaFill and SavedRouteId, have their storage here.
 */
#include "routes/FloatingToolBox.h"

#include <algorithm>

#include "navio/ParserLinks.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/SysColors.h"
#include "routes/EditingModes.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"

uint8_t AreaFill;
// Zero means no route is set aside. The enablers of buttons 50 and 97 use this to tell the two
// kinds of pick apart.
int32_t SavedRouteId;

namespace {

using Button = ui::ButtonGadget;

// A box button asks the box's own enablers first, then the command chain; a command button
// that an enabler shows as checked stays down (the pick buttons show a pick under way).
class BoxButton final : public ui::ButtonGadget {
 public:
  using ui::ButtonGadget::ButtonGadget;
  // The box goes to the front of the chain so that its enablers are asked before the other
  // targets. Buttons without an enabler in the box, such as 55, 58 and 85, are left to the rest of
  // the chain.
  void CommandEnable() override {
    ui::Application* app = ui::Application::Current();
    if (!app) return;
    ui::CommandEnabler ce(GetId());
    std::vector<ui::CommandTarget*> chain = app->CommandChain();
    if (ui::GadgetWindow* box = GetGadgetWindow()) chain.insert(chain.begin(), box);
    ui::RouteEnable(chain, ce);
    SetEnabled(ce.IsEnabled());
    // A negative check means no enabler set one, and the button keeps its state. Otherwise an
    // exclusive button would lose the choice the user made.
    if (ce.GetCheck() >= 0) {
      const State s = ce.GetCheck() == ui::CommandEnabler::Checked ? Down : Up;
      if (s != GetButtonState()) SetButtonState(s);
    }
  }
};

// Filled by position, command id before bitmap: {82, 51, ...} is command 82 showing bitmap 51.
struct ButtonSpec {
  int id, bitmap;
  Button::Type type;
  bool enabled;
};

void AddButtons(TFloatingToolBox& box, std::initializer_list<ButtonSpec> specs) {
  // The constructor takes the bitmap before the id, the reverse of ButtonSpec.
  for (const ButtonSpec& s : specs) box.Insert(*new BoxButton(s.bitmap, s.id, s.type, s.enabled, Button::Up));
}

void AddSeparator(TFloatingToolBox& box, int size) { box.Insert(*new ui::SeparatorGadget(size)); }

}  // namespace

// Counts below 1 are raised to 1. The enablers are registered by command id, so this can happen
// before any button exists.
TFloatingToolBox::TFloatingToolBox(ui::Window* parent, const std::string& title, int columns, int rows)
    : ui::GadgetWindow(parent), title_(title), columns_(columns < 1 ? 1 : columns), rows_(rows < 1 ? 1 : rows) {
  Attr.Style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_DLGFRAME;
  margin_ = 0;
  SetupEnablers();
}

TFloatingToolBox::~TFloatingToolBox() = default;

// Adds up each column and keeps the tallest. A separator counts as one of the rows_ cells and adds
// its cx as height, but has no say in the width. An empty box is one cell wide per column, so a
// single column gives 25 + 6 = 31.
ui::Size TFloatingToolBox::GetDesiredSize() {
  int height = 0, column = 0, inColumn = 0, widest = 0;
  for (ui::Gadget* g : Gadgets()) {
    ui::Size s;
    g->GetDesiredSize(s);
    if (inColumn == rows_) {
      inColumn = 0;
      column = 0;
    }
    column += dynamic_cast<ui::SeparatorGadget*>(g) ? s.cx : s.cy;
    widest = std::max(widest, dynamic_cast<ui::SeparatorGadget*>(g) ? 0 : s.cx);
    height = std::max(height, column);
    ++inColumn;
  }
  if (widest == 0) widest = kCell;
  return {columns_ * widest + 2 * kFrame, height + 2 * kFrame};
}

// The size is set before the base class sets up the window, so the gadgets must have been inserted
// by then.
void TFloatingToolBox::SetupWindow() {
  const ui::Size size = GetDesiredSize();
  Attr.W = size.cx;
  Attr.H = size.cy;
  MoveWindow(Attr.X, Attr.Y, size.cx, size.cy, false);
  ui::GadgetWindow::SetupWindow();
  BringToTop();
}

// The column break must match the one in GetDesiredSize, or gadgets would land outside the window.
// Columns are kCell apart here, whatever the gadgets' own width.
void TFloatingToolBox::LayoutSession() {
  int x = kFrame, y = kFrame, inColumn = 0;
  for (ui::Gadget* g : Gadgets()) {
    if (inColumn == rows_) {
      inColumn = 0;
      x += kCell;
      y = kFrame;
    }
    ui::Size s;
    g->GetDesiredSize(s);
    // Tiled downwards: a separator's size is its height here.
    const int h = dynamic_cast<ui::SeparatorGadget*>(g) ? s.cx : s.cy;
    PlaceGadget(*g, {x, y, x + kCell, y + h});
    y += h;
    ++inColumn;
  }
  Invalidate(true);
}

// The frame is drawn after the base class so that it lies on top. Each pass draws one ring further
// in, the outermost with the strongest contrast.
void TFloatingToolBox::Paint(ui::DC& dc, bool erase, const ui::Rect& rect) {
  ui::GadgetWindow::Paint(dc, erase, rect);
  const ui::Rect c = GetClientRect();
  const ui::COLORREF light = ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT), dark = ui::GetSysColor(ui::COLOR_3DDKSHADOW);
  for (int i = 0; i < kFrame; ++i) {
    ui::Pen hi(ui::PS_SOLID, 1, i == 0 ? light : ui::GetSysColor(ui::COLOR_BTNFACE));
    ui::Pen lo(ui::PS_SOLID, 1, i == 0 ? dark : ui::GetSysColor(ui::COLOR_BTNSHADOW));
    ui::GdiObject* old = dc.SelectObject(&hi);
    dc.MoveTo(c.left + i, c.bottom - 1 - i);
    dc.LineTo(c.left + i, c.top + i);
    dc.LineTo(c.right - 1 - i, c.top + i);
    // The second pen continues from the top right corner where the first one stopped, so the order
    // of these lines matters.
    dc.SelectObject(&lo);
    dc.LineTo(c.right - 1 - i, c.bottom - 1 - i);
    dc.LineTo(c.left + i, c.bottom - 1 - i);
    // Both pens end with this pass and must not stay selected.
    dc.SelectObject(old);
  }
}

// Null for an unknown id and also for a gadget that is not a button.
ui::ButtonGadget* TFloatingToolBox::Button(int id) const { return dynamic_cast<ui::ButtonGadget*>(GadgetWithId(id)); }

void TFloatingToolBox::SetButtonDown(int id, bool down) {
  if (ui::ButtonGadget* b = Button(id)) b->SetButtonState(down ? ui::ButtonGadget::Down : ui::ButtonGadget::Up);
}

// The checks on 50 and 97 exclude each other. With RouteReloadPending set, a SavedRouteId of 7
// holds 50 down; a SavedRouteId of 0 holds 97 down, provided RouteEditState is 0.
void TFloatingToolBox::SetupEnablers() {
  using ui::CommandEnabler;
  auto waypointTools = [](CommandEnabler& ce) { ce.Enable(ActiveRouteId != 0 && RouteEditState < 2); };
  OnCommandEnable(98, waypointTools);
  OnCommandEnable(99, waypointTools);
  OnCommandEnable(50, [](CommandEnabler& ce) {
    ce.Enable(ActiveRouteId != 0 && RouteEditState < 2);
    ce.SetCheck(RouteReloadPending && SavedRouteId != 0 ? CommandEnabler::Checked : CommandEnabler::Unchecked);
  });
  OnCommandEnable(97, [](CommandEnabler& ce) {
    ce.Enable(RouteEditState < 2 && StoredObjectMode != 2);
    ce.SetCheck(RouteReloadPending && RouteEditState == 0 && SavedRouteId == 0 ? CommandEnabler::Checked
                                                                                : CommandEnabler::Unchecked);
  });
  // While StoredObjectMode is 2 this button stays down, and the enablers of 97 and 53 grey those
  // buttons.
  OnCommandEnable(51, [](CommandEnabler& ce) {
    ce.Enable(!RouteAppended && !RouteReloadPending);
    ce.SetCheck(StoredObjectMode == 2 ? CommandEnabler::Checked : CommandEnabler::Unchecked);
  });
  OnCommandEnable(52, [](CommandEnabler& ce) { ce.Enable(RouteEditState == 1 && !RouteAppended); });
  OnCommandEnable(53, [](CommandEnabler& ce) {
    ce.Enable(!(ActiveRouteId != 0 && EditBusy) && StoredObjectMode != 2 && !RouteReloadPending);
  });
  // Kept apart from the list below because it also depends on the type of object being edited.
  OnCommandEnable(83, [](CommandEnabler& ce) { ce.Enable(!EditBusy && EditObjectType < 6); });
  for (int id : {57, 56, 96, 82, 84, 89, 88, 86, 87}) OnCommandEnable(id, [](CommandEnabler& ce) { ce.Enable(!EditBusy); });
}

// Eight rows for eight buttons. The enabled flags hold only until the first CommandEnable.
TFloatingToolBox* MakeRouteToolBox(ui::Window* parent) {
  auto* box = new TFloatingToolBox(parent, "Rt", 1, 8);
  AddButtons(*box, {{98, 98, Button::Command, false},
                    {99, 99, Button::Command, false},
                    {50, 50, Button::Command, false},
                    {97, 97, Button::Command, false},
                    {51, 51, Button::Command, false},
                    {52, 52, Button::Exclusive, true},
                    {53, 53, Button::Exclusive, true},
                    {55, 55, Button::Command, false}});
  return box;
}

// Sixteen rows: fourteen buttons and two separators, each of which takes a row of its own. A
// further gadget needs a larger count, or it starts a second column that the width does not
// include.
TFloatingToolBox* MakeLineToolBox(ui::Window* parent) {
  auto* box = new TFloatingToolBox(parent, "Li", 1, 16);
  AddButtons(*box, {{82, 51, Button::Exclusive, true},
                    {83, 52, Button::Exclusive, true},
                    {84, 53, Button::Exclusive, true},
                    {85, 55, Button::Command, true}});
  AddSeparator(*box, 5);
  AddButtons(*box, {{89, 89, Button::Exclusive, true},
                    {88, 88, Button::Exclusive, true},
                    {86, 86, Button::Exclusive, true},
                    {87, 87, Button::Exclusive, true}});
  AddSeparator(*box, 1);
  // Commands 90 to 95 show bitmaps 76 to 81, the same ones the symbol box uses for its commands 76
  // to 81.
  for (int id = 90; id <= 95; ++id) AddButtons(*box, {{id, id - 14, Button::Exclusive, true}});
  return box;
}

// The 29 gadgets fit one column of 30. With 22 rows the first column ends after button 75 (4 + 1 +
// 17), and the separator and the last six buttons form the second.
TFloatingToolBox* MakeSymbolToolBox(ui::Window* parent, int symbolColumns) {
  auto* box = symbolColumns == 1 ? new TFloatingToolBox(parent, "Sy", 1, 30) : new TFloatingToolBox(parent, "Sy", 2, 22);
  AddButtons(*box, {{57, 57, Button::Exclusive, true},
                    {56, 51, Button::Exclusive, true},
                    {96, 96, Button::Exclusive, true},
                    {58, 55, Button::Command, true}});
  AddSeparator(*box, 6);
  for (int id = 59; id <= 75; ++id) AddButtons(*box, {{id, id, Button::Exclusive, true}});
  AddSeparator(*box, 6);
  for (int id = 76; id <= 81; ++id) AddButtons(*box, {{id, id, Button::Exclusive, true}});
  return box;
}
