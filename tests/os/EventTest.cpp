/*
 * Checks that an event stays set until it is reset, and how WaitAny picks among several events,
 * times out and wakes another thread.
 */
#include "platform/os/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Event, ManualResetStaysSetUntilReset) {
  os::Event e;
  EXPECT_FALSE(e.IsSet());
  e.Set();
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_TRUE(e.Wait(0));  // waiting does not consume it
  e.Reset();
  EXPECT_FALSE(e.Wait(10));
  e.Reset();  // resetting a clear event is harmless
  EXPECT_FALSE(e.IsSet());
}

TEST(Event, WaitAnyReportsTheFirstSetInListOrderOrTimeout) {
  os::Event data, stop;
  EXPECT_EQ(os::WaitAny({&data, &stop}, 20), os::kWaitTimeout);
  stop.Set();
  EXPECT_EQ(os::WaitAny({&data, &stop}, 1000), 1);
  data.Set();
  EXPECT_EQ(os::WaitAny({&data, &stop}, 1000), 0);
  // A null entry is passed over but keeps its place, so the second event still answers 1.
  EXPECT_EQ(os::WaitAny({nullptr, &stop}, 0), 1);
}

TEST(Event, WakesAWaitingThread) {
  os::Event data, stop;
  // Starts at a value that is no list index, so the final check proves the thread stored its
  // result.
  std::atomic<int> woke{-5};
  std::thread t([&] { woke = os::WaitAny({&data, &stop}, -1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop.Set();
  t.join();
  EXPECT_EQ(woke.load(), 1);
}

TEST(Event, ClosingTwiceIsHarmless) {
  // CloseEvent also clears the caller's pointer, which makes the second call harmless.
  os::Event* e = new os::Event(true);
  os::CloseEvent(e);
  EXPECT_EQ(e, nullptr);
  os::CloseEvent(e);
}

}  // namespace
