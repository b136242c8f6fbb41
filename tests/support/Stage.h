#pragma once
// What the offscreen fixtures of the tests and the benchmarks stand on, free of the test
// framework: a fresh folder with the user database's file names pointed into it, a palette
// whose entries are told apart by their pixels, and an application with a decorated MDI frame
// that a chart window opens in.
#include <memory>
#include <string>

#include "platform/chart/GeoTypes.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Gdi.h"

class QImage;
class QWidget;

namespace testsupport {

// <system temporary folder>/<prefix>-XXXXXX, made now; empty when it cannot be made.
std::string MakeTempFolder(const std::string& prefix);
// Removes the folder with everything in it; a folder already gone is no error.
void RemoveFolder(const std::string& folder);

// The four user database files (id, point, info, seadpt) named in the folder, joined with the
// separator: '/' as a test writes them, '\\' as the start-up settings build them.
void PointDatabaseAt(const std::string& folder, char separator = '/');

// Palette entry i of the told-apart palette: no two entries alike.
ui::COLORREF TellApartColour(int i);
// A 256-entry palette of those colours.
std::unique_ptr<ui::Palette> MakeTellApartPalette();

// The main and inset views outlive every window: their scale and centre are kept by Keep and
// given back by GiveBack, maps released and north up, as the program starts. (Nothing is read
// at construction: a kept set may be a static, made before the views themselves.)
class KeptViews {
 public:
  void Keep();
  void GiveBack() const;

 private:
  double mainScale_ = 0, insetScale_ = 0;
  chart::GeoPoint mainCentre_{}, insetCentre_{};
};

// With FEROLUND_SCREENSHOT_DIR set, a picture is written there under the name as a PNG file
// for a look; a widget (the program's frame) as it is shown.
void SaveScreenshot(const QImage& picture, const std::string& name);
void SaveScreenshot(QWidget* widget, const std::string& name);

// A COLORREF as QImage's 0xRRGGBB.
inline ui::COLORREF Rgb(ui::COLORREF c) {
  return (ui::GetRValue(c) << 16) | (ui::GetGValue(c) << 8) | ui::GetBValue(c);
}

// An application with an MDI client in a visible decorated frame of the given size, as the
// program's own frame holds the chart window. The message boxes go to `boxes` from right after
// the application (which installs the real ones) until Close.
class ChartWindowFrame {
 public:
  ChartWindowFrame() = default;
  ChartWindowFrame(const ChartWindowFrame&) = delete;
  ChartWindowFrame& operator=(const ChartWindowFrame&) = delete;
  ~ChartWindowFrame() { Close(); }

  void Build(const std::string& name, int width, int height, os::MessageBoxHandler boxes);
  // The application goes, and with its frame the client; the chart window must be gone
  // before. The boxes go back to the handler before Build.
  void Close();

  ui::MDIClient& Client() const { return *client_; }
  ui::DecoratedMDIFrame* Frame() const { return frame_; }

 private:
  std::unique_ptr<ui::Application> app_;
  ui::MDIClient* client_ = nullptr;
  ui::DecoratedMDIFrame* frame_ = nullptr;
  os::MessageBoxHandler previousBoxes_;
  bool built_ = false;
};

}  // namespace testsupport
