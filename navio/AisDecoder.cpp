#include "navio/AisDecoder.h"

#include <array>
#include <cmath>
#include <cstring>

#include "navio/NavGeo.h"
#include "platform/chart/Geodesy.h"
#include "navio/NavRecords.h"
#include "navio/TargetUpdate.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"

char AisPayload[kAisPayloadSize + 1];

uint8_t AisSixBit(char c) {
  if (c >= '0' && c <= 'W') return static_cast<uint8_t>(c - 48);
  if (c >= '`' && c <= 'w') return static_cast<uint8_t>(c - 56);
  return 0;
}

uint32_t GetBits(uint32_t value, int topBit, int n) {
  if (n <= 0) return 0;
  int shift = topBit - n + 1;
  uint32_t mask = n >= 32 ? 0xffffffffu : ((1u << n) - 1);
  return shift >= 0 ? (value >> shift) & mask : (value << -shift) & mask;
}

uint32_t ExtractBitField(const char* payload, int index, int bitPos, int width) {
  uint32_t v = 0;
  int remaining = width;
  int top = bitPos;
  bool ended = false;
  for (int i = index; remaining > 0; ++i) {
    uint32_t six = 0;
    if (!ended && payload[i] != 0) six = AisSixBit(payload[i]);
    else ended = true;
    int take = top + 1 < remaining ? top + 1 : remaining;
    v = (v << take) | GetBits(six, top, take);
    remaining -= take;
    top = 5;
  }
  return v;
}

namespace {
// Six-bit codes to their characters ('@' .. '_' for 0 .. 31), ended, trailing padding cut.
void FinishSixBitText(char* buffer, int count) {
  for (int k = 0; k < count; ++k) {
    const auto v = static_cast<unsigned char>(buffer[k]);
    buffer[k] = static_cast<char>(v < 32 ? v + 64 : v);
  }
  buffer[count] = 0;
  for (int k = count - 1; k >= 0 && (buffer[k] == ' ' || buffer[k] == '@'); --k) buffer[k] = 0;
}
}  // namespace

void ExtractSixBitText(const char* payload, char* buffer, int index, int bitPos, int count) {
  int bit = index * 6 + (5 - bitPos);
  for (int k = 0; k < count; ++k, bit += 6) buffer[k] = static_cast<char>(ExtractBitField(payload, bit / 6, 5 - bit % 6, 6));
  FinishSixBitText(buffer, count);
}

namespace {

// The message being decoded as a plain bit stream, most significant bit first, with zero
// bytes past its end (missing bits read as 0): a field is then two shifts of one load.
struct Unpacked {
  uint8_t bytes[(kAisPayloadSize * 6 + 7) / 8 + 8];
  int bits;
};
Unpacked g_message;

void Unpack() {
  static const auto kSix = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = AisSixBit(static_cast<char>(c));
    return t;
  }();
  uint32_t acc = 0;
  int held = 0, at = 0, n = 0;
  for (; n < kAisPayloadSize && AisPayload[n]; ++n) {
    acc = (acc << 6) | kSix[static_cast<unsigned char>(AisPayload[n])];
    held += 6;
    if (held >= 8) {
      held -= 8;
      g_message.bytes[at++] = static_cast<uint8_t>(acc >> held);
    }
  }
  if (held > 0) g_message.bytes[at++] = static_cast<uint8_t>(acc << (8 - held));
  std::memset(g_message.bytes + at, 0, sizeof g_message.bytes - at);
  g_message.bits = n * 6;
}

// A field by its first message bit and width (at most 32 bits).
uint32_t Field(int firstBit, int width) {
  if (firstBit < 0 || width <= 0 || firstBit >= g_message.bits) return 0;
  uint64_t word;
  std::memcpy(&word, g_message.bytes + firstBit / 8, sizeof word);
  word = __builtin_bswap64(word);  // the stream is big-endian
  const int shift = 64 - firstBit % 8 - width;
  return static_cast<uint32_t>((word >> shift) & (width >= 32 ? 0xffffffffull : ((1ull << width) - 1)));
}

