#pragma once
// The symbols dialog (template 6, "Symboler") and the lines and areas dialog (template 7,
// "Linjer / Område"): their kind's date labels and selection, the kind's floating tool box,
// hiding the kind and handing the selection to the selection dialog. The symbols dialog also
// sets the interval of the automatic depth marks; the lines dialog can start picking a line.
#include "dialogs/ColorControl.h"
#include "dialogs/MapDialog.h"

// What the two twins share: the date box, the two selection boxes, the swatch bar, the three
// filter lines and the "Nytt" button.
class TKindDialog : public TMapDialog {
 public:
  struct Ids { int showDate, byColour, byTime, bar, from, to, after, fresh; };
  TKindDialog(TMapWindow* mapWindow, int resourceId, const Ids& ids, int filterColour);

  bool SelectionAsked() const { return selectionAsked_; }
  bool SelectionByTime() const { return selectionByTime_; }
  bool SelectionByColour() const { return selectionByColour_; }

  ui::CheckBox ShowDateTime, ByColour, ByTime;
  TColorControl Bar;
  ui::Static FromText, ToText, AfterText;

 protected:
  void ShowOptions(uint8_t showDate, uint8_t byColour, uint8_t byTime, time_t from, time_t to, time_t after);
  void TakeOptions(uint8_t& showDate, uint8_t& byColour, uint8_t& byTime) const;
  void AskSelection();
  const Ids ids_;

 private:
  bool selectionAsked_ = false, selectionByTime_ = false, selectionByColour_ = false;
};

class TSymbDlg : public TKindDialog {
 public:
  TSymbDlg(TMapWindow* mapWindow, int resourceId = 6);
  ~TSymbDlg() override;
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;

  ui::Edit IntervalEdit;     // 613
  ui::UpDown IntervalArrows;  // 614
};

class TLineDlg : public TKindDialog {
 public:
  TLineDlg(TMapWindow* mapWindow, int resourceId = 7);
  ~TLineDlg() override;
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;
  // "NY / ENDRE" was pressed: the line tool box opens once the dialog has gone.
  bool ToolBoxAsked() const { return toolBoxAsked_; }

 private:
  bool toolBoxAsked_ = false;
};

// Commands 129 and 130: the dialog modally, then what it asked for after it has gone (the
// line tool box, the selection dialog on the kind's filter).
void RunSymbolDialog(TMapWindow* mapWindow);
void RunLineDialog(TMapWindow* mapWindow);
