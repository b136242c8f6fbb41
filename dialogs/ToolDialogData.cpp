// The set-up dialog's "Data" page: copying stored objects and seabed depths out to a zip
// file or the diskette, in from them or from an import list, and deleting them; the label
// note that travels with a backup; and the two openings of a copy of a marked area.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/WaitCursor.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/TextHelpers.h"
#include "dialogs/ToolDialog.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Volume.h"
#include "navio/RoutePoints.h"
#include "routes/ShapeEditing.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SeabedWalk.h"
#include "userdata/TextFormats.h"

TCopyRequest CopyRequest{};

namespace {

constexpr int kNoteFileBytes = 2200;
constexpr int64_t kEmptyDisketteBytes = 1457664;

// At most `limit` bytes of a file, up to its first NUL; false when it does not open.
bool ReadLabel(const std::string& path, std::string& text, size_t limit) {
  std::FILE* in = std::fopen(os::MapPath(path).c_str(), "rb");
  if (!in) return false;
  std::string bytes(limit, '\0');
  const size_t n = std::fread(bytes.data(), 1, limit, in);
  std::fclose(in);
  bytes.resize(n);
  if (size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  text = Cp1252ToUtf8(bytes);
  return true;
}

// The file's modification date as day/month-year; false when it does not exist.
bool FileDate(const std::string& path, unsigned& day, unsigned& month, unsigned& year) {
  struct stat st {};
  if (::stat(os::MapPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::tm t{};
  localtime_r(&st.st_mtime, &t);
  day = static_cast<unsigned>(t.tm_mday);
  month = static_cast<unsigned>(t.tm_mon + 1);
  year = static_cast<unsigned>(t.tm_year + 1900);
  return true;
}

}  // namespace

ui::FileDialogData& TToolDlg::FileDialogState() {
  static ui::FileDialogData data;
  return data;
}

void TToolDlg::SetupDataPage() {
  for (int id : {kExportOut, kDiskette, kSelectAll})
    if (auto* r = Get<ui::RadioButton>(id)) {
      for (ui::RadioButton* other : RadioGroupOf(*r)) other->SetCheck(ui::BF_UNCHECKED);
      r->SetCheck(ui::BF_CHECKED);
    }
  DataFilePath[0] = 0;
}

void TToolDlg::RestoreCopyRequest() {
  const struct { uint8_t flag; int id; } kChoices[] = {
      {CopyRequest.ExportOut, kExportOut}, {CopyRequest.ImportIn, kImportIn}, {CopyRequest.Delete, kDelete},
      {CopyRequest.Diskette, kDiskette},   {CopyRequest.File, kFile},         {CopyRequest.Tracks, kTracks},
      {CopyRequest.Routes, kRoutes},       {CopyRequest.Symbols, kSymbols},   {CopyRequest.Lines, kLines},
      {CopyRequest.Depths, kDepths},       {CopyRequest.Password, kPassword},
  };
  for (const auto& c : kChoices) SetChecked(c.id, c.flag != 0);
  SetChecked(kSelectAll, false);
  SetChecked(kSelectFilter, false);
  SetChecked(kSelectArea, true);
}

void TToolDlg::DirectionChanged(int id) {
  if (id == kImportIn) {
    SetChecked(kSelectAll, true);
    SetChecked(kSelectFilter, false);
    SetChecked(kSelectArea, false);
  } else if (id == kDelete) {
    SetChecked(kSelectArea, true);
    SetChecked(kSelectAll, false);
    SetChecked(kSelectFilter, false);
  }
  UpdateDataPage();
}

void TToolDlg::UpdateDataPage() {
  if (CurrentPage() != 4) return;
  const bool out = Checked(kExportOut), in = Checked(kImportIn), del = Checked(kDelete);
  const bool all = Checked(kSelectAll), area = Checked(kSelectArea);
  // What the direction allows holds whenever the page is shown, not only right after the
  // direction was chosen: a delete never runs on "Alle" or from a medium.
  Enable(kSelectAll, !del);
  Enable(kSelectFilter, !in);
  Enable(kDiskette, !del);
  Enable(kFile, !del);
  const bool depths = Checked(kDepths);
  const struct { int id; bool onChart; } kKinds[] = {
      {kTracks, TrackDisplayOn != 0}, {kRoutes, ActiveRouteId > 0}, {kSymbols, SymbolDisplayOn != 0},
      {kLines, LineDisplayOn != 0}};
  bool anyKind = false;
  for (const auto& k : kKinds) {
    const bool enabled = !depths && (all || in || k.onChart);
    Enable(k.id, enabled);
    if (!enabled) SetChecked(k.id, false);
    anyKind = anyKind || Checked(k.id);
  }
  Enable(kPassword, !del);
  // Depths go out only from a marked area; a box that may not be used is not left ticked
  // either, or a copy would take an area marked for an earlier one.
  const bool depthsAllowed = !anyKind && !(out && !area);
  Enable(kDepths, depthsAllowed);
  if (!depthsAllowed) SetChecked(kDepths, false);
}

void TToolDlg::CmExecuteCopy() {
  if (!CopyRequest.Pending()) {
    if (Checked(kPassword)) {
      TPassDlg prompt(MapWindow(), 28);
      prompt.Execute();
    } else {
      ZipPassword[0] = 0;
    }
    if (Checked(kSelectArea)) {
      const int answer = os::MessageBox("Marker rektangel !", "Område",
                                        os::MB_OKCANCEL | os::MB_ICONEXCLAMATION | os::MB_TASKMODAL | os::MB_SETFOREGROUND);
      if (answer != os::IDOK) return;
      CopyRequest = {Checked(kExportOut), Checked(kImportIn), Checked(kDelete), Checked(kDiskette), Checked(kFile),
                     Checked(kTracks),    Checked(kRoutes),   Checked(kSymbols), Checked(kLines),  Checked(kDepths),
                     Checked(kPassword)};
      EditObjectType = 7;
      EditBusy = 1;
      ObjectBuffer.Colour = 1;
      CloseWindow(2);
      return;
    }
  }
  const bool del = Checked(kDelete), out = Checked(kExportOut), in = Checked(kImportIn);
  const bool disk = Checked(kDiskette), file = Checked(kFile), depths = Checked(kDepths);
  CopyRequest = {};
  DataFilePath[0] = 0;
  if (depths && del) {
    ForEachSeabedCell(nullptr, ChartDC, ExportArea, kSeabedDeleteArea);
  } else {
    if (depths && out) ForEachSeabedCell(nullptr, ChartDC, ExportArea, kSeabedDepthExport);
    if (file && !del) ChooseDataFile();
    if (del || disk || DataFilePath[0]) {
      {
        chartwin::WaitCursor wait;
        os::SetCurrentDirectory(ProgramFolder);
        TransferUserData(del, out, Checked(kPassword), Checked(kSelectFilter), Checked(kSelectArea), Checked(kTracks),
                         Checked(kRoutes), Checked(kSymbols), Checked(kLines), depths);
      }
      if (del || in) RedrawRequest = 1;
      else if (out) ShowFileInfo(false);
    }
  }
  RedrawRequest = 1;
  if (depths) ViewSettled = 0;
}

void TToolDlg::ChooseDataFile() {
  DataFilePath[0] = 0;
  note_.Clear();
  note_.ClearModify();
  // A cleared note belongs to no label any more: whatever is typed next is written nowhere
  // until a label is read again.
  noteLoaded_ = false;
  noteSource_.clear();
  ui::FileDialogData& data = FileDialogState();
  data.initialDir = "data";
  data.defaultExt = "zip";
  bool chosen;
  if (Checked(kExportOut)) {
    data.filter = "Ferolund data|*.zip";
    data.flags = ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT;
    if (data.filterIndex > 1) data.filterIndex = 1;
    chosen = ui::GetSaveFileName(this, data);
  } else {
    data.filter = "Ferolund data|*.zip|Import data|*.lst";
    data.flags = ui::OFN_HIDEREADONLY | ui::OFN_PATHMUSTEXIST | ui::OFN_FILEMUSTEXIST;
    chosen = ui::GetOpenFileName(this, data);
  }
  // A path too long for the field is refused whole: a shortened one would name another file.
  if (!chosen || data.fileName.size() >= sizeof DataFilePath) return;
  std::snprintf(DataFileTitle, sizeof DataFileTitle, "%s", data.fileTitle.c_str());
  std::snprintf(DataFilePath, sizeof DataFilePath, "%s", data.fileName.c_str());
  for (char* p = DataFilePath; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

void TToolDlg::ShowFileInfo(bool byFileInfo) {
  SaveNoteIfChanged();
  std::string text;
  if (Checked(kFile)) {
    if (byFileInfo) ChooseDataFile();
    if (std::strlen(DataFilePath) > 4) {
      std::string label = DataFilePath;
      label.replace(label.size() - 3, 3, "txt");
      if (ReadLabel(label, text, kNoteFileBytes)) {
        noteLoaded_ = true;
        noteSource_ = label;
      }
    }
  } else if (Checked(kDiskette)) {
    unsigned d = 0, m = 0, y = 0;
    char buf[80];
    if (ReadLabel("A:ferolv.txt", text, kNoteFileBytes)) {
      noteLoaded_ = true;
      noteSource_ = "A:ferolv.txt";
    } else if (FileDate("A:ferol.lst", d, m, y)) {
      std::snprintf(buf, sizeof buf, "Ferolund PFRX %02u/%02u-%u", d, m, y);
      text = buf;
    } else if (FileDate("A:ferolv.dat", d, m, y)) {
      std::snprintf(buf, sizeof buf, "Ferolund V %02u/%02u-%u", d, m, y);
      text = buf;
    } else {
      text = os::VolumeTotalBytes("A:") == kEmptyDisketteBytes ? "Diskett er tom !" : "Ikke Ferolund diskett !";
    }
  }
  note_.SetText(text);
  note_.ClearModify();
  Invalidate(true);
}

void TToolDlg::SaveNoteIfChanged() {
  if (!noteLoaded_ || !note_.IsModified()) return;
  noteLoaded_ = false;
  // The note goes back only to the label it came from, never over the zip or list beside it.
  if (noteSource_.empty()) return;
  std::string bytes = Utf8ToCp1252(note_.GetText());
  if (bytes.size() > kNoteFileBytes - 1) bytes.resize(kNoteFileBytes - 1);
  std::FILE* out = std::fopen(os::MapPath(noteSource_).c_str(), "wb");
  if (!out) return;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fputc('\0', out);
  std::fclose(out);
  note_.ClearModify();
}

void InstallToolDialogHooks() {
  ShapeEditHooks.ExportAreaPending = [] { return CopyRequest.Pending(); };
  // The chart's rectangle input ends in the tools command: the dialog finds the copy waiting.
  ShapeEditHooks.ReopenTools = [](TEditView& w) {
    // Only the chart window carries the tools command.
    if (auto* window = dynamic_cast<TMapWindow*>(&w)) window->DispatchCommand(136);
  };
}