// Six-bit text as ExtractSixBitText reads it, from the unpacked message.
void Text(char* buffer, int firstBit, int count) {
  for (int k = 0; k < count; ++k) buffer[k] = static_cast<char>(Field(firstBit + 6 * k, 6));
  FinishSixBitText(buffer, count);
}

int PayloadBits() { return g_message.bits; }

int DecodePosition(int type, char channel) {
  // Class A reports carry 168 bits, class B reports too; fewer cannot hold the fields.
  if (PayloadBits() < 168) return 0;
  bool classB = type == 18;
  int lonBit = classB ? 57 : 61, latBit = classB ? 85 : 89;
  AisPositionBuf.channel = channel;
  AisPositionBuf.rawLongitude = static_cast<int32_t>(Field(lonBit, 28));
  AisPositionBuf.rawLatitude = static_cast<int32_t>(Field(latBit, 27));
  if (!ConvertAisPosition(true)) return 0;
  int32_t mmsi = static_cast<int32_t>(Field(8, 30));
  if (mmsi == 0) return 0;
  AisPositionBuf.mmsi = mmsi;
  AisPositionBuf.navigationStatus = classB ? 9 : static_cast<int32_t>(Field(38, 4));
  AisPositionBuf.rateOfTurn = classB ? 128 : static_cast<int32_t>(Field(42, 8));
  AisPositionBuf.sog = static_cast<int32_t>(Field(classB ? 46 : 50, 10));
  AisPositionBuf.positionAccuracy = static_cast<int32_t>(Field(classB ? 56 : 60, 1));
  AisPositionBuf.cog = static_cast<int32_t>(Field(classB ? 112 : 116, 12));
  AisPositionBuf.trueHeading = static_cast<int32_t>(Field(classB ? 124 : 128, 9));
  AisPositionBuf.timeStamp = static_cast<int32_t>(Field(classB ? 133 : 137, 6));
  NavRecord.targetNumber = mmsi;
  NavRecord.targetStatus = 'T';
  return UpdateTarget(0, 4);
}

int DecodeStaticVoyage() {
  // Many transponders send 70 characters (420 bits) and leave the DTE bit and the spare off;
  // the destination's last character then lacks its two low bits, which read as 0.
  if (PayloadBits() < 420) return 0;
  int32_t mmsi = static_cast<int32_t>(Field(8, 30));
  if (mmsi == 0) return 0;
  TAisStatic& s = AisStaticBuf;
  s.mmsi = mmsi;
  s.imoOrPart = static_cast<int32_t>(Field(40, 30));
  Text(s.callSign, 70, 7);
  Text(s.name, 112, 20);
  s.shipType = static_cast<int32_t>(Field(232, 8));
  s.dimensionA = static_cast<int32_t>(Field(240, 9));
  s.dimensionB = static_cast<int32_t>(Field(249, 9));
  s.dimensionC = static_cast<int32_t>(Field(258, 6));
  s.dimensionD = static_cast<int32_t>(Field(264, 6));
  s.epfdType = static_cast<int32_t>(Field(270, 4));
  s.etaMonth = static_cast<uint8_t>(Field(274, 4));
  s.etaDay = static_cast<uint8_t>(Field(278, 5));
  s.etaHour = static_cast<uint8_t>(Field(283, 5));
  s.etaMinute = static_cast<uint8_t>(Field(288, 6));
  s.draught = static_cast<int32_t>(Field(294, 8));
  Text(s.destination, 302, 20);
  s.dte = Field(422, 1) ? 1 : 0;
  AisStaticMessage = 5;
  NavRecord.targetNumber = mmsi;
  std::memcpy(NavRecord.targetName, s.name, sizeof s.name);
  return UpdateTarget(0, 5);
}

