#pragma once
// Classification of the lights in view for the flashing-light animation: each light gets a
// period class (which phase counter drives it) and a flash pattern (which bits of the
// class's flash programme light it).
#include <cstdint>
#include <optional>
#include <string_view>

struct TLightFlashRecord {
  uint8_t Drawn;
  uint8_t Lit;
  int32_t SectorStart;  // degrees, 0 when absent
  int32_t SectorEnd;
  uint8_t PeriodClass;  // 0..7 animated, 9 not
  uint8_t Colour;       // first colour of the light (S-57 colour code)
  uint8_t Pattern;      // bit set
  int32_t X;            // client pixels
  int32_t Y;
};

namespace chartwin {

inline constexpr int kLightFlashCapacity = 500;
inline constexpr int kLightFlashLimit = 499;  // reaching it abandons the scan
inline constexpr uint8_t kNotAnimated = 9;

// The group number of a signal group text such as "(2)": its second character as a digit.
// A text shorter than two characters has no group: 0.
int SignalGroupFrom(std::string_view signalGroup);

struct LightClass {
  uint8_t PeriodClass = kNotAnimated;
  uint8_t Pattern = 0;
};

// character: first value of the light characteristic list (S-57 LITCHR); group from
// SignalGroupFrom (0 without the attribute); period: the signal period attribute, absent
// when the light has none.
LightClass ClassifyLight(int character, int group, std::optional<double> period);

}  // namespace chartwin
