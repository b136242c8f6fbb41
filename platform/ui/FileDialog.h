#pragma once
// The common file dialogs: choose a file to open or a name to save under. The dialog data
// live with the caller from one use to the next (the last name and filter stay). Filters are
// written "Description|*.ext|Description|*.ext". Under FEROLUND_HEADLESS=1 with no driver
// installed each dialog is named on standard error and cancelled; tests install a driver
// that answers in place of the navigator.
#include <functional>
#include <string>

namespace ui {

class Window;

enum : unsigned {
  OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_PATHMUSTEXIST = 0x800,
  OFN_FILEMUSTEXIST = 0x1000,
};

struct FileDialogData {
  std::string filter;
  int filterIndex = 1;         // 1-based, as the filter's pairs are counted
  std::string defaultExt;      // without the dot
  std::string initialDir;      // a program path ("data"), mapped by the os layer
  std::string fileName;        // in: the proposed name; out: the full path chosen
  std::string fileTitle;       // out: the name without its folder
  unsigned flags = 0;
};

// True on OK with data.fileName and data.fileTitle filled in; false on cancel (both kept).
bool GetOpenFileName(Window* parent, FileDialogData& data);
bool GetSaveFileName(Window* parent, FileDialogData& data);

// save: the save dialog. The driver fills data.fileName (a path of this machine or a
// program path) and answers; the layer then derives the title and adds the default
// extension as the real dialog does. Returns the previous driver; empty restores Qt's dialog.
using FileDialogDriver = std::function<bool(bool save, FileDialogData& data)>;
FileDialogDriver SetFileDialogDriver(FileDialogDriver driver);

}  // namespace ui