int DecodeStaticReport() {
  if (PayloadBits() < 40) return 0;
  int32_t mmsi = static_cast<int32_t>(Field(8, 30));
  uint32_t part = Field(38, 2);
  if (mmsi == 0 || part > 1) return 0;
  if (PayloadBits() < (part == 0 ? 160 : 162)) return 0;
  TAisStatic& s = AisStaticBuf;
  std::memset(&s, 0, sizeof s);
  s.draught = 255;
  s.mmsi = mmsi;
  if (part == 0) {
    Text(s.name, 40, 20);
    s.imoOrPart = 1;
    AisStaticMessage = 24;
    std::memcpy(NavRecord.targetName, s.name, sizeof s.name);
  } else {
    s.shipType = static_cast<int32_t>(Field(40, 8));
    char vendor[8];
    Text(vendor, 48, 7);
    std::strcpy(s.destination, vendor);
    std::strcat(s.destination, " AiS class B");
    Text(s.callSign, 90, 7);
    // An auxiliary craft (a tender, MMSI 98xxxxxxx) sends its mother ship's MMSI where others
    // send their dimensions.
    bool auxiliary = mmsi >= 980000000 && mmsi <= 989999999;
    if (!auxiliary) {
      s.dimensionA = static_cast<int32_t>(Field(132, 9));
      s.dimensionB = static_cast<int32_t>(Field(141, 9));
      s.dimensionC = static_cast<int32_t>(Field(150, 6));
      s.dimensionD = static_cast<int32_t>(Field(156, 6));
    }
    s.imoOrPart = 2;
    AisStaticMessage = 25;
  }
  NavRecord.targetNumber = mmsi;
  return UpdateTarget(0, 5);
}

}  // namespace

bool ConvertAisPosition(bool check) {
  int32_t lon = AisPositionBuf.rawLongitude, lat = AisPositionBuf.rawLatitude;
  if (lon > 108600000) lon -= 1 << 28;
  if (lat > 56600000) lat -= 1 << 27;
  AisPositionBuf.rawLongitude = lon;
  AisPositionBuf.rawLatitude = lat;
  double lonDeg = lon / 600000.0, latDeg = lat / 600000.0;
  // 181 and 91 degrees say "not available"; nothing beyond the globe is a position.
  if (lonDeg > 180.0 || lonDeg < -180.0 || latDeg > 90.0 || latDeg < -90.0) return false;
  chart::GeoPoint p{chart::deg2nrm(lonDeg), chart::deg2nrm(latDeg)};
  if (check) {
    // On the chart engine's sphere a great circle is never shorter than its difference of
    // latitude (1' = 1 Nm): that alone refuses most far reports without the trigonometry.
    // Nearer in, a plane estimate is within a few per cent of it: only reports near the
    // limit take the great circle.
    constexpr double kMinutesPerUnit = 180.0 * 60.0 / 2147483648.0;
    constexpr double kRadiansPerUnit = 3.14159265358979323846 / 2147483648.0;
    const double dLat = (static_cast<double>(p.y) - static_cast<double>(OwnPosition.y)) * kMinutesPerUnit;
    if (std::abs(dLat) > 48.0) return false;
    const double midLat = (static_cast<double>(p.y) + static_cast<double>(OwnPosition.y)) / 2 * kRadiansPerUnit;
    const double dLon = static_cast<double>(chart::LonDelta(OwnPosition.x, p.x)) * kMinutesPerUnit * std::cos(midLat);
    const double plane = std::sqrt(dLat * dLat + dLon * dLon);
    const bool sure = std::abs(midLat) < 1.2;  // below about 70 degrees the estimate is close
    if (sure && plane > 52.0) return false;
    if (!(sure && plane < 44.0) && chart::IPC(OwnPosition, p) > 48.0) return false;
  }
  AisPositionBuf.longitude = p.x;
  AisPositionBuf.latitude = p.y;
  return true;
}

int DecodeAisMessage(int, char channel) {
  NavDataLock lock(NavDataMutex);
  AisPayload[kAisPayloadSize] = 0;
  if (AisPayload[0] == 0) return 0;
  Unpack();
  int type = AisSixBit(AisPayload[0]);
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 18:
      return DecodePosition(type, channel);
    case 5:
      return DecodeStaticVoyage();
    case 24:
      return DecodeStaticReport();
    default:
      return 0;
  }
}
