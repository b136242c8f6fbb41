#pragma once
// The floating tool boxes of the editing modes: the route box "Rt", the line and area box "Li"
// and the symbol box "Sy", small gadget windows at the left edge of the chart window. Their
// buttons send commands 50..99 to the chart window; the box's own enablers grey the buttons
// while an action is under way. GUI thread.
#include <string>

#include "platform/ui/ControlBar.h"

class TFloatingToolBox : public ui::GadgetWindow {
 public:
  // Gadgets are placed down a column of `rows` cells, then in the next column.
  TFloatingToolBox(ui::Window* parent, const std::string& title, int columns, int rows);
  ~TFloatingToolBox() override;

  const std::string& Title() const { return title_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The gadgets' size plus the 3-pixel frame on each side: a column of buttons is 31 wide.
  ui::Size GetDesiredSize() override;
  void SetupWindow() override;
  void LayoutSession() override;
  void Paint(ui::DC& dc, bool erase, const ui::Rect& rect) override;

  ui::ButtonGadget* Button(int id) const;
  // Sets the button down (its exclusive neighbours go up) or up; nothing when it is missing.
  void SetButtonDown(int id, bool down = true);

  static constexpr int kCell = 25;
  static constexpr int kFrame = 3;

 private:
  void SetupEnablers();

  std::string title_;
  int columns_;
  int rows_;
};

// The three boxes with their buttons as the chart window opens them (not yet created).
// symbolColumns: 1 gives the tall symbol box, 2 the short one.
TFloatingToolBox* MakeRouteToolBox(ui::Window* parent);
TFloatingToolBox* MakeLineToolBox(ui::Window* parent);
TFloatingToolBox* MakeSymbolToolBox(ui::Window* parent, int symbolColumns);
