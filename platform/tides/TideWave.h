#pragma once
// One station's tide curve for one day, with the day's sun and twilight times. Heights are
// centimetres above chart datum; times are hours from 00:00 station standard time, where
// station standard time is UTC minus GetTimeZone() hours.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tides { struct DataSet; }

// Hour and minute of a sun event; hour -1 when it does not happen that day.
struct TideTime {
  signed char hour;
  signed char minute;
};

struct TideDate {
  int16_t day;
  int16_t month;
  int16_t year;
};

class TideWave {
 public:
  // Picks the station at this whole-minute position (the first in the list when several
  // share it). Without one, every curve is empty. The path is that of the loaded data; when
  // nothing is loaded yet it is loaded from there.
  TideWave(int latMinutes, int lonMinutes, const char* path, int flags);
  ~TideWave();
  TideWave(const TideWave&) = delete;
  TideWave& operator=(const TideWave&) = delete;

  // The day's curve: round(24 / step) + 1 points, point i at i * step hours. Any day, month
  // and year are normalised (day 0 is the last of the month before, month 13 January of the
  // next year); a step that is not a number, not above 0.001 h or above 24 h gives no points.
  void Calculate(float step, int day, int month, int year);

  int GetNumPoints() const;
  float GetPoint(int index) const;  // 0 outside the curve
  // Highest and lowest point and the first index where it occurs; 0 and index 0 when empty.
  float GetMaxValue(int& index) const;
  float GetMinValue(int& index) const;
  float GetStep() const;
  signed char GetTimeZone() const;  // UTC minus station standard time, whole hours

  // Station name in UTF-8, cut at a character boundary to fit size bytes with the NUL.
  void GetPortName(char* text, std::size_t size) const;
  float GetPortLat() const;  // arc minutes, north positive
  float GetPortLon() const;  // arc minutes, east positive
  bool HasStation() const;

  void GetSunRize(TideTime& time) const;
  void GetSunSet(TideTime& time) const;
  void GetBeginTwilight(TideTime& time) const;  // civil
  void GetEndTwilight(TideTime& time) const;

  // The normalised date of the last Calculate (1970-01-01 before it).
  void GetPredictionDate(TideDate& date) const;
  // The prediction month 1..12 with GetPortLat: what the curve's polar-day shading decides on.
  int GetPredictionMonth() const;

 private:
  void ComputeReference(double dayStart);
  void ComputeSubordinate(double dayStart);

  std::shared_ptr<const tides::DataSet> data_;
  int station_ = -1;
  signed char zone_ = 0;
  float step_ = 0;
  TideDate date_{1, 1, 1970};
  std::vector<float> points_;
  TideTime sunrise_{-1, 0}, sunset_{-1, 0}, dawn_{-1, 0}, dusk_{-1, 0};
};
