/*
 * Turns SIGTERM and SIGINT into ordinary calls on a watcher thread. OnSignal counts the signal and
 * writes to an eventfd; Watch wakes from poll, takes the counts and calls the handler. Removal
 * restores the default dispositions first, then stops and joins the watcher, and closes the
 * descriptors last.
 */
#include "platform/os/Signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace os {
namespace {

std::mutex mutex;
std::function<void(int)> handler;
std::thread* watcher = nullptr;  // never destroyed at exit: a joinable std::thread would abort
int wakeFd = -1;   // written by the signal handler
int stopFd = -1;   // written to end the watcher
std::atomic<unsigned> termCount{0}, intCount{0};

void OnSignal(int sig) {
  // The write may change errno under the code that the signal interrupted.
  int saved = errno;
  (sig == SIGINT ? intCount : termCount).fetch_add(1, std::memory_order_relaxed);
  uint64_t one = 1;
  ssize_t r = ::write(wakeFd, &one, sizeof one);
  (void)r;
  errno = saved;
}

void Watch() {
  for (;;) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (fds[1].revents & POLLIN)) return;
    uint64_t v;
    ssize_t r = ::read(wakeFd, &v, sizeof v);
    (void)r;
    // The counts, not the eventfd value, tell what arrived: two SIGTERM and one SIGINT before a
    // wake give three calls, SIGTERM first.
    unsigned terms = termCount.exchange(0), ints = intCount.exchange(0);
    // The copy is called without the mutex, so the handler may install a replacement.
    std::function<void(int)> h;
    {
      std::lock_guard<std::mutex> lock(mutex);
      h = handler;
    }
    if (!h) continue;
    for (unsigned i = 0; i < terms; ++i) h(SIGTERM);
    for (unsigned i = 0; i < ints; ++i) h(SIGINT);
  }
}

}  // namespace

void InstallTerminationHandler(std::function<void(int)> h) {
  std::lock_guard<std::mutex> lock(mutex);
  handler = std::move(h);
  if (watcher) return;
  // Both descriptors must exist before sigaction, since OnSignal writes to wakeFd at once.
  wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  stopFd = ::eventfd(0, EFD_CLOEXEC);
  watcher = new std::thread(Watch);
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

void RemoveTerminationHandler() {
  std::thread* t;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!watcher) return;
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    uint64_t one = 1;
    ssize_t r = ::write(stopFd, &one, sizeof one);
    (void)r;
    t = watcher;
    watcher = nullptr;
    handler = nullptr;
  }
  // Joined outside the lock, because Watch takes the same mutex to copy the handler.
  t->join();
  delete t;
  ::close(wakeFd);
  ::close(stopFd);
  wakeFd = stopFd = -1;
}

}  // namespace os
