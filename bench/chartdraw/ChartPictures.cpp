// chartdraw_pictures [output folder]: writes the reference chart pictures, day and night, as
// PNG files (noaa_20000_day.png ...). The NOAA pictures need the shared data folder.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/chartdraw/ChartPicture.h"
#include "bench/chartdraw/ChartScenes.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"

// Draws each of the eight scenes under two schemes, giving 16 files. An unreadable palette ends
// the run with 1, since the colours would be wrong in every picture.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const std::string out = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(out);
  const std::string root = std::string(FEROLUND_SHARED_DATA) + "/enc";
  const std::string ini = std::string(FEROLUND_SOURCE_DIR) + "/demo/VARUZARU.INI";

  chart::TCm93Dictionary dictionary("", "");
  chart::TPresLib presentation(&dictionary, "INT1Pres", "");
  dictionary.SetPresentation(&presentation);
  chart::TCm93Db db(dictionary, root.c_str(), 256ul << 20, "");
  chartdraw::ChartPicture picture(&db);

  // One image serves all pictures; Compose paints the background over the whole of it first, so
  // nothing of the previous scene remains.
  QImage image;
  for (const auto& scene : chartdraw::kScenes) {
    for (int scheme : {0, 3}) {
      // Declared inside the inner loop so that the day palette is put back before the night
      // palette is loaded and set.
      chartdraw::SchemeScope palette(ini, scheme);
      if (!palette.ok()) {
        std::fprintf(stderr, "no palette in %s\n", ini.c_str());
        return 1;
      }
      const int drawn = picture.Compose(scene.spec, &image);
      // Scheme 0 gives the ending _day.png, and 3 gives _night.png.
      const std::string path = out + "/" + scene.name + (scheme ? "_night.png" : "_day.png");
      image.save(QString::fromStdString(path));
      std::printf("%s: %d objects\n", path.c_str(), drawn);
    }
  }
  return 0;
}
