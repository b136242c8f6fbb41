/*
 * Brings up a whole program in a temporary folder and takes it down again. Start writes the
 * palette file and points the global paths into the folder before it makes the application,
 * because creating the main window leads to the chart window and the database. Stop goes the other
 * way, and the folder name doubles as the mark that a program is running. The suite helpers then
 * drive that program through commands, key messages and button clicks.
 */
#include "tests/support/ProgramFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/isam/Isam.h"
#include "platform/os/Quit.h"
#include "chartwin/MapWindow.h"
#include "platform/ui/ControlBar.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "tests/support/Stage.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The folder must not hold a palette file yet: without an overwrite option copy_file throws when
// the target exists.
void WritePaletteFile(const std::string& folder, PaletteFile kind) {
  const std::string path = folder + "/VARUZARU.INI";
  if (kind == PaletteFile::Demo) {
    fs::copy_file(fs::path(FEROLUND_SOURCE_DIR) / "demo" / "VARUZARU.INI", path);
    return;
  }
  std::ofstream ini(path);
  ini << "[VARUZARUE]\n";
  if (kind == PaletteFile::FourColours) {
    ini << "0=10,10,10|20,20,20|30,30,30|40,40,40\n";
    return;
  }
  // The same colour is written for the four schemes, so index 1 becomes
  // "1=1,254,7|1,254,7|1,254,7|1,254,7".
  for (int i = 0; i < 256; ++i) {
    const ui::COLORREF c = TellApartColour(i);
    const std::string rgb = std::to_string(ui::GetRValue(c)) + "," + std::to_string(ui::GetGValue(c)) + "," +
                            std::to_string(ui::GetBValue(c));
    ini << i << "=" << rgb << "|" << rgb << "|" << rgb << "|" << rgb << "\n";
  }
}

}  // namespace

bool Program::Start(const ProgramSetUp& setUp) {
  views_.Keep();
  folder_ = MakeTempFolder(setUp.folderPrefix);
  if (folder_.empty()) return false;
  WritePaletteFile(folder_, setUp.palette);
  for (const std::string& sub : setUp.subfolders) fs::create_directories(fs::path(folder_) / sub);
  std::snprintf(ProgramFolder, sizeof ProgramFolder, "%s", folder_.c_str());
  if (setUp.dictionaryInFolder) std::snprintf(DictionaryFolder, sizeof DictionaryFolder, "%s", folder_.c_str());
  if (setUp.chartRoot.empty())
    std::snprintf(Cm93Root, sizeof Cm93Root, "%s/charts", folder_.c_str());
  else
    std::snprintf(Cm93Root, sizeof Cm93Root, "%s", setUp.chartRoot.c_str());
  // The MDI client opens the chart window, which opens the user database.
  PointDatabaseAt(folder_);
  setenv("FEROLUND_CHART_CACHE", (folder_ + "/cache").c_str(), 1);
  ResetChartPaletteForTesting();
  app_ = new KavlonApp();
  app_->InitMainWindow();
  // The main window object exists here but has not been created, so a suite can still change what
  // creation will use.
  if (setUp.beforeCreate) setUp.beforeCreate();
  app_->GetMainWindow()->Create();
  return true;
}

// An empty folder name means not started or already stopped, which makes a second call do nothing.
// The application goes first, because its windows still use the views and the database files; the
// files are closed before their folder is removed.
void Program::Stop() {
  if (folder_.empty()) return;
  delete app_;
  app_ = nullptr;
  views_.GiveBack();
  isam::CloseAllFiles();
  int code = 0;
  os::TakeQuitRequest(&code);
  ResetChartPaletteForTesting();
  unsetenv("FEROLUND_CHART_CACHE");
  RemoveFolder(folder_);
  folder_.clear();
}

// Null until both the application and its MDI client exist.
TMapWindow* ProgramSuite::Chart() { return App() && App()->Client ? App()->Client->ChartWindow : nullptr; }

bool ProgramSuite::Send(int id) { return App()->SendCommand(id); }

bool ProgramSuite::Key(unsigned vk, unsigned message) {
  ui::Msg m;
  m.window = Chart();
  m.message = message;
  m.wParam = vk;
  return App()->ProcessAppMsg(m);
}

// The assertions return from this helper alone, so a caller carries on after a missing bar or
// button unless it checks for the failure.
void ProgramSuite::ClickToolBarButton(int id) {
  ui::ControlBar* bar = App()->ToolBar;
  ASSERT_NE(bar, nullptr);
  bar->CommandEnable();
  ui::ButtonGadget* b = App()->ToolBarButton(id);
  ASSERT_NE(b, nullptr) << id;
  const ui::Rect r = b->GetBounds();
  const ui::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  bar->EvLButtonDown(0, p);
  bar->EvLButtonUp(0, p);
}

}  // namespace testsupport
