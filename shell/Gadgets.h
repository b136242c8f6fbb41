#pragma once
// The status-bar gadgets (chart scale, cursor and own-ship coordinates, GPS state, track
// points, trip time and distance) and the program-wide coordinate and digit-group texts.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/ControlBar.h"

// Text of an angle in 1/10000 arc-minute: "%3d° %02d.%03d %c" in Windows-1252 (° is 0xB0).
// Returns the number of characters written.
int FormatCoord(int32_t angle, char* text, bool isLongitude);
// Regroups a number text in place by blanks before every third digit from the right; right-
// aligns it in `width` characters when shorter (0: no padding). At most 31 characters.
void GroupDigits(char* text, int width);
// Windows-1252 bytes as UTF-8, for showing.
std::string Cp1252ToUtf8(const std::string& bytes);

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
