#include "platform/tides/StationZone.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tides {

namespace {

// Zone names come from the data file; only plain database names may become a path.
bool SafeZoneName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name.front() == '/') return false;
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '/' && c != '_' && c != '-' && c != '+') return false;
  return true;
}

}  // namespace

std::optional<int> StandardHoursFromPosixRule(const std::string& rule) {
  size_t i = 0;
  if (i < rule.size() && rule[i] == '<') {
    const size_t close = rule.find('>', i);
    if (close == std::string::npos) return std::nullopt;
    i = close + 1;
  } else {
    const size_t start = i;
    while (i < rule.size() && std::isalpha(static_cast<unsigned char>(rule[i]))) ++i;
    if (i - start < 3) return std::nullopt;
  }
  int sign = 1;
  if (i < rule.size() && (rule[i] == '+' || rule[i] == '-')) {
    sign = rule[i] == '-' ? -1 : 1;
    ++i;
  }
  // hh[:mm[:ss]]
  int parts[3] = {0, 0, 0};
  for (int p = 0; p < 3; ++p) {
    if (i >= rule.size() || !std::isdigit(static_cast<unsigned char>(rule[i]))) {
      if (p == 0) return std::nullopt;
      break;
    }
    int v = 0, digits = 0;
    while (i < rule.size() && std::isdigit(static_cast<unsigned char>(rule[i])) && digits < 3) {
      v = v * 10 + (rule[i] - '0');
      ++i;
      ++digits;
    }
    parts[p] = v;
    if (i < rule.size() && rule[i] == ':') ++i; else break;
  }
  if (parts[0] > 24 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  // POSIX offsets count west positive, which is already UTC minus local time.
  const double hours = sign * (parts[0] + parts[1] / 60.0 + parts[2] / 3600.0);
  return static_cast<int>(std::lround(hours));
}

std::optional<int> StandardZoneHours(const std::string& zoneName) {
  std::string name = zoneName;
  if (!name.empty() && name.front() == ':') name.erase(0, 1);
  if (!SafeZoneName(name)) return std::nullopt;
  const char* dir = std::getenv("TZDIR");
  std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Zone files are a few kilobytes; read at most 256 KiB.
  std::string data;
  data.resize(256 * 1024);
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  if (data.size() < 44 || data.compare(0, 4, "TZif") != 0) return std::nullopt;
  // Version 2 and later files end with "\n<POSIX rule>\n", the rule in force today.
  if (data.back() != '\n') return std::nullopt;
  const size_t open = data.rfind('\n', data.size() - 2);
  if (open == std::string::npos) return std::nullopt;
  return StandardHoursFromPosixRule(data.substr(open + 1, data.size() - open - 2));
}

}  // namespace tides
