#pragma once
// Manual-reset events: once set, every wait returns at once until the event is reset.
// Each event is an eventfd, so a thread can wait on several events and on a device's file
// descriptor in one poll (fd() is readable exactly while the event is set).
#include <initializer_list>

namespace os {

class Event {
 public:
  explicit Event(bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event was set within timeoutMs (negative: wait for ever).
  bool Wait(int timeoutMs) const;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// Waits until one of the events is set: returns the index of the first set one (in list
// order), kWaitTimeout after timeoutMs (negative: for ever), kWaitFailed on a system error.
// Null entries are ignored.
int WaitAny(std::initializer_list<const Event*> events, int timeoutMs);

// Deletes the event and nulls the pointer; a second call finds null and does nothing.
void CloseEvent(Event*& event);

}  // namespace os
