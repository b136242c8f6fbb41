/*
 * Builds a manual-reset event on an eventfd, where a non-zero counter means set. Waiting only
 * polls the descriptor and never reads it, so an event stays set for all waiters until Reset
 * drains the counter. IsSet and Wait both go through WaitAny, which leaves the timing to PollFor.
 */
#include "platform/os/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace os {
namespace {

// poll with a deadline that survives EINTR.
int PollFor(std::vector<pollfd>& fds, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    // A negative timeout goes to poll unchanged and waits without limit; otherwise each retry gets
    // only the time left.
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left < 0 ? 0 : static_cast<int>(left);
    }
    int n = ::poll(fds.data(), fds.size(), wait);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

Event::Event(bool initiallySet) {
  // Non-blocking mode lets Reset return at once when the event is not set.
  fd_ = ::eventfd(initiallySet ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

Event::~Event() {
  if (fd_ >= 0) ::close(fd_);
}

void Event::Set() {
  // The counter only needs to be non-zero; a full counter (EAGAIN) is still set.
  uint64_t one = 1;
  ssize_t r = ::write(fd_, &one, sizeof one);
  (void)r;
}

void Event::Reset() {
  uint64_t value;
  ssize_t r = ::read(fd_, &value, sizeof value);  // EAGAIN when not set: nothing to do
  (void)r;
}

bool Event::IsSet() const { return Wait(0); }

bool Event::Wait(int timeoutMs) const { return WaitAny({this}, timeoutMs) == 0; }

int WaitAny(std::initializer_list<const Event*> events, int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<int> index;
  int i = 0;
  for (const Event* e : events) {
    if (e) {
      fds.push_back({e->fd(), POLLIN, 0});
      index.push_back(i);
    }
    // Null entries are skipped but still counted: with {null, b}, a set b returns 1.
    ++i;
  }
  int n = PollFor(fds, timeoutMs);
  if (n < 0) return kWaitFailed;
  // When several events are set, the earliest in the list wins.
  for (size_t k = 0; k < fds.size(); ++k)
    if (fds[k].revents & POLLIN) return index[k];
  return kWaitTimeout;
}

void CloseEvent(Event*& event) {
  delete event;
  event = nullptr;
}

}  // namespace os
