#include "userdata/Backup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/isam/Isam.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/zip/Zip.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/BackupFiles.h"
#include "userdata/Database.h"
#include "userdata/ListImport.h"
#include "userdata/SetupRecord.h"
#include "userdata/TextFormats.h"

char ZipPassword[30];
char DataFilePath[260];
char DataFileTitle[260];
TStoreArea TransferAreaStore;
int32_t SelectedTrackId;
int32_t SelectedLineId;

namespace {

using backupfiles::WorkPath;

constexpr const char* kBackupCaption = "Ferolund Backup";
constexpr const char* kStreamCaption = "FEROLV.DAT";
constexpr int64_t kDisketteBytes = 1457664;
constexpr int64_t kDisketteZipMax = 1450000;
constexpr int kNoteWriteMax = 4792;
// A transfer stream holds a database's records once each, so it is never much larger than
// the database it came from: a member that unpacks to more than a few times our own (and
// more than any station's plausible store) is a zip bomb, refused before it fills the disk
// the database and the track recording live on. Room for the restored records is kept.
constexpr uint64_t kStreamFloor = 256ull << 20;
constexpr uint64_t kStreamMax = 1ull << 30;
constexpr uint64_t kStreamTimesDatabase = 4;
constexpr uint64_t kKeepFreeAfterUnpack = 64ull << 20;

uint64_t DatabaseBytes() {
  uint64_t total = 0;
  std::error_code ec;
  for (const auto& name : DbFileNames) {
    const std::string base = os::MapPath(name);
    for (const char* suffix : {"", ".idx", "-wal"}) {
      const auto size = std::filesystem::file_size(base + suffix, ec);
      if (!ec) total += size;
    }
  }
  return total;
}

uint64_t StreamLimit() {
  return std::min(kStreamMax, std::max(kStreamFloor, kStreamTimesDatabase * DatabaseBytes()));
}

enum class Medium { Zip, List, Diskette };

bool ContainsNoCase(const char* text, const char* part) {
  std::string t(text), p(part);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t.find(p) != std::string::npos;
}

Medium MediumOf(const char* path) {
  if (ContainsNoCase(path, ".zip")) return Medium::Zip;
  if (ContainsNoCase(path, ".lst")) return Medium::List;
  return Medium::Diskette;
}

void StopBox(const char* text, const char* caption) {
  os::MessageBox(text, caption, os::MB_OK | os::MB_ICONSTOP | os::MB_TASKMODAL);
}

std::string Password() { return std::string(ZipPassword, strnlen(ZipPassword, sizeof ZipPassword)); }

bool InStoreArea(const TObjectRecord& o) {
  const TStoreArea& a = TransferAreaStore;
  return o.Lat >= a.South && o.Lat <= a.North && o.Lon >= a.West && o.Lon <= a.East;
}

bool PassesFilter(const TObjectRecord& o, bool byTime, time_t from, time_t to, time_t after, bool byColour, int colour) {
  if (byColour && o.Colour != colour) return false;
  if (byTime && !(o.Time >= after || (o.Time >= from && o.Time <= to))) return false;
  return true;
}

struct ExportChoice {
  bool move, selection, area, tracks, routes, symbols, lines;
};

// Whether the header goes into the stream.
bool Chosen(const TObjectRecord& o, const ExportChoice& c) {
  switch (o.Type) {
    case kTrack:
      return c.tracks && (!c.selection || o.Id == SelectedTrackId ||
                          PassesFilter(o, TrackFilterByTime, TrackFilterFrom, TrackFilterTo, TrackFilterAfter,
                                       TrackFilterByColour, TrackFilterColour));
    case kRoute:
      return c.routes && (!c.selection || o.Id == ActiveRouteId);
    case kLine:
    case kCircleZone:
    case kRectangle:
      return c.lines && (!c.selection || o.Id == SelectedLineId ||
                         PassesFilter(o, LineFilterByTime, LineFilterFrom, LineFilterTo, LineFilterAfter,
                                      LineFilterByColour, LineFilterColour));
    case kSymbol:
      return c.symbols && (!c.selection || PassesFilter(o, SymbolFilterByTime, SymbolFilterFrom, SymbolFilterTo,
                                                        SymbolFilterAfter, SymbolFilterByColour, SymbolFilterColour));
  }
  return false;
}

// The points of one object in key order, from its lowest number, and never past its own.
std::vector<TPointRecord> PointsOf(int32_t id) {
  std::vector<TPointRecord> points;
  TPointRecord p;
  TKey1 from = PointKey(id, 0x8000);
  for (int rc = isam::GTEREC(kPointKey, from.b, &p); rc == isam::kOk && p.OwnerId == id && points.size() < 65535;
       rc = isam::NXTREC(kPointKey, &p))
    points.push_back(p);
  return points;
}

// The note of an object (at most kNoteWriteMax bytes written), empty without one.
std::string NoteOf(int32_t id) {
  TKey1 key = InfoKey(id);
  uint8_t fixed[8];
  if (isam::EQLKEY(kInfoKey, key.b) == 0 || isam::EQLREC(kInfoKey, key.b, fixed) != isam::kOk) return {};
  static TInfoRecord note;
  int length = isam::GETVLEN(kInfoFile);
  if (length <= 8 || isam::REDVREC(kInfoFile, &note, sizeof note) != isam::kOk) return {};
  length = std::min<int>(length, sizeof note) - 8;
  return std::string(note.Text, static_cast<size_t>(std::min(length, kNoteWriteMax)));
}

struct ExportCounts {
  int tracks = 0, routes = 0, symbols = 0, lines = 0, errors = 0;
};

// Writes the chosen objects as TBackupObjects. In move mode the ids written are collected:
// they are deleted only once the backup holding them is safely made.
bool WriteObjectStream(std::FILE* out, const ExportChoice& c, ExportCounts& n,
                       std::vector<std::pair<uint16_t, int32_t>>& written) {
  TObjectRecord o;
  bool ok = true;
  for (int rc = isam::FRSREC(kIdKeyTypeId, &o); rc == isam::kOk && ok; rc = isam::NXTREC(kIdKeyTypeId, &o)) {
    if (c.area && !InStoreArea(o)) continue;
    if (o.Type == 0 || o.Type == 4 || o.Type > kRectangle) {
      TheDatabase->DeleteObject(o.Type, o.Id);
      ++n.errors;
      continue;
    }
    if (!Chosen(o, c)) continue;
    TObjectRecord header = o;
    std::vector<TPointRecord> points;
    if (o.Type <= kLine) {
      points = PointsOf(o.Id);
      // The count written is the number of points that follow, whatever the header said: a
      // reader takes exactly that many.
      if (points.size() < 2) continue;
      header.Count = static_cast<uint16_t>(points.size());
      uint16_t number = 1;
      for (TPointRecord& p : points) {
        p.OwnerId = o.Id;
        p.Number = number++;
      }
    }
    std::string note = NoteOf(o.Id);
    uint16_t length = static_cast<uint16_t>(note.size());
    ok = std::fwrite(&header, sizeof header, 1, out) == 1 &&
         (points.empty() || std::fwrite(points.data(), sizeof(TPointRecord), points.size(), out) == points.size()) &&
         std::fwrite(&length, 2, 1, out) == 1 && (note.empty() || std::fwrite(note.data(), 1, note.size(), out) == note.size());
    switch (o.Type) {
      case kTrack: ++n.tracks; break;
      case kRoute: ++n.routes; break;
      case kSymbol: ++n.symbols; break;
      default: ++n.lines; break;
    }
    if (c.move) written.emplace_back(o.Type, o.Id);
  }
  return ok;
}

void DateText(char* text, size_t size, time_t t) {
  struct tm lt = os::CurrentClock().LocalTime(t);
  std::snprintf(text, size, "%02d/%02d-%d", lt.tm_mday, lt.tm_mon + 1, lt.tm_year + 1900);
}

struct LabelFacts {
  bool tooLarge = false;
  int64_t zipSize = 0;
  bool selection, area, tracks, routes, symbols, lines, depths;
  ExportCounts counts;
  int depthCount = 0;
  std::string title;
};

void WriteLabel(const std::string& path, const LabelFacts& f) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  if (f.tooLarge)
    std::fprintf(out, "Ferolund V backup error !\n%lld bytes (max: 1450000)\n", static_cast<long long>(f.zipSize));
  else
    std::fprintf(out, "Ferolund V backup %02d/%02d-%d: \n--> %s", NowTm.tm_mday, NowTm.tm_mon + 1, NowTm.tm_year + 2000,
                 f.title.c_str());
  if (ZipPassword[0]) std::fprintf(out, " (%s !)", "Passord");
  std::fputs("\n", out);
  if (f.area) {
    char a[40], b[40];
    FormatCoord(TransferAreaStore.South, a, false);
    FormatCoord(TransferAreaStore.North, b, false);
    std::fprintf(out, "%s - %s\n", a, b);
    FormatCoord(TransferAreaStore.West, a, true);
    FormatCoord(TransferAreaStore.East, b, true);
    std::fprintf(out, "%s - %s\n", a, b);
  }
  const bool all = !f.selection && !f.area;
  if (!f.depths) {
    if (f.tracks) {
      std::fprintf(out, "%d tracks, ", f.counts.tracks);
      WriteSelectionText(out, all, f.area, TrackFilterByTime, TrackFilterFrom, TrackFilterTo, TrackFilterAfter,
                         TrackFilterByColour, TrackFilterColour);
    }
    if (f.routes) {
      std::fprintf(out, "%d routes, ", f.counts.routes);
      if (all) std::fputs("all\n", out);
      else if (!f.area) std::fputs("\n", out);
    }
    if (f.symbols) {
      std::fprintf(out, "%d symbols, ", f.counts.symbols);
      WriteSelectionText(out, all, f.area, SymbolFilterByTime, SymbolFilterFrom, SymbolFilterTo, SymbolFilterAfter,
                         SymbolFilterByColour, SymbolFilterColour);
    }
    if (f.lines) {
      std::fprintf(out, "%d lines, ", f.counts.lines);
      WriteSelectionText(out, all, f.area, LineFilterByTime, LineFilterFrom, LineFilterTo, LineFilterAfter,
                         LineFilterByColour, LineFilterColour);
    }
  } else {
    std::fprintf(out, "%d depths", f.depthCount);
  }
  std::fputc('\0', out);
  std::fclose(out);
}

