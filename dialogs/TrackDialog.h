#pragma once
// The track dialog (template 5, "Track"), opened by the tool-bar button "Track": on the left
// the own track (how the recent track is drawn and sampled, saving or clearing it, recording
// a new stored track, saving the radar targets' trails), on the right the stored tracks
// (flags, date labels, the selection, and choosing, deleting, splitting or hiding them on the
// chart). The buttons that act on the chart only set requests and a mouse mode and close the
// dialog; the chart window and its timer do the work.
#include <ctime>
#include <string>

#include "dialogs/ColorControl.h"
#include "dialogs/MapDialog.h"

class TTrackDlg : public TMapDialog {
 public:
  TTrackDlg(TMapWindow* mapWindow, int resourceId = 5);
  ~TTrackDlg() override;
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;

  // "Nytt" was pressed: the selection dialog follows once this dialog has gone, with the
  // filter flags as the boxes showed them.
  bool SelectionAsked() const { return selectionAsked_; }
  bool SelectionByTime() const { return selectionByTime_; }
  bool SelectionByColour() const { return selectionByColour_; }

  ui::RadioButton OwnOff, OwnLine, OwnPoints, OwnThick;       // 502..505
  ui::RadioButton Dense, Fixed, Dynamic;                      // 520..522
  ui::RadioButton StoredLine, StoredPoints, StoredThick;      // 545..547
  ui::CheckBox ShowFlags, ShowDateTime, ByColour, ByTime, KeepLost;  // 527, 528, 530, 531, 542
  ui::Static FromText, ToText, AfterText, LengthText;         // 532, 533, 534, 548
  TColorControl ThickPicture, LinePicture, DotLinePicture, DotPicture, FilterBar;  // 506, 923, 803, 509, 538

 private:
  void Close();
  void ColourClicked(int id);
  void ClearRing();
  void SaveAllTargetTrails();
  TColorControl* swatches_[6];  // 510..515
  bool selectionAsked_ = false, selectionByTime_ = false, selectionByColour_ = false;
};

// Command 125's dialog: runs it modally and then, when it asked for it, the selection dialog
// on the track filter.
void RunTrackDialog(TMapWindow* mapWindow);

// The three filter lines of the kind dialogs (local time).
std::string FilterFromText(time_t t);
std::string FilterToText(time_t t);
std::string FilterAfterText(time_t t);
