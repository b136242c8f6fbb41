#pragma once
// The selection filter dialog (template 8, "Utvalg"): one kind's filter by colour and by
// time. It edits only the working selection; the track, symbol and line dialogs copy their
// kind's filter into it, run the dialog and copy it back (RunSelectionFilter).
#include <cstdint>
#include <ctime>

#include "dialogs/ColorControl.h"
#include "dialogs/MapDialog.h"

// ---- The working selection (memory only) ----
extern uint8_t WorkFilterByColour;
extern uint8_t WorkFilterByTime;
extern uint8_t WorkFilterColour;  // 1..6
extern time_t WorkFilterFrom;
extern time_t WorkFilterTo;
extern time_t WorkFilterAfter;

// One kind's filter as the kind dialogs hand it over.
struct SelectionFilterRef {
  uint8_t& byTime;
  uint8_t& byColour;
  int& colour;
  time_t& from;
  time_t& to;
  time_t& after;
};

class SelectionDlg : public TMapDialog {
 public:
  SelectionDlg(TMapWindow* mapWindow, int resourceId = 8);
  ~SelectionDlg() override;
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;

  int ChosenColour() const { return chosenColour_; }

  TColorControl Bar;
  ui::CheckBox ByColour, ByTime;
  // Rows "Fra:", "Til:", "Etter:"; fields hour, day, month, year.
  ui::Edit* Field(int row, int field) { return edits_[row * 4 + field]; }
  ui::UpDown* Arrows(int row, int field) { return updowns_[row * 4 + field]; }

 private:
  int chosenColour_;
  TColorControl* swatches_[6];
  ui::Edit* edits_[12];
  ui::UpDown* updowns_[12];
};

// The time a row of the dialog stands for: hour:minute:01 on the day, local time; the
// "Fra:" row is taken as standard time, the others let the C library decide on summer time.
time_t SelectionRowTime(int hour, int day, int month, int year, int minute, bool standardTime);

// The kind dialogs' "Nytt": the working selection takes the kind's filter (the two flags as
// the kind dialog's boxes show them), the selection dialog runs modally and the kind's filter
// takes the six working values back (a cancelled dialog leaves them as they were copied).
void RunSelectionFilter(TMapWindow* mapWindow, const SelectionFilterRef& filter, bool byTimeBox, bool byColourBox);

// What a kind dialog asked for as it closed: "Nytt", with its two boxes as they stood.
struct SelectionAsk {
  bool asked = false, byTime = false, byColour = false;
  template <class Dialog> static SelectionAsk Of(const Dialog& d) {
    return {d.SelectionAsked(), d.SelectionByTime(), d.SelectionByColour()};
  }
};
inline void RunSelectionFilterIfAsked(TMapWindow* mapWindow, const SelectionFilterRef& filter, const SelectionAsk& ask) {
  if (ask.asked) RunSelectionFilter(mapWindow, filter, ask.byTime, ask.byColour);
}