std::string LabelPathBeside(const std::string& zipPath) {
  std::string p = zipPath;
  if (p.size() >= 3) p.replace(p.size() - 3, 3, "txt");
  return p;
}

int Export(const ExportChoice& c, bool depths, Medium medium) {
  if (!depths && !c.tracks && !c.routes && !c.symbols && !c.lines) return 0;
  const bool diskette = medium == Medium::Diskette;
  const char* disketteZip = depths ? "A:ferold.zip" : "A:ferolv.zip";
  // A move always writes the program's own archive of moved-out objects: that is the file an
  // earlier move left its objects in, so the question is asked about it, not the chosen one.
  const std::string movedArchive = std::string(ProgramFolder) + "\\data\\deleted.zip";
  std::string target = os::MapPath(diskette ? disketteZip : c.move ? movedArchive.c_str() : DataFilePath);
  if (!target.empty() && backupfiles::Exists(target) &&
      os::MessageBox("Fil inneholder data !\nSlette data og fortsette ?", kBackupCaption,
                     os::MB_YESNO | os::MB_ICONQUESTION) != os::IDYES)
    return 0;
  if (diskette) {
    for (const char* name : {"A:ferolv.txt", "A:ferolv.zip", "A:ferold.zip"}) backupfiles::Remove(os::MapPath(name));
    int64_t free = backupfiles::FreeBytes(os::MapPath("A:ferolv.zip"));
    if (free < kDisketteBytes) {
      StopBox("Diskett har fortsatt data !\nSkift diskett og prøv igjen.", kBackupCaption);
      return 0;
    }
  }

  const std::string stream = WorkPath("ferolv.dat");
  ExportCounts counts;
  std::vector<std::pair<uint16_t, int32_t>> written;
  if (!depths) {
    backupfiles::Remove(stream);
    std::FILE* out = std::fopen(stream.c_str(), "wb");
    bool ok = out && TheDatabase && WriteObjectStream(out, c, counts, written);
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
      StopBox("Error zip !", kBackupCaption);
      return 1;
    }
  }

  const std::string made = WorkPath(depths ? "ferold.zip" : "ferolv.zip");
  backupfiles::Remove(made);
  if (zipfile::Pack({made, stream, "ferolv.dat", 6, Password()}) != zipfile::kOk) {
    StopBox("Error zip !", kBackupCaption);
    return 1;
  }

  LabelFacts label{false, 0, c.selection, c.area, c.tracks, c.routes, c.symbols, c.lines, depths, counts, 0,
                   diskette ? "ferolv" : DataFileTitle};
  if (depths && SeabedTransfer.exportCount) label.depthCount = SeabedTransfer.exportCount();
  std::string labelPath;
  if (c.move) std::snprintf(DataFilePath, sizeof DataFilePath, "%s", movedArchive.c_str());
  if (medium != Medium::Diskette) {
    if (c.move) os::CreateDirectory(std::string(ProgramFolder) + "\\data");
    if (!backupfiles::CopyReplacing(made, os::MapPath(DataFilePath))) {
      StopBox("Error zip !", kBackupCaption);
      return 1;
    }
    labelPath = os::MapPath(LabelPathBeside(DataFilePath));
  } else {
    labelPath = os::MapPath("A:ferolv.txt");
    int64_t size = backupfiles::FileSize(made);
    if (size > kDisketteZipMax) {
      StopBox("Datamengde for stor til diskett !\nReduser utvalg og prøv igjen !", kBackupCaption);
      label.tooLarge = true;
      label.zipSize = size;
    } else if (!backupfiles::CopyReplacing(made, os::MapPath(disketteZip))) {
      StopBox("Error zip !", kBackupCaption);
      return 1;
    }
  }
  // Moved objects leave the database only now that the archive holding them is in place.
  for (const auto& [type, id] : written) TheDatabase->DeleteObject(type, id);
  WriteLabel(labelPath, label);
  return 1;
}

