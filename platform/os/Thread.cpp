/*
 * Sleeps for a positive number of milliseconds; zero or less only yields the processor.
 */
#include "platform/os/Thread.h"

#include <chrono>

namespace os {

void Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  else std::this_thread::yield();
}

}  // namespace os
