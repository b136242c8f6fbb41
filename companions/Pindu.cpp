// The place-name mailbox: what the chart hands to the place-name program (view limits,
// cursor, waypoint position) and what that program hands back (its mark and whether it is
// active), in shared memory.
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "companions/MailboxLayout.h"

namespace {

using companions::PlaceNameMailbox;

PlaceNameMailbox* Box() {
  static companions::MailboxMapping mapping("placenames", sizeof(PlaceNameMailbox));
  return static_cast<PlaceNameMailbox*>(mapping.Get());
}

using Locked = companions::MailboxLock;

// The mark handed out while the place-name program holds the lock: the last one read, so
// that a busy peer looks to the chart like a mark that has not moved.
std::atomic<int> lastMarkX{0}, lastMarkY{0};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void _TPutLimit(int32_t north, int32_t south, int32_t west, int32_t east,
                                                       int32_t scale) {
  PlaceNameMailbox* b = Box();
  if (!b) return;
  Locked lock(&b->lock);
  if (!lock.held()) return;
  int32_t v[5] = {north, south, west, east, scale};
  for (int i = 0; i < 5; ++i) b->limit[i] = v[i];
  b->limitSerial.fetch_add(1);
}

__attribute__((visibility("default"))) void _TPut_Cursor(int32_t longitude, int32_t latitude) {
  PlaceNameMailbox* b = Box();
  if (!b) return;
  Locked lock(&b->lock);
  if (!lock.held()) return;
  b->cursor[0] = longitude;
  b->cursor[1] = latitude;
  b->cursorSerial.fetch_add(1);
}

__attribute__((visibility("default"))) void _TPutWPos(int a, int c) {
  PlaceNameMailbox* b = Box();
  if (!b) return;
  Locked lock(&b->lock);
  if (!lock.held()) return;
  b->waypointPos[0] = a;
  b->waypointPos[1] = c;
}

__attribute__((visibility("default"))) void _TGetMark(int* x, int* y) {
  PlaceNameMailbox* b = Box();
  int mx = 0, my = 0;
  if (b) {
    mx = lastMarkX.load();
    my = lastMarkY.load();
    Locked lock(&b->lock);
    if (lock.held()) {
      mx = b->mark[0];
      my = b->mark[1];
      lastMarkX.store(mx);
      lastMarkY.store(my);
    }
  }
  if (x) *x = mx;
  if (y) *y = my;
}

__attribute__((visibility("default"))) int _TGetActive() {
  PlaceNameMailbox* b = Box();
  return b ? b->active.load() : 0;
}

__attribute__((visibility("default"))) void _TPutActive(int value) {
  if (PlaceNameMailbox* b = Box()) b->active.store(value);
}

// For the place-name program: its mark.
__attribute__((visibility("default"))) void _TPutMark(int x, int y) {
  PlaceNameMailbox* b = Box();
  if (!b) return;
  Locked lock(&b->lock);
  if (!lock.held()) return;
  b->mark[0] = x;
  b->mark[1] = y;
}

}  // extern "C"