// One TBackupObject, read whole before anything of it is stored: a stream that ends inside
// an object adds nothing of that object.
struct StreamObject {
  TObjectRecord header;
  std::vector<TPointRecord> points;
  std::string note;
};

enum class ReadResult { Object, End, BadType, BadNote, Truncated };

ReadResult ReadObject(std::FILE* in, StreamObject& o) {
  size_t got = std::fread(&o.header, 1, sizeof o.header, in);
  if (got == 0) return ReadResult::End;
  if (got != sizeof o.header) return ReadResult::Truncated;
  if (o.header.Type == 0 || o.header.Type > kRectangle) return ReadResult::BadType;
  o.points.clear();
  if (o.header.Type <= kLine) {
    o.points.resize(o.header.Count);
    if (o.header.Count && std::fread(o.points.data(), sizeof(TPointRecord), o.points.size(), in) != o.points.size())
      return ReadResult::Truncated;
  }
  uint16_t length = 0;
  if (std::fread(&length, 2, 1, in) != 1) return ReadResult::Truncated;
  if (length > kInfoTextMax) return ReadResult::BadNote;
  o.note.assign(length, '\0');
  if (length && std::fread(o.note.data(), 1, length, in) != length) return ReadResult::Truncated;
  return ReadResult::Object;
}

