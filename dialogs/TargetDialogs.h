#pragma once
// The target dialog (template 9): one radar or AIS target of the target table with its
// bearing, distance, course, speed, closest approach, an editable name, the trail mode and
// colour and the trail's save and clear buttons; and, for AIS targets, the AIS data box
// (template 950) under it. Both are modeless, live on the GUI thread and read the target
// table only through copies taken under NavDataMutex.
#include <cstdint>
#include <string>

#include "dialogs/ColorControl.h"
#include "dialogs/MapDialog.h"
#include "navio/NavRecords.h"
#include "platform/chart/GeoTypes.h"

extern int32_t ShownTarget;       // slot loaded into the name, colour and mode controls; -1 reload

// Closest point of approach of a target (positions in chart units, courses in degrees,
// speeds in knots): TCPA in minutes (negative for a target moving away), CPA in Nm.
void ComputeCpaTcpa(const chart::GeoPoint& ownPosition, float ownCourse, float ownSpeed,
                    const chart::GeoPoint& targetPosition, float targetCourse, float targetSpeed, float& tcpa,
                    float& cpa);

// The texts of the AIS data box for one target (UTF-8; "- - -" where the data is missing).
struct AisBoxTexts {
  std::string heading, callSign, mmsi, shipType, status, destination, eta, cargo, size, rateOfTurn, imo,
      second, channel;
};
// Also sets a class B draught of 255 to 0 in the record, as the box does.
AisBoxTexts MakeAisBoxTexts(TTargetRecord& target);

// Fixed-width rows of the AIS data box.
const char* AisShipTypeRow(int row);   // 0..22
const char* AisStatusRow(int row);     // 0..9
const char* AisCargoRow(int row);      // 0..6
// The type row and the cargo row (-1: "- - -") of an AIS ship type.
void AisShipTypeRows(int shipType, int& typeRow, int& cargoRow);

class TAisDlg : public TMapDialog {
 public:
  TAisDlg(TMapWindow* mapWindow, int resourceId = 950);
  ~TAisDlg() override;
  void SetupWindow() override;
  void Refresh();
  // Places the box directly below the target dialog.
  void PlaceBelow(const ui::Window& targetDialog);

  ui::Static Heading, CallSign, Mmsi, ShipType, Status, Destination, Eta, Cargo, ShipSize, RateOfTurn, Imo,
      Second, Channel;
  int LastType = -2, LastStatus = -2, LastCargo = -2;
};

class TArpaDlg : public TMapDialog {
 public:
  TArpaDlg(TMapWindow* mapWindow, int resourceId = 9);
  ~TArpaDlg() override;
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;
  // Shows SelectedTarget (and opens, refreshes or closes the AIS data box).
  void Refresh();

  void CmSave();        // 914 "LAGRE"
  void CmClearTrail();  // 915 "SLETTE"
  void CmCpa();         // 910 "CPA"
  void SetTrailMode(int mode);
  void SetTrailColour(int k);  // swatch 917 + k

  TAisDlg* AisBox() const { return aisBox_; }

  ui::Edit Name;
  ui::Static Bearing, Distance, Course, Speed, Number, CpaTcpa, Latitude, Longitude;
  ui::CheckBox CpaBox;
  TColorControl ThickSample, ThinSample;
  ui::RadioButton Mode0, Mode1, Mode2;

 private:
  TColorControl* swatches_[6];
  ui::WindowRef<TAisDlg> aisBox_;  // a sibling under the client, which may delete it first
  int32_t shownNumber_ = -1;  // the number of the target the controls were loaded for
  void TakeName();
  void InvalidateChart();
};

// Opens the target dialog on a slot, or shows the slot in the open one (the click on a target
// and the timer's lost-target rule).
TArpaDlg* OpenTargetDialog(TMapWindow* mapWindow, int slot);
// The timer's refresh after a target-table update of the shown slot.
void RefreshTargetDialog(TMapWindow* mapWindow);
// Deletes an open target dialog without OK (lost target, alarm, a floating tool box).
void CloseTargetDialog(TMapWindow* mapWindow);
