/*
 * Supplies the pieces the offscreen fixtures are assembled from: temporary folders, database
 * names, a test palette, kept views and a framed application. The views and file names are program
 * globals, so a fixture calls Keep before its windows change them and GiveBack once those windows
 * are gone.
 */
#include "tests/support/Stage.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "shell/Globals.h"

namespace testsupport {

// mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
// ending in them.
std::string MakeTempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  const char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

// The error code overload keeps a failed removal from throwing during tear-down.
void RemoveFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Folder "/tmp/a" with '/' gives "/tmp/a/id" as the first name; the array order fixes which file
// each index means. A name too long for its buffer is cut.
void PointDatabaseAt(const std::string& folder, char separator) {
  const char* names[4] = {"id", "point", "info", "seadpt"};
  for (int i = 0; i < 4; ++i)
    std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s%c%s", folder.c_str(), separator, names[i]);
}

void SaveScreenshot(const QImage& picture, const std::string& name) {
  if (const char* dir = std::getenv("FEROLUND_SCREENSHOT_DIR"))
    picture.save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

void SaveScreenshot(QWidget* widget, const std::string& name) {
  if (!widget) return;
  if (const char* dir = std::getenv("FEROLUND_SCREENSHOT_DIR"))
    widget->grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

// Red alone tells indices 0 to 255 apart. Index 40 gives (40, 215, 24), as 280 & 0xFF is 24.
ui::COLORREF TellApartColour(int i) { return ui::RGB(i, 255 - i, (i * 7) & 0xFF); }

std::unique_ptr<ui::Palette> MakeTellApartPalette() {
  std::vector<ui::COLORREF> entries(256);
  for (int i = 0; i < 256; ++i) entries[i] = TellApartColour(i);
  return std::make_unique<ui::Palette>(entries);
}

void KeptViews::Keep() {
  mainScale_ = MainView.ViewTransformScale;
  mainCentre_ = MainView.ViewTransformCentre;
  insetScale_ = InsetView.ViewTransformScale;
  insetCentre_ = InsetView.ViewTransformCentre;
}

// Needs an earlier Keep, or zero scales and centres are written. The azimuth is set to 0 and not
// to a kept value.
void KeptViews::GiveBack() const {
  MainView.ReleaseMap();
  InsetView.ReleaseMap();
  MainView.ViewTransformScale = mainScale_;
  MainView.ViewTransformCentre = mainCentre_;
  InsetView.ViewTransformScale = insetScale_;
  InsetView.ViewTransformCentre = insetCentre_;
  MainView.setAzimuth(0.0f, 1);
}

void ChartWindowFrame::Build(const std::string& name, int width, int height, os::MessageBoxHandler boxes) {
  app_ = std::make_unique<ui::Application>(name);
  previousBoxes_ = os::SetMessageBoxHandler(std::move(boxes));
  built_ = true;
  client_ = new ui::MDIClient();
  frame_ = new ui::DecoratedMDIFrame(name, client_);
  frame_->Attr.Style = ui::WS_POPUP | ui::WS_VISIBLE;
  frame_->Attr.W = width;
  frame_->Attr.H = height;
  app_->SetMainWindow(frame_);
  frame_->Create();
}

// Runs both on request and from the destructor; without the flag a second call would install the
// moved-from handler. The handler is put back last, so boxes raised while the windows close still
// reach the test's own.
void ChartWindowFrame::Close() {
  if (!built_) return;
  built_ = false;
  app_.reset();  // the frame takes its client with it
  client_ = nullptr;
  frame_ = nullptr;
  os::SetMessageBoxHandler(std::move(previousBoxes_));
}

}  // namespace testsupport
