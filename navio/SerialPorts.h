#pragma once
// The serial slots: opening from a definition text, one reader thread per open slot that
// hands every block of bytes to the sentence parser and raises the hand-over flags, the Nav
// and Rd writer threads that send the composed output, closing, and the alarm line.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "navio/NavRecords.h"

extern uint8_t ReadBuffers[kSerialSlots][121];
extern uint32_t BytesRead[kSerialSlots];
extern std::atomic<int> RdPort;  // NavPort, GpsPort, AisPort, RadarPort: shell/Globals.h

// The composed output; writers send a copy of the whole text taken under the lock.
inline constexpr size_t kNmeaOutSize = 2048;
extern char NmeaOutText[kNmeaOutSize];
extern std::mutex NmeaOutMutex;
// Replaces the output text and wakes the writers that exist.
void PublishNmeaOutput(std::string_view text);

bool OpenCommPort(int slot, const char* definition);
void CreateWriterThread(int which);  // 0 Nav, 1 Rd
bool WriterExists(int which);
void CloseCommPorts();
int ResetLastFix(int slot);
void SetAlarmLine(bool on);
bool SlotOpen(int slot);

// Failures: on the thread that opens and closes the ports they go to FatalError (box, then
// the program ends when its message loop turns); on a serial thread the box is shown on the
// GUI thread and the program goes on.
void ReportSerialError(const std::string& text);
