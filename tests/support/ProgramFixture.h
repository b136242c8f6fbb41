#pragma once
// The running program offscreen, as it starts: a program folder with its palette file, the
// chart folder, the chart cache and the user database in a fresh folder, then the application
// object, its frame, MDI client and chart window. A suite starts it once (ProgramSuite) or a
// test does (an end-to-end fixture holding a Program); the views are given back as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Message.h"
#include "tests/support/Stage.h"

class KavlonApp;
class TMapWindow;

namespace testsupport {

enum class PaletteFile {
  FourColours,  // one entry of four scheme colours: enough for the program to start
  TellApart,    // every palette index its own colour, the same in every scheme
  Demo,         // the demo station's own file
};

struct ProgramSetUp {
  const char* folderPrefix = "program";
  PaletteFile palette = PaletteFile::FourColours;
  std::string chartRoot{};                // empty: the folder "charts" in the program folder
  std::vector<std::string> subfolders{};  // made in the program folder ("log", "data", ...)
  bool dictionaryInFolder = false;        // the dictionary folder (the backups' work files) too
  std::function<void()> beforeCreate{};   // between the main window's making and its creation
};

class Program {
 public:
  // False when the folder cannot be made; the program is then not started.
  bool Start(const ProgramSetUp& setUp);
  void Stop();

  KavlonApp* App() const { return app_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  KavlonApp* app_ = nullptr;
  KeptViews views_;
};

// A suite on one running program: the suite's SetUpTestSuite starts `program` with its own
// ProgramSetUp; it stops at the suite's end.
class ProgramSuite : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { program.Stop(); }

  static KavlonApp* App() { return program.App(); }
  static TMapWindow* Chart();
  static bool Send(int id);
  // A key over the chart window, as the message loop hands it on.
  static bool Key(unsigned vk, unsigned message = ui::WM_KEYDOWN);
  // The tool-bar button of the command clicked at its centre after the enabler pass; a
  // disabled button sends nothing.
  static void ClickToolBarButton(int id);

  static inline Program program;
};

}  // namespace testsupport
