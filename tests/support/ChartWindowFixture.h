#pragma once
// The offscreen chart window of the window tests: a user database in a fresh folder, the
// recording cursor and clipboard, an application with a decorated MDI frame, the shared state
// a chart window starts from, and the main and inset views given back as they were found.
// A suite names what it differs in through ChartWindowSetUp, sets its own start state in
// StartState() (before the application, as the program sets its globals before its windows)
// and opens the window of its type with Open().
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartwin/MapWindow.h"
#include "platform/chart/GeoTypes.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Gdi.h"
#include "tests/support/Stage.h"

namespace testsupport {

using Box = std::pair<std::string, std::string>;  // caption, text

struct ChartWindowSetUp {
  const char* folderPrefix = "chartwin";
  int frameWidth = 640, frameHeight = 480;
  // The draw palette of told-apart entries, so that pixels show which entry painted them.
  bool tellApartPalette = false;
  // The boxes recorded in `boxes` and answered with `answer`; otherwise they go to the
  // headless log as in every other test.
  bool recordBoxes = false;
  // No monitor size, no 3D viewer and a view not yet settled.
  bool plainView = true;
  // The folder is the working folder (where the logs and exports go) while the test runs.
  bool workInFolder = false;
};

class ChartWindowFixtureBase : public ::testing::Test {
 protected:
  explicit ChartWindowFixtureBase(ChartWindowSetUp setUp) : setUp_(setUp) {}

  void SetUp() override;
  void TearDown() override;

  // The suite's own shared state, set before the application and frame are made.
  virtual void StartState() {}
  // The chart window goes first of all at tear-down.
  virtual void CloseWindow() = 0;

  ui::MDIClient& Client() const { return frame_.Client(); }
  // The plain colour of a colour-map entry under the draw palette.
  static ui::COLORREF Entry(int colourMapEntry);

  std::string folder;
  ui::DecoratedMDIFrame* frame = nullptr;
  ui::RecordingCursor* cursor = nullptr;
  ui::RecordingClipboard* clipboard = nullptr;
  std::vector<Box> boxes;
  int answer = os::IDOK;
  std::function<void()> onBox;

 private:
  ChartWindowSetUp setUp_;
  ChartWindowFrame frame_;
  KeptViews views_;
  std::string headless_;
  std::string previousCwd_;
  std::unique_ptr<ui::CursorService> previousCursor_;
  std::unique_ptr<ui::ClipboardService> previousClipboard_;
  std::unique_ptr<ui::Palette> palette_;
};

template <class W = TMapWindow>
class ChartWindowTest : public ChartWindowFixtureBase {
 protected:
  explicit ChartWindowTest(ChartWindowSetUp setUp = {}) : ChartWindowFixtureBase(setUp) {}

  // The chart window at the band and centre, made and created on the frame's client.
  W& Open(int level, double lon = 10.0, double lat = 59.0) {
    window = std::make_unique<W>(Client(), "", level, lon, lat);
    window->Create();
    return *window;
  }
  void CloseWindow() override { window.reset(); }

  std::unique_ptr<W> window;
};

}  // namespace testsupport
