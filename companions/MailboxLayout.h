#pragma once
// The shared-memory layouts of the place-name and 2D/3D mailboxes, for the libraries and for
// the programs on the other side (the 3D view, the place-name program, tests). Each mailbox
// is one POSIX shared-memory object per user: a magic word written last by whoever created
// it, a process-shared robust lock guarding the records, and status words that are changed
// with atomic operations so that either side may set or clear bits at any time.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace companions {

inline constexpr uint32_t kMailboxMagic = 0x4D424F58u;  // "MBOX"
inline constexpr int kView3DRecordSize = 124;

struct View3DMailbox {
  std::atomic<uint32_t> magic;
  uint32_t size;  // sizeof(View3DMailbox) of the creator
  pthread_mutex_t lock;
  uint8_t record[kView3DRecordSize];
  std::atomic<uint32_t> status[3];  // A, B, C
};

struct PlaceNameMailbox {
  std::atomic<uint32_t> magic;
  uint32_t size;
  pthread_mutex_t lock;
  int32_t limit[5];  // north, south, west, east (store units), scale value
  int32_t cursor[2];  // longitude, latitude (store units)
  int32_t waypointPos[2];
  int32_t mark[2];    // x, y (store units) of the place-name program's mark
  std::atomic<int32_t> active;  // 1 or 2 while the place-name program is active
  std::atomic<uint32_t> limitSerial, cursorSerial;  // raised by every hand-over
};

static_assert(std::atomic<uint32_t>::is_always_lock_free, "status words must be lock-free across processes");

// Object names: "/ferolund-<uid>-view3d" and "/ferolund-<uid>-placenames", unless the
// environment gives FEROLUND_MAILBOX_PREFIX (tests keep their mailboxes apart with it).
std::string MailboxName(const char* which);

// Opens (creating and initialising when needed) and maps a mailbox of the given size.
// Null when shared memory is not available. With fdOut the descriptor is kept open and
// handed back, so that the caller can watch the object's size; otherwise it is closed.
void* MapMailbox(const std::string& name, uint32_t size, int* fdOut = nullptr);

// One mailbox as a library holds it. Any program of the same user may open the shared
// object and shrink it; touching a page past its new end would kill us with SIGBUS. So the
// size is checked before every use, and a mailbox found cut short is reported once and
// from then on treated as absent, as if the library had found no shared memory.
class MailboxMapping {
 public:
  MailboxMapping(const char* which, uint32_t size);
  // The mapping, or null when the mailbox is absent or has been damaged.
  void* Get();

 private:
  std::string name_;
  uint32_t size_;
  void* base_ = nullptr;
  int fd_ = -1;
  std::atomic<bool> damaged_{false};
};

// The mailbox lock, taken with a short time-out (20 ms): a peer that hangs while holding it costs
// the one call that wanted it, never the caller's thread (the chart timer calls us every
// half tick). A holder that died inside leaves the record as it was; taking it over is safe.
class MailboxLock {
 public:
  explicit MailboxLock(pthread_mutex_t* lock);
  ~MailboxLock();
  MailboxLock(const MailboxLock&) = delete;
  MailboxLock& operator=(const MailboxLock&) = delete;
  bool held() const { return held_; }

 private:
  pthread_mutex_t* lock_;
  bool held_ = false;
};

}  // namespace companions
