// Feeds arbitrary bytes to the sentence parser (in reader-sized blocks, on a few slots) and
// arbitrary payloads to the AIS decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "navio/AisDecoder.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "navio/TargetUpdate.h"
#include "platform/chart/GeoTypes.h"
#include "platform/os/Clock.h"
#include "shell/Globals.h"

namespace {

void Start() {
  // Never the machine's clock.
  os::SetClock(std::make_unique<os::FakeClock>());
  ResetNavRecords();
  OwnPosition = {chart::deg2nrm(5.7), chart::deg2nrm(52.8)};
  OwnShipDrawn = 1;
  AisEnabled = 1;
  RadarSource = 1;
  RadarSourcePorts[0] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  if (mode & 0x80) {
    // The decoder on its own: the rest is the payload.
    NavDataLock lock(NavDataMutex);
    size_t n = size < kAisPayloadSize ? size : kAisPayloadSize;
    std::memcpy(AisPayload, data, n);
    AisPayload[n] = 0;
    DecodeAisMessage(1, (mode & 1) ? 'B' : 'A');
    return 0;
  }
  PositionSource = mode % 4;
  const int slot = (mode >> 2) % 3;
  size_t at = 0;
  while (at < size) {
    size_t n = size - at < 120 ? size - at : 120;
    std::memcpy(ReadBuffers[slot], data + at, n);
    BytesRead[slot] = static_cast<uint32_t>(n);
    ParseTally tally;
    ParseNmeaInput(slot, &tally);
    at += n;
  }
  return 0;
}
