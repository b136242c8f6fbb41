/*
 * Gives a chart window test a temporary folder, recording cursor and clipboard services and a
 * built frame, then puts back the process-wide state it replaced. SetUp saves the old services and
 * working directory as it swaps them, and TearDown closes the window and frame first, before the
 * palette and services are taken away.
 */
#include "tests/support/ChartWindowFixture.h"

#include <cstdlib>
#include <filesystem>

#include "dialogs/ChartWindowDialogs.h"
#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/os/Quit.h"
#include "shell/Globals.h"

namespace testsupport {

void ChartWindowFixtureBase::SetUp() {
  // The chart window opens its dialogs as it does in the program.
  InstallChartWindowDialogs();
  folder = MakeTempFolder(setUp_.folderPrefix);
  ASSERT_FALSE(folder.empty());
  PointDatabaseAt(folder);
  if (setUp_.workInFolder) {
    previousCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
  }
  if (setUp_.recordBoxes) {
    if (const char* h = std::getenv("FEROLUND_HEADLESS")) headless_ = h;
    unsetenv("FEROLUND_HEADLESS");
  }
  previousCursor_ = ui::SetCursorService(std::make_unique<ui::RecordingCursor>());
  // The service slot owns the recorder and this pointer only borrows it, so TearDown nulls it
  // after restoring the previous service.
  cursor = static_cast<ui::RecordingCursor*>(&ui::Cursor());
  previousClipboard_ = ui::SetClipboardService(std::make_unique<ui::RecordingClipboard>());
  clipboard = static_cast<ui::RecordingClipboard*>(&ui::Clipboard());
  if (setUp_.tellApartPalette) {
    palette_ = MakeTellApartPalette();
    ui::SetDrawPalette(palette_.get());
  }

  views_.Keep();
  ScreenPixels = {1280, 1024};
  ScreenMillimetres = {280, 210};
  if (setUp_.plainView) {
    MonitorInches = 0;
    View3DAvailable = 0;
    ViewSettled = 0;
  }
  FollowShip = 0;
  RedrawRequest = 0;
  NoModalDialog = 1;
  StartState();

  os::MessageBoxHandler boxHandler;
  if (setUp_.recordBoxes)
    boxHandler = [this](const std::string& text, const std::string& caption, unsigned) {
      // The box is recorded before onBox runs and answer is read after it, so a callback can look
      // at this box and still choose the reply to it.
      boxes.emplace_back(caption, text);
      if (onBox) onBox();
      return answer;
    };
  else
    boxHandler = [](const std::string&, const std::string&, unsigned) { return os::IDOK; };
  frame_.Build("Ferolund T", setUp_.frameWidth, setUp_.frameHeight, std::move(boxHandler));
  frame = frame_.Frame();
}

void ChartWindowFixtureBase::TearDown() {
  CloseWindow();
  frame_.Close();
  frame = nullptr;
  views_.GiveBack();
  isam::CloseAllFiles();
  int code = 0;
  os::TakeQuitRequest(&code);
  os::RunPendingGuiTasks();
  if (palette_) {
    // Drawing holds a raw pointer to the palette, so it is unset before the object is freed.
    ui::SetDrawPalette(nullptr);
    palette_.reset();
  }
  ui::SetClipboardService(std::move(previousClipboard_));
  ui::SetCursorService(std::move(previousCursor_));
  cursor = nullptr;
  clipboard = nullptr;
  if (!headless_.empty()) setenv("FEROLUND_HEADLESS", headless_.c_str(), 1);
  // Leaves the temporary folder before it is removed; an empty previousCwd_ means SetUp did not
  // change directory.
  if (!previousCwd_.empty()) std::filesystem::current_path(previousCwd_);
  RemoveFolder(folder);
}

ui::COLORREF ChartWindowFixtureBase::Entry(int colourMapEntry) {
  return Rgb(ui::ResolveColour(ui::PALETTEINDEX(chart::_anSp57ColorsMap[colourMapEntry])));
}

}  // namespace testsupport
