// The 2D/3D mailbox: View3DRecord and the status words A, B and C in shared memory, so that
// the 3D view (another process) reads what the chart side wrote and the other way round.
#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "companions/MailboxLayout.h"

namespace {

using companions::View3DMailbox;

View3DMailbox* Box() {
  static companions::MailboxMapping mapping("view3d", sizeof(View3DMailbox));
  return static_cast<View3DMailbox*>(mapping.Get());
}

using Locked = companions::MailboxLock;

int Clamp(int length) {
  if (length < 0) return 0;
  return length > companions::kView3DRecordSize ? companions::kView3DRecordSize : length;
}

void PutStat(int word, int value) {
  if (View3DMailbox* b = Box()) b->status[word].store(static_cast<uint16_t>(value), std::memory_order_release);
}

int GetStat(int word) {
  View3DMailbox* b = Box();
  return b ? static_cast<int>(b->status[word].load(std::memory_order_acquire) & 0xFFFF) : 0;
}

}  // namespace

extern "C" {

// Hands over the first length bytes of the record.
__attribute__((visibility("default"))) void _tPutRec(void* record, int length) {
  View3DMailbox* b = Box();
  if (!b || !record) return;
  Locked lock(&b->lock);
  if (!lock.held()) return;
  std::memcpy(b->record, record, static_cast<size_t>(Clamp(length)));
}

// Fills the first length bytes of the record with the mailbox's copy.
__attribute__((visibility("default"))) void _tGetRec(void* record, int length) {
  View3DMailbox* b = Box();
  if (!b || !record) return;
  Locked lock(&b->lock);
  if (!lock.held()) return;
  std::memcpy(record, b->record, static_cast<size_t>(Clamp(length)));
}

__attribute__((visibility("default"))) void _tPutStatA(int v) { PutStat(0, v); }
__attribute__((visibility("default"))) void _tPutStatB(int v) { PutStat(1, v); }
__attribute__((visibility("default"))) void _tPutStatC(int v) { PutStat(2, v); }
__attribute__((visibility("default"))) int _tGetStatA() { return GetStat(0); }
__attribute__((visibility("default"))) int _tGetStatB() { return GetStat(1); }
__attribute__((visibility("default"))) int _tGetStatC() { return GetStat(2); }

// For the 3D side, which must not lose a bit the chart side sets meanwhile: word 0..2 is
// A..C; returns the new value.
__attribute__((visibility("default"))) int _tOrStat(int word, int bits) {
  View3DMailbox* b = Box();
  if (!b || word < 0 || word > 2) return 0;
  return static_cast<int>((b->status[word].fetch_or(static_cast<uint16_t>(bits)) | static_cast<uint16_t>(bits)) &
                          0xFFFF);
}
__attribute__((visibility("default"))) int _tAndStat(int word, int mask) {
  View3DMailbox* b = Box();
  if (!b || word < 0 || word > 2) return 0;
  uint32_t m = static_cast<uint16_t>(mask);
  return static_cast<int>(b->status[word].fetch_and(m) & m);
}

}  // extern "C"
