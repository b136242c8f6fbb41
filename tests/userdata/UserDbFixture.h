#pragma once
// A user database in a fresh folder, with every message box recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

namespace userdbtest {

using Box = std::pair<std::string, std::string>;   // caption, text

class UserDb : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "userdb-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    PointAt(folder);
    // The boxes are the subject here: they go to the recorder, not to the headless log.
    if (const char* h = std::getenv("FEROLUND_HEADLESS")) headless = h;
    unsetenv("FEROLUND_HEADLESS");
    previous = os::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
      boxes.emplace_back(caption, text);
      return os::IDOK;
    });
    View3DAvailable = 0;
    SetupBuffer = TSetupResource{};   // as at the start of the program
  }

  void TearDown() override {
    db.reset();
    isam::CloseAllFiles();
    os::SetMessageBoxHandler(previous);
    if (!headless.empty()) setenv("FEROLUND_HEADLESS", headless.c_str(), 1);
    View3DAvailable = 0;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The names as the start-up settings build them: DBROOT, a backslash, the file's name.
  void PointAt(const std::string& dir) {
    const char* names[4] = {"id", "point", "info", "seadpt"};
    for (int i = 0; i < 4; ++i) std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s\\%s", dir.c_str(), names[i]);
  }

  // Opens the database as the chart window does; the files of an earlier open are closed first.
  void Open() {
    db.reset();
    isam::CloseAllFiles();
    boxes.clear();
    db = std::make_unique<DbaseWin>(&maxDepth);
    db->SetupWindow();
  }

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  static bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }

  static TObjectRecord Object(uint16_t type, int32_t id, int32_t lat, int32_t lon) {
    TObjectRecord r{};
    r.Type = type;
    r.Id = id;
    r.Lat = lat;
    r.Lon = lon;
    r.Colour = 1;
    return r;
  }

  void AddPoint(int32_t owner, uint16_t number, int32_t lat = 0) {
    PointBuffer = TPointRecord{};
    PointBuffer.OwnerId = owner;
    PointBuffer.Number = number;
    PointBuffer.Lat = lat;
    ASSERT_EQ(db->WritePointRecord(), isam::kOk);
  }

  void AddNote(int32_t id, const std::string& text) {
    InfoBuffer = TInfoRecord{};
    InfoBuffer.Id = id;
    std::memcpy(InfoBuffer.Text, text.data(), text.size());
    ASSERT_EQ(isam::ADDVREC(kInfoFile, &InfoBuffer, static_cast<int>(8 + text.size())), isam::kOk);
  }

  int PointsOf(int32_t owner) {
    int n = 0;
    TPointRecord p;
    TKey1 from = PointKey(owner, 0x8000);
    for (int rc = isam::GTEREC(kPointKey, from.b, &p); rc == isam::kOk && p.OwnerId == owner;
         rc = isam::NXTREC(kPointKey, &p))
      ++n;
    return n;
  }

  bool HasNote(int32_t id) { return isam::EQLKEY(kInfoKey, InfoKey(id).b) != 0; }
  bool HasObject(uint16_t type, int32_t id) { return isam::EQLKEY(kIdKeyTypeId, ObjectKey(type, id).b) != 0; }

  std::string folder, headless;
  std::vector<Box> boxes;
  os::MessageBoxHandler previous;
  std::unique_ptr<DbaseWin> db;
  double maxDepth = -1.0;
};

}  // namespace userdbtest
