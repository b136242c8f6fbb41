#include "navio/ParserLinks.h"

#include <chrono>

// The settings record owns the variation; this default only serves programs built without it.
__attribute__((weak)) std::atomic<int32_t> RouteEditState{0};
std::atomic<uint8_t> RadarMode{0};
bool RadarModeOn() { return RadarMode.load() != 0; }
std::atomic<uint8_t> RadarRangePending{0};
std::atomic<HandleDepthFn> HandleDepthHook{nullptr};
std::atomic<MainViewTransformFn> MainViewTransformHook{nullptr};
std::atomic<SteadyMsFn> SteadyClockHook{nullptr};

int64_t SteadyNowMs() {
  if (SteadyMsFn f = SteadyClockHook.load()) return f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
