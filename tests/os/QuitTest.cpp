/*
 * Checks how a request to quit, posted tasks and termination signals reach the code that acts on
 * them. Quit requests are tied to the thread that called SetGuiThread, so that call comes first.
 * Notifier, dispatcher and signal handler capture locals by reference and are therefore removed
 * before each test ends.
 */
#include "platform/os/Quit.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/Signals.h"

namespace {

TEST(Quit, OnlyTheGuiThreadsRequestCountsAndTheFirstCodeIsKept) {
  os::SetGuiThread();
  int notified = 0;
  os::SetQuitNotifier([&] { ++notified; });
  bool fromWorker = true;
  std::thread([&] { fromWorker = os::PostQuit(7); }).join();
  EXPECT_FALSE(fromWorker);
  EXPECT_FALSE(os::QuitRequested());

  EXPECT_TRUE(os::PostQuit(1));
  EXPECT_TRUE(os::PostQuit(0));
  // Both accepted requests notify, though the second does not replace the code 1.
  EXPECT_EQ(notified, 2);
  int code = -9;
  EXPECT_TRUE(os::TakeQuitRequest(&code));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(os::TakeQuitRequest(&code));  // the program ends once
  os::SetQuitNotifier(nullptr);
}

TEST(Quit, TasksWaitForTheDispatcher) {
  int ran = 0;
  os::PostToGuiThread([&] { ran += 1; });
  os::PostToGuiThread([&] { ran += 10; });
  EXPECT_EQ(ran, 0);
  std::vector<std::function<void()>> queued;
  os::SetGuiDispatcher([&](std::function<void()> task) { queued.push_back(std::move(task)); });
  os::PostToGuiThread([&] { ran += 100; });
  // The two tasks posted before there was a dispatcher are handed over when it is set, ahead of
  // the third.
  ASSERT_EQ(queued.size(), 3u);
  for (auto& t : queued) t();
  EXPECT_EQ(ran, 111);
  os::SetGuiDispatcher(nullptr);
}

TEST(Signals, TerminationSignalsReachTheHandler) {
  // Atomic, so the handler may count on another thread.
  std::atomic<int> term{0}, intr{0};
  os::InstallTerminationHandler([&](int sig) { (sig == SIGTERM ? term : intr).fetch_add(1); });
  ::raise(SIGTERM);
  ::raise(SIGINT);
  for (int i = 0; i < 400 && (term.load() == 0 || intr.load() == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  os::RemoveTerminationHandler();
  EXPECT_EQ(term.load(), 1);
  EXPECT_EQ(intr.load(), 1);
}

}  // namespace
