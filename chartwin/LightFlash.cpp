/*
 * Sorts a light into a period class and a flash pattern. The group digit and the period in whole
 * seconds are worked out first, then the light character picks the pattern and, for some groups
 * and periods, replaces the class. Nothing is kept between calls.
 */
#include "chartwin/LightFlash.h"

#include <cmath>

namespace chartwin {

// Only the second character counts: "(2+1)" gives 2, "(12)" gives 1, and "()" gives -7, which
// matches no group case below.
int SignalGroupFrom(std::string_view g) {
  if (g.size() < 2) return 0;
  return static_cast<unsigned char>(g[1]) - '0';
}

namespace {

uint8_t ClassOfPeriod(int p) {
  if (p < 10) return 9;
  if (p < 26) return 0;
  if (p < 36) return 1;
  if (p < 46) return 2;
  if (p < 56) return 3;
  if (p < 70) return 4;
  if (p < 90) return 5;
  if (p < 151) return 6;
  return 9;
}

}  // namespace

LightClass ClassifyLight(int character, int g, std::optional<double> period) {
  LightClass lc;
  int p = 8;  // a light without a period counts as 8
  if (period) {
    const double t = std::trunc(*period);
    // Clamped before the cast, because converting a double beyond the int range is undefined.
    p = (t > 1e6) ? 1000000 : (t < -1e6 ? -1000000 : static_cast<int>(t));
    lc.PeriodClass = ClassOfPeriod(p);
  }
  uint8_t& cls = lc.PeriodClass;
  uint8_t& pat = lc.Pattern;
  switch (character) {
    case 2:  // flashing
    case 3:  // long-flashing
      pat = 0x10;
      // A missing period and one of 8.0 to 8.9 seconds both arrive here as 8, which ClassOfPeriod
      // alone would leave at 9.
      if (p == 8) cls = 4;
      if (g == 2) pat = 0x20;
      else if (g == 3) pat = 0x40;
      else if (g == 4) pat = 0x80;
      else if (g > 4) cls = 9;
      break;
    case 4:  // quick
      // Group 2 at 12 seconds keeps class 0 and takes 0x20; at 60 seconds it has class 4, so the
      // last branch gives class 7 and 0x10.
      if (g == 2 && cls < 3) pat = 0x20;
      else if (g == 3 && cls < 4) pat = 0x40;
      else if (g == 4) {
        pat = 0x80;
        if (p == 8) cls = 6;
      } else {
        pat = 0x08;
        cls = 7;
        if (g == 2) pat = 0x10;
        else if (g == 3) pat = 0x20;
        else if (g == 9) pat = 0x80;
      }
      break;
    case 5:  // very quick
      if (g == 2 && cls < 2) pat = 0x20;
      else if (g == 3 && cls < 2) pat = 0x40;
      else if (g == 4) {
        pat = 0x80;
        if (p == 8) cls = 2;
      } else {
        pat = 0x01;
        cls = 7;
        if (g == 2) pat = 0x02;
        else if (g == 3) pat = 0x04;
        else if (g == 9) pat = 0x80;
      }
      break;
    case 7:  // isophase
      pat = 0x01;
      if (p == 8) cls = 4;
      break;
    case 8:  // occulting
      pat = 0x02;
      if (p == 8) cls = 4;
      if (g == 2) pat = 0x04;
      else if (g == 3) pat = 0x08;
      else if (g > 3) cls = 9;
      break;
    case 25:
    case 26:  // quick or very quick with long flash
      if (g == 6) {
        cls = 7;
        pat = 0x40;
      } else {
        cls = 9;
      }
      break;
    default:
      cls = 9;
      break;
  }
  return lc;
}

}  // namespace chartwin
