#pragma once
// Decoding of AIS messages (ITU-R M.1371): position reports of classes A and B (types 1, 2,
// 3, 18) and static data (types 5 and 24), from the six-bit payload in AisPayload.
#include <cstdint>

// The payload of the last complete !AIVDM message, six-bit characters, as the sentence parser
// assembled it from its fragments.
inline constexpr int kAisPayloadSize = 200;
extern char AisPayload[kAisPayloadSize + 1];

int DecodeAisMessage(int own, char channel);

uint8_t AisSixBit(char c);
// The field of width bits starting at bit position bitPos (5 = most significant) of
// character index; reading stops at the payload's end (missing bits count as 0).
uint32_t ExtractBitField(const char* payload, int index, int bitPos, int width);
void ExtractSixBitText(const char* payload, char* buffer, int index, int bitPos, int count);
uint32_t GetBits(uint32_t value, int topBit, int n);
// Converts AisPositionBuf's raw position; with check, refuses a point beyond 48 Nm.
bool ConvertAisPosition(bool check);
