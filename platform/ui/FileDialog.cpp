/*
 * Asks the user for a file to open or save and hands the result back in the caller's data. Both
 * public calls go through Run, which tries an installed driver first, then the unattended cancel,
 * and only then a real Qt dialog. Accepted names pass through Finish, so driver and dialog answers
 * get their extension and title the same way.
 */
#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

FileDialogDriver& Driver() {
  static FileDialogDriver d;
  return d;
}

bool Headless() {
  const char* h = std::getenv("FEROLUND_HEADLESS");
  return h && *h && std::string(h) != "0";
}

// "Ferolund data|*.zip|Import data|*.lst" -> "Ferolund data (*.zip)", "Import data (*.lst)".
QStringList QtFilters(const std::string& filter) {
  // Parts are taken two at a time, so a trailing description without a pattern is dropped.
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
  return out;
}

void Finish(bool save, FileDialogData& data) {
  QFileInfo info(QString::fromStdString(data.fileName));
  // Only a saved name without a suffix gains the default: "run" with "lst" becomes "run.lst",
  // while "run.txt" stays.
  if (save && info.suffix().isEmpty() && !data.defaultExt.empty()) {
    data.fileName += "." + data.defaultExt;
    info = QFileInfo(QString::fromStdString(data.fileName));
  }
  data.fileTitle = info.fileName().toStdString();
}

bool Run(Window* parent, bool save, FileDialogData& data) {
  if (Driver()) {
    // The driver works on a copy, so a refusal or an empty name leaves the caller's data as they
    // were.
    FileDialogData answer = data;
    if (!Driver()(save, answer) || answer.fileName.empty()) return false;
    data = answer;
    Finish(save, data);
    return true;
  }
  if (Headless()) {
    std::fprintf(stderr, "file dialog \"%s\": cancelled\n", save ? "save" : "open");
    return false;
  }
  EnsureQtApplication();
  QFileDialog dialog(parent ? parent->Widget() : nullptr);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(data.flags & OFN_OVERWRITEPROMPT));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setDirectory(QString::fromStdString(os::MapPath(data.initialDir)));
  const QStringList filters = QtFilters(data.filter);
  dialog.setNameFilters(filters);
  if (data.filterIndex >= 1 && data.filterIndex <= filters.size()) dialog.selectNameFilter(filters[data.filterIndex - 1]);
  if (!data.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(data.defaultExt));
  if (!data.fileName.empty()) dialog.selectFile(QFileInfo(QString::fromStdString(data.fileName)).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  data.fileName = dialog.selectedFiles().first().toStdString();
  // Back to the 1-based count: the second filter gives 2, and one not found (-1) gives 0, which
  // the range check above passes over next time.
  data.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  Finish(save, data);
  return true;
}

}  // namespace

bool GetOpenFileName(Window* parent, FileDialogData& data) { return Run(parent, false, data); }
bool GetSaveFileName(Window* parent, FileDialogData& data) { return Run(parent, true, data); }

FileDialogDriver SetFileDialogDriver(FileDialogDriver driver) {
  FileDialogDriver previous = std::move(Driver());
  Driver() = std::move(driver);
  return previous;
}

}  // namespace ui
