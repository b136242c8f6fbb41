/*
 * Keeps the quit request and the tasks meant for the GUI thread, all under one mutex. SetGuiThread
 * must run on that thread first, or PostQuit refuses. A quit stays pending until TakeQuitRequest
 * clears it; tasks posted without a dispatcher wait in a queue for SetGuiDispatcher or
 * RunPendingGuiTasks. Callbacks run after the lock is released, so they may call back in here.
 */
#include "platform/os/Quit.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace os {
namespace {

std::mutex mutex;
std::thread::id guiThread;
bool guiThreadSet = false;
bool quitPending = false;
int quitCode = 0;
std::function<void()> quitNotifier;
GuiDispatcher dispatcher;
std::deque<std::function<void()>> pendingTasks;

}  // namespace

void SetGuiThread() {
  std::lock_guard<std::mutex> lock(mutex);
  guiThread = std::this_thread::get_id();
  guiThreadSet = true;
}

bool IsGuiThread() {
  std::lock_guard<std::mutex> lock(mutex);
  return guiThreadSet && guiThread == std::this_thread::get_id();
}

bool PostQuit(int exitCode) {
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!guiThreadSet || guiThread != std::this_thread::get_id()) return false;
    // The first code wins: posting 1 and then 2 before the request is taken yields 1, though the
    // notifier runs both times.
    if (!quitPending) {
      quitPending = true;
      quitCode = exitCode;
    }
    notify = quitNotifier;
  }
  if (notify) notify();
  return true;
}

bool QuitRequested() {
  std::lock_guard<std::mutex> lock(mutex);
  return quitPending;
}

bool TakeQuitRequest(int* exitCode) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!quitPending) return false;
  quitPending = false;
  if (exitCode) *exitCode = quitCode;
  return true;
}

void SetQuitNotifier(std::function<void()> notifier) {
  std::lock_guard<std::mutex> lock(mutex);
  quitNotifier = std::move(notifier);
}

void SetGuiDispatcher(GuiDispatcher d) {
  std::deque<std::function<void()>> kept;
  {
    std::lock_guard<std::mutex> lock(mutex);
    dispatcher = d;
    // Clearing the dispatcher leaves the queue untouched.
    if (d) kept.swap(pendingTasks);
  }
  for (auto& task : kept) d(std::move(task));
}

void PostToGuiThread(std::function<void()> task) {
  GuiDispatcher d;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!dispatcher) {
      pendingTasks.push_back(std::move(task));
      return;
    }
    d = dispatcher;
  }
  d(std::move(task));
}

int RunPendingGuiTasks() {
  std::deque<std::function<void()>> kept;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Tasks posted by a running task land in the emptied queue and wait for the next call.
    kept.swap(pendingTasks);
  }
  for (auto& task : kept) task();
  return static_cast<int>(kept.size());
}

}  // namespace os
