#pragma once
// The program's clock as the chart window's timer keeps it: NowTime and NowTm with two-digit
// years, read again at every half tick and once at start-up, so that dates read before the
// timer's first pass agree with the ones after it.

namespace chartwin {

void TimerClock();

}  // namespace chartwin
