#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"

namespace chart {

const HosEntry* _HosTable = nullptr;
int _nHosNum = 0;

namespace {

struct HostStore {
  std::vector<std::string> shortNames, longNames;
  std::vector<HosEntry> entries;
};

std::once_flag gHostOnce;
// A static object rather than a heap one only a global points to: an optimiser may drop such a
// pointer that is never read, and the leak checker then takes the table for lost.
HostStore gHosts;  // _HosTable points into it for the rest of the program

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s.compare(i, 5, "&amp;") == 0) i += 4;
  }
  return out;
}

}  // namespace

const HosEntry* LoadHostTable() {
  std::call_once(gHostOnce, [] {
    HostStore* store = &gHosts;
    const std::string folder = S57TableFolder();
    std::ifstream in(folder.empty() ? std::string() : folder + "/s57agencies.csv");
    std::string line;
    std::vector<int> codes;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      // "id,token,code,name": the name itself may hold commas.
      const size_t a = line.find(','), b = a == std::string::npos ? a : line.find(',', a + 1),
                   c = b == std::string::npos ? b : line.find(',', b + 1);
      if (c == std::string::npos) continue;
      store->shortNames.push_back(line.substr(a + 1, b - a - 1));
      store->longNames.push_back(Unescape(line.substr(c + 1)));
      codes.push_back(std::atoi(line.substr(b + 1, c - b - 1).c_str()));
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      store->entries.push_back({store->shortNames[i].c_str(), store->longNames[i].c_str(), codes[i]});
    }
    _HosTable = store->entries.empty() ? nullptr : store->entries.data();
    _nHosNum = static_cast<int>(store->entries.size());
  });
  return _HosTable;
}

int HostIndex(int agencyCode) {
  LoadHostTable();
  for (int i = 0; i < _nHosNum; ++i) {
    if (_HosTable[i].code == agencyCode) return i;
  }
  return _nHosNum;
}

}  // namespace chart
