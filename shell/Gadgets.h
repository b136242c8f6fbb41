#pragma once
// The status-bar gadgets: chart scale, cursor and own-ship coordinates, GPS state, track
// points, trip time and distance. Their texts are the program-wide ones of userdata/TextFormats.h.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/ControlBar.h"
#include "userdata/TextFormats.h"

class TScaleGadget : public ui::Gadget {
 public:
  TScaleGadget(int id, BorderStyle border = Recessed);
  void SetScale(double scale);
  double GetScale() const { return scale_; }
  std::string Text() const;
  void GetDesiredSize(ui::Size& size) override;
  void Paint(ui::DC& dc) override;

 private:
  double scale_ = 0;
};

class TCoordGadget : public ui::Gadget {
 public:
  TCoordGadget(int id, bool isLongitude, int isOwnShip, BorderStyle border = Recessed);
  void SetValue(double degrees);
  std::string Text() const;  // UTF-8
  void GetDesiredSize(ui::Size& size) override;
  void Paint(ui::DC& dc) override;

 private:
  uint8_t isLongitude_;
  double value_ = 0;
  int isOwnShip_;
};

// What the info gadgets show, read at paint time from the navigation and track state.
struct InfoValues {
  int fixQuality = 0;        // 0 none, 1 GPS, 2 differential
  int satellites = 0;
  bool linkPresent = false;  // the station link delivers fixes
  bool gpsAlive = false;     // a local GPS delivers fixes
  bool qualitySentences = false;
  bool recordingToDatabase = false;
  int recordingPointNumber = 0;
  bool trackRingFull = false;
  int trackRingIndex = 0;
  bool blinkPhase = false;
  int trackColour = 0;
  double tripDistance = 0;   // Nm
  uint32_t tripSeconds = 0;  // since the trip clock started
};
// Where the info gadgets read their values; the subsystems that own them install it.
void SetInfoValuesSource(std::function<InfoValues()> source);
InfoValues ReadInfoValues();

class TInfoGadget : public ui::Gadget {
 public:
  enum Kind { Gps = 1, Track = 2, TripTime = 4, TripDistance = 5 };
  TInfoGadget(int id, int kind, BorderStyle border = Recessed);
  void Refresh();
  // Text and background of the gadget for these values (background 0xFFFFFFFF: button face).
  static std::string Text(int kind, const InfoValues& v);
  static ui::COLORREF Background(int kind, const InfoValues& v);
  void GetDesiredSize(ui::Size& size) override;
  void Paint(ui::DC& dc) override;

 private:
  int kind_;
};

inline constexpr ui::COLORREF kButtonFace = 0xFFFFFFFFu;