bool KindChosen(uint16_t type, const ListImportChoice& c) {
  switch (type) {
    case kTrack: return c.tracks;
    case kRoute: return c.routes;
    case kSymbol: return c.symbols;
    default: return c.lines;
  }
}

// False when the stream proved damaged.
bool RestoreObjects(std::FILE* in, const ListImportChoice& c, bool area, TransferCounts& n) {
  StreamObject o;
  for (;;) {
    ReadResult r = ReadObject(in, o);
    if (r == ReadResult::End) return true;
    if (r == ReadResult::BadType || r == ReadResult::Truncated) {
      StopBox("Error file type or password !", "Check file !");
      return false;
    }
    if (r == ReadResult::BadNote) {
      StopBox("Error info-len !", kStreamCaption);
      return false;
    }
    if (o.header.Type == 4) {
      ++n.errors;
      continue;
    }
    if ((area && !InStoreArea(o.header)) || !KindChosen(o.header.Type, c)) continue;
    bool possible = OnEarth(o.header.Lat, o.header.Lon) &&
                    (o.header.Type < kCircleZone || OnEarth(o.header.Lat2, o.header.Lon2));
    for (const TPointRecord& p : o.points) possible = possible && OnEarth(p.Lat, p.Lon);
    if (!possible) {
      o.header.Name[sizeof o.header.Name - 1] = 0;
      RefuseImpossiblePosition(n, o.header.Type, o.header.Name, 0);
      continue;
    }
    ObjectBuffer = o.header;
    ObjectBuffer.Reserved = 0;
    ObjectBuffer.Name[sizeof ObjectBuffer.Name - 1] = 0;   // readers take the name as a C string
    if (!AddObjectRecord()) continue;
    for (const TPointRecord& p : o.points) {
      PointBuffer = p;
      PointBuffer.Reserved = 0;
      PointBuffer.OwnerId = LastAddedId;
      TheDatabase->WritePointRecord();
    }
    if (!o.note.empty()) {
      InfoBuffer = TInfoRecord{};
      InfoBuffer.Id = LastAddedId;
      std::memcpy(InfoBuffer.Text, o.note.data(), o.note.size());
      isam::ADDVREC(kInfoFile, &InfoBuffer, static_cast<int>(8 + o.note.size()));
    }
    switch (o.header.Type) {
      case kTrack: ++n.tracks; break;
      case kRoute: ++n.routes; break;
      case kSymbol: ++n.symbols; break;
      default: ++n.lines; break;
    }
  }
}

