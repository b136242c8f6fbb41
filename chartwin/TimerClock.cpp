#include "chartwin/TimerClock.h"

#include "platform/os/Clock.h"
#include "shell/Globals.h"

namespace chartwin {

void TimerClock() {
  NowTime = os::NowTime();
  NowTm = os::NowTm(NowTime);
  if (NowTm.tm_year > 99) NowTm.tm_year -= 100;  // two-digit years for every printed date
}

}  // namespace chartwin
