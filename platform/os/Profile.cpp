#include "platform/os/Profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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

std::string LowerText(const std::string& s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

struct ParsedFile {
  std::vector<Section> sections;
  std::unordered_map<std::string, size_t> firstSection;  // lower-cased name -> first section
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// One pass over the bytes, with no copy of a line but the names and values kept.
std::shared_ptr<const ParsedFile> Parse(std::ifstream& in) {
  auto parsed = std::make_shared<ParsedFile>();
  std::vector<Section>& sections = parsed->sections;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view t = Trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      const size_t close = t.find(']');
      const std::string name(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      parsed->firstSection.emplace(LowerText(name), sections.size());
      sections.push_back({name, {}});
      continue;
    }
    if (sections.empty()) continue;  // keys before any section belong to none
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    sections.back().entries.push_back({std::string(Trim(t.substr(0, eq))), std::string(value)});
  }
  return parsed;
}

// The file held by the innermost ProfileReadScope of this thread, if any.
struct HeldFile {
  std::string path;
  std::shared_ptr<const ParsedFile> parsed;
};
thread_local std::vector<HeldFile> heldFiles;

// The whole file, parsed again on every read outside a read scope: the palette is read once
// per scheme, and a cache kept beyond a scope would only add staleness.
// The file at a mapped path, parsed; an absent file reads as empty.
std::shared_ptr<const ParsedFile> ParsePath(const std::string& path) {
  static const auto empty = std::make_shared<const ParsedFile>();
  std::ifstream in(path, std::ios::binary);
  if (!in) return empty;
  return Parse(in);
}

std::shared_ptr<const ParsedFile> ParseFile(const char* fileName) {
  if (!fileName) return ParsePath(std::string());
  const std::string path = MapPath(fileName);
  for (auto it = heldFiles.rbegin(); it != heldFiles.rend(); ++it)
    if (it->path == path) return it->parsed;
  return ParsePath(path);
}

const Section* FindSection(const ParsedFile& file, const char* name) {
  if (!name) return nullptr;
  auto it = file.firstSection.find(LowerText(name));
  return it == file.firstSection.end() ? nullptr : &file.sections[it->second];
}

bool SameText(const std::string& a, const char* b, size_t n) {
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A plain walk: a section is looked up a few times per start, and an index of every key of a
// large file would cost more to build than the walks it saves.
const Entry* FindEntry(const Section* section, const char* key) {
  if (!section || !key) return nullptr;
  const size_t n = std::strlen(key);
  for (const auto& e : section->entries)
    if (SameText(e.key, key, n)) return &e;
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
  std::unordered_set<std::string> seen;
  for (auto& n : names)
    if (seen.insert(LowerText(n)).second) unique.push_back(std::move(n));
  return unique;
}

}  // namespace

ProfileReadScope::ProfileReadScope(const std::string& fileName) {
  const std::string path = MapPath(fileName);
  heldFiles.push_back({path, ParsePath(path)});
}

ProfileReadScope::~ProfileReadScope() { heldFiles.pop_back(); }

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                            const char* fileName) {
  std::shared_ptr<const ParsedFile> file = ParseFile(fileName);
  if (!section) {
    std::vector<std::string> names;
    for (const auto& s : file->sections) names.push_back(s.name);
    return CopyList(UniqueNames(std::move(names)), out, size);
  }
  const Section* s = FindSection(*file, section);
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
  std::shared_ptr<const ParsedFile> file = ParseFile(fileName);
  const Entry* e = FindEntry(FindSection(*file, section), key);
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
  std::shared_ptr<const ParsedFile> file = ParseFile(fileName.c_str());
  if (const Entry* e = FindEntry(FindSection(*file, section.c_str()), key.c_str())) return e->value;
  return defaultValue;
}

std::vector<std::string> ProfileKeys(const std::string& section, const std::string& fileName) {
  std::shared_ptr<const ParsedFile> file = ParseFile(fileName.c_str());
  std::vector<std::string> names;
  if (const Section* s = FindSection(*file, section.c_str()))
    for (const auto& e : s->entries) names.push_back(e.key);
  return UniqueNames(std::move(names));
}

}  // namespace os
