/*
 * Creates or opens a shared-memory mailbox, checks it before use and guards its records with a
 * lock shared between processes. MailboxMapping maps the object once; a caller then asks Get for
 * the base, gives up on null, takes a MailboxLock and touches the records only if held() is true.
 * Creator and opener meet through the magic word, which is stored last.
 */
#include "companions/MailboxLayout.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace companions {

namespace {
// Internal linkage on purpose: a library that defines a unique (vague-linkage) object is
// never unloaded again, and these libraries are loaded and freed by name.
constexpr int kLockWaitMs = 20;
}  // namespace

// An empty prefix counts as unset. The leading slash is added when absent, as POSIX names need it:
// prefix "t1" and "view3d" give "/t1-view3d".
std::string MailboxName(const char* which) {
  const char* prefix = std::getenv("FEROLUND_MAILBOX_PREFIX");
  char uid[16];
  std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(::getuid()));
  std::string base = prefix && *prefix ? std::string(prefix) : std::string("ferolund-") + uid;
  if (base[0] != '/') base = "/" + base;
  return base + "-" + which;
}

void* MapMailbox(const std::string& name, uint32_t size, int* fdOut) {
  bool creator = true;
  // O_EXCL lets exactly one process succeed as creator, and that one alone sizes the object and
  // initialises the lock. The others get EEXIST and open what exists.
  int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    creator = false;
    fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd < 0) return nullptr;
  struct stat st;
  if (creator) {
    if (::ftruncate(fd, size) != 0) {
      ::close(fd);
      ::shm_unlink(name.c_str());
      return nullptr;
    }
  } else {
    // The creator may not have sized it yet.
    for (int i = 0; i < 200 && ::fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(size); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Checked again because the wait also ends after 200 rounds of 5 ms. An object owned by
    // another user is refused.
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(size) || st.st_uid != ::getuid()) {
      ::close(fd);
      return nullptr;
    }
  }
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  // The mapping outlives its descriptor, so closing it here does not disturb p.
  if (fdOut) *fdOut = fd;
  else ::close(fd);
  // Both mailbox layouts begin with magic, size and lock, which is why fixed offsets serve either:
  // size at byte 4, the lock at byte 8.
  auto* magic = static_cast<std::atomic<uint32_t>*>(p);
  auto* sizeField = reinterpret_cast<uint32_t*>(static_cast<char*>(p) + sizeof(std::atomic<uint32_t>));
  auto* lock = reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(p) + 2 * sizeof(uint32_t));
  if (creator) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(lock, &attr);
    pthread_mutexattr_destroy(&attr);
    *sizeField = size;
    // The release store pairs with the acquire loads below: whoever sees the magic also sees the
    // size and the initialised lock.
    magic->store(kMailboxMagic, std::memory_order_release);
    return p;
  }
  for (int i = 0; i < 200 && magic->load(std::memory_order_acquire) != kMailboxMagic; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A creator that died before storing the magic, or one built with another record size, leaves a
  // mailbox that is not used.
  if (magic->load(std::memory_order_acquire) != kMailboxMagic || *sizeField != size) {
    ::munmap(p, size);
    if (fdOut) {
      ::close(*fdOut);
      *fdOut = -1;
    }
    return nullptr;
  }
  return p;
}

MailboxMapping::MailboxMapping(const char* which, uint32_t size) : name_(MailboxName(which)), size_(size) {
  base_ = MapMailbox(name_, size_, &fd_);
}

void* MailboxMapping::Get() {
  if (!base_ || damaged_.load(std::memory_order_acquire)) return nullptr;
  // Checked before the lock is touched: the lock lives in the mapping too.
  struct stat st;
  if (::fstat(fd_, &st) == 0 && st.st_size >= static_cast<off_t>(size_)) return base_;
  // The exchange lets one thread alone report the damage, and the flag is never reset, so later
  // calls return null at once.
  if (!damaged_.exchange(true))
    std::fprintf(stderr, "mailbox %s: shared memory cut short by another program (%lld of %u bytes), not used\n",
                 name_.c_str(), static_cast<long long>(st.st_size), size_);
  return nullptr;
}

// May return without the lock, so callers must ask held() before touching the records.
MailboxLock::MailboxLock(pthread_mutex_t* lock) : lock_(lock) {
  // Polled rather than a timed wait: pthread_mutex_timedlock measures the wall clock, which
  // the navigator's GPS time setting may move by hours.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  for (;;) {
    const int r = pthread_mutex_trylock(lock_);
    if (r == 0) {
      held_ = true;
      return;
    }
    if (r == EOWNERDEAD) {
      // A lock taken over from a dead holder must be marked consistent before it is unlocked, or
      // it becomes unusable for everyone.
      pthread_mutex_consistent(lock_);
      held_ = true;
      return;
    }
    // A busy lock is tried again every 500 microseconds until the deadline; other errors give up
    // at once, as waiting would not cure them.
    if (r != EBUSY || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

MailboxLock::~MailboxLock() {
  if (held_) pthread_mutex_unlock(lock_);
}

}  // namespace companions
