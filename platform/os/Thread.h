#pragma once
// Threads and sleeping. The program's worker threads are std::thread; these helpers add
// what the callers need on top: a thread object that is joined, never detached, when it
// goes, and a sleep that takes milliseconds.
#include <functional>
#include <thread>

namespace os {

void Sleep(int milliseconds);

class Thread {
 public:
  Thread() = default;
  explicit Thread(std::function<void()> body) : thread_(std::move(body)) {}
  ~Thread() { Join(); }
  Thread(Thread&&) = default;
  Thread& operator=(Thread&& other) {
    Join();
    thread_ = std::move(other.thread_);
    return *this;
  }
  bool Running() const { return thread_.joinable(); }
  void Join() {
    if (!thread_.joinable()) return;
    // A thread that ends its own object cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace os