void RestoreDepths(std::FILE* in, bool area, TransferCounts& n) {
  TDepthPoint d;
  const chart::GeoRect& a = ExportArea;
  while (std::fread(&d, sizeof d, 1, in) == 1) {
    if (area && (d.x < a.xmin || d.x > a.xmax || d.y < a.ymin || d.y > a.ymax)) continue;
    if (!AddDepthPoint(d.x, d.y, d.depth * 0.1f)) {
      n.depthRefused = true;
      StopBox("Error dpt-data !", kStreamCaption);
      return;
    }
    ++n.depths;
  }
}

int Import(const ListImportChoice& c, Medium medium) {
  TransferCounts n;
  bool opened = false;
  const bool objects = !c.depths;
  const std::string stream = WorkPath("ferolv.dat");
  bool streamFresh = false;
  if (medium != Medium::List) {
    std::string source = os::MapPath(medium == Medium::Zip ? DataFilePath : c.depths ? "A:ferold.zip" : "A:ferolv.zip");
    const std::string copy = WorkPath("ferolv.zip");
    // Without its source the import ends here: a diskette import must not go on with
    // whatever list happens to lie on the medium.
    if (!backupfiles::CopyReplacing(source, copy)) {
      os::MessageBox("Ingen data tilgjengelig !", "Ferolund backup diskette", os::MB_OK | os::MB_ICONSTOP | os::MB_TASKMODAL);
      return 1;
    }
    zipfile::UnpackRequest unpack{copy, "ferolv.dat", stream, Password(), StreamLimit()};
    unpack.keepFree = kKeepFreeAfterUnpack;
    int rc = zipfile::Unpack(unpack);
    if (rc != zipfile::kOk) {
      StopBox("Error un-zip !", kStreamCaption);
      return 1;
    }
    streamFresh = true;
  }
  if (c.depths && SeabedTransfer.beginImport) SeabedTransfer.beginImport();
  if (streamFresh && (medium == Medium::Zip || objects)) {
    if (std::FILE* in = std::fopen(stream.c_str(), "rb")) {
      opened = true;
      bool whole = true;
      if (c.depths) {
        RestoreDepths(in, c.area, n);
        whole = !n.depthRefused;
      } else if (TheDatabase) {
        whole = RestoreObjects(in, c, c.area, n);
      }
      std::fclose(in);
      // What a damaged archive unpacked to is of no further use and may be large.
      if (!whole) std::remove(stream.c_str());
    }
  }
  if (medium != Medium::Zip && !n.depthRefused) {
    std::string list = medium == Medium::List ? os::MapPath(DataFilePath) : os::MapPath("A:ferol.lst");
    if (ImportListFile(list, c, n)) opened = true;
  }
  if (c.depths && SeabedTransfer.endImport) SeabedTransfer.endImport();
  if (!opened) {
    os::MessageBox("Ingen data tilgjengelig !", "Ferolund backup diskette", os::MB_OK | os::MB_ICONSTOP | os::MB_TASKMODAL);
    return 1;
  }
  char text[120];
  if (c.depths) std::snprintf(text, sizeof text, "depths:%d", n.depths);
  else
    std::snprintf(text, sizeof text, "tracks:%d routes:%d symbols:%d lines:%d error:%d", n.tracks, n.routes, n.symbols,
                  n.lines, n.errors);
  os::MessageBox(text, "Transfered", os::MB_OK | os::MB_ICONINFORMATION | os::MB_TASKMODAL);
  if (!n.notices.empty()) {
    // One box for the whole list, however many objects it names.
    constexpr size_t kShown = 10;
    std::string notice;
    for (size_t i = 0; i < n.notices.size() && i < kShown; ++i) notice += n.notices[i] + "\n";
    if (n.notices.size() > kShown) notice += "... og " + std::to_string(n.notices.size() - kShown) + " til\n";
    os::MessageBox(notice, "Check file !", os::MB_OK | os::MB_ICONEXCLAMATION | os::MB_TASKMODAL);
  }
  return 1;
}

}  // namespace

