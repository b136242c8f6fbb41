#include "navio/AisDecoder.h"

#include <cstring>

#include "navio/NavGeo.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/TargetUpdate.h"
#include "routes/RoutePoints.h"
#include "shell/Globals.h"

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

void ExtractSixBitText(const char* payload, char* buffer, int index, int bitPos, int count) {
  int bit = index * 6 + (5 - bitPos);
  for (int k = 0; k < count; ++k, bit += 6) {
    uint32_t v = ExtractBitField(payload, bit / 6, 5 - bit % 6, 6);
    buffer[k] = static_cast<char>(v < 32 ? v + 64 : v);
  }
  buffer[count] = 0;
  for (int k = count - 1; k >= 0 && (buffer[k] == ' ' || buffer[k] == '@'); --k) buffer[k] = 0;
}

namespace {

// A field by its first message bit and width.
uint32_t Field(int firstBit, int width) { return ExtractBitField(AisPayload, firstBit / 6, 5 - firstBit % 6, width); }

void Text(char* buffer, int firstBit, int count) {
  ExtractSixBitText(AisPayload, buffer, firstBit / 6, 5 - firstBit % 6, count);
}

int PayloadBits() { return static_cast<int>(std::strlen(AisPayload)) * 6; }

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
    double distance = 0, bearing = 0;
    RangeBearing(distance, bearing, OwnPosition, p);
    if (distance > 48.0) return false;
  }
  AisPositionBuf.longitude = p.x;
  AisPositionBuf.latitude = p.y;
  return true;
}

int DecodeAisMessage(int, char channel) {
  NavDataLock lock(NavDataMutex);
  AisPayload[kAisPayloadSize] = 0;
  if (AisPayload[0] == 0) return 0;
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
