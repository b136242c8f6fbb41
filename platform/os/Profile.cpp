#include "platform/os/Profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/os/Paths.h"

namespace os {
namespace {

struct Entry {
  std::string key;
  std::string value;
};
struct Section {
  std::string name;
  std::vector<Entry> entries;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool SameText(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The whole file, parsed again on every read: the program reads its settings once at start
// and the palette once per scheme, so a cache would only add staleness.
std::vector<Section> ParseFile(const char* fileName) {
  std::vector<Section> sections;
  if (!fileName) return sections;
  std::ifstream in(MapPath(fileName), std::ios::binary);
  if (!in) return sections;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      sections.push_back({name, {}});
      continue;
    }
    if (sections.empty()) continue;  // keys before any section belong to none
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    sections.back().entries.push_back({Trim(t.substr(0, eq)), value});
  }
  return sections;
}

const Section* FindSection(const std::vector<Section>& sections, const char* name) {
  for (const auto& s : sections)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

const Entry* FindEntry(const Section* section, const char* key) {
  if (!section) return nullptr;
  for (const auto& e : section->entries)
    if (SameText(e.key, key)) return &e;
  return nullptr;
}

int CopyValue(const std::string& value, char* out, int size) {
  if (!out || size <= 0) return 0;
  int n = static_cast<int>(std::min<size_t>(value.size(), static_cast<size_t>(size - 1)));
  std::memcpy(out, value.data(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

// NUL-separated list ended by a second NUL, cut the Windows way when it does not fit.
int CopyList(const std::vector<std::string>& names, char* out, int size) {
  if (!out || size <= 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  int pos = 0;
  for (const auto& name : names) {
    int len = static_cast<int>(name.size());
    if (pos + len + 1 <= size - 1) {
      std::memcpy(out + pos, name.data(), static_cast<size_t>(len));
      out[pos + len] = '\0';
      pos += len + 1;
      continue;
    }
    int room = size - 2 - pos;
    if (room > 0) std::memcpy(out + pos, name.data(), static_cast<size_t>(room));
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
  }
  out[pos] = '\0';
  return pos;
}

std::vector<std::string> UniqueNames(std::vector<std::string> names) {
  std::vector<std::string> unique;
  for (auto& n : names) {
    bool seen = false;
    for (const auto& u : unique)
      if (SameText(u, n.c_str())) seen = true;
    if (!seen) unique.push_back(std::move(n));
  }
  return unique;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                            const char* fileName) {
  std::vector<Section> sections = ParseFile(fileName);
  if (!section) {
    std::vector<std::string> names;
    for (const auto& s : sections) names.push_back(s.name);
    return CopyList(UniqueNames(std::move(names)), out, size);
  }
  const Section* s = FindSection(sections, section);
  if (!key) {
    std::vector<std::string> names;
    if (s)
      for (const auto& e : s->entries) names.push_back(e.key);
    return CopyList(UniqueNames(std::move(names)), out, size);
  }
  if (const Entry* e = FindEntry(s, key)) return CopyValue(e->value, out, size);
  std::string def = defaultValue ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.pop_back();
  return CopyValue(def, out, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  if (!section || !key) return defaultValue;
  std::vector<Section> sections = ParseFile(fileName);
  const Entry* e = FindEntry(FindSection(sections, section), key);
  if (!e || e->value.empty()) return defaultValue;
  const char* p = e->value.c_str();
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Wraps like the 32-bit conversion it stands in for instead of overflowing.
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<uint32_t>(*p++ - '0');
  if (negative) v = 0u - v;
  return static_cast<int>(v);
}

std::string ProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& fileName) {
  std::vector<Section> sections = ParseFile(fileName.c_str());
  if (const Entry* e = FindEntry(FindSection(sections, section.c_str()), key.c_str())) return e->value;
  return defaultValue;
}

std::vector<std::string> ProfileKeys(const std::string& section, const std::string& fileName) {
  std::vector<Section> sections = ParseFile(fileName.c_str());
  std::vector<std::string> names;
  if (const Section* s = FindSection(sections, section.c_str()))
    for (const auto& e : s->entries) names.push_back(e.key);
  return UniqueNames(std::move(names));
}

}  // namespace os