void WriteSelectionText(std::FILE* label, bool all, bool /*area*/, bool byTime, time_t from, time_t to, time_t after,
                        bool byColour, int colour) {
  if (all) {
    std::fputs("all\n", label);
    return;
  }
  if (byTime) {
    char text[32];
    DateText(text, sizeof text, from);
    std::fprintf(label, "%s -> ", text);
    DateText(text, sizeof text, to);
    std::fprintf(label, "%s ", text);
    DateText(text, sizeof text, after);
    std::fprintf(label, "+ %s ", text);
  }
  // Windows-1252, as the label has always been written.
  static const char* const kColours[] = {"+r\xF8" "d", "+bl\xE5", "+gr\xF8nn", "+gul", "+violett", "+sort"};
  if (byColour && colour >= 1 && colour <= 6) std::fputs(kColours[colour - 1], label);
  std::fputs("\n", label);
}

int TransferUserData(bool move, bool exportFlag, bool /*password*/, bool selection, bool area, bool tracks, bool routes,
                     bool symbols, bool lines, bool depths) {
  if (move) exportFlag = selection = true;
  const Medium medium = move ? Medium::Zip : MediumOf(DataFilePath);
  if (exportFlag) {
    if (depths) tracks = routes = symbols = lines = false;
    return Export({move, selection, area, tracks, routes, symbols, lines}, depths, medium);
  }
  if (!depths && !tracks && !routes && !symbols && !lines) return 0;
  ListImportChoice c;
  c.depths = depths;
  if (!depths) {
    c.tracks = tracks;
    c.routes = routes;
    c.symbols = symbols;
    c.lines = lines;
  }
  c.area = area;
  return Import(c, medium);
}
