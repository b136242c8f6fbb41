// Pixel tests of the world coastlines: the GSHHG polygons are closed along the edges of their
// bins, and those edges must never show in the picture, neither as a stroke nor as a seam
// between the pieces of one land or lake; the shores themselves are drawn from the shore lines.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/chartdraw/ChartPicture.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/PresLib.h"
#include "tests/support/GuiEnvironment.h"

using namespace chart;

namespace {

std::string MakeTempDir() {
  std::string t = (std::filesystem::temp_directory_path() / "coastpicture-XXXXXX").string();
  return mkdtemp(t.data()) ? t : std::string();
}

class CoastlinePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GshhgFolder() + "/binned_GSHHS_c.nc") ||
        !std::filesystem::exists(GshhgFolder() + "/binned_GSHHS_l.nc"))
      GTEST_SKIP() << "no GSHHG coastlines";
    dir_ = MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    SetChartCacheFolder(dir_ + "/cache");
    std::filesystem::create_directories(dir_ + "/charts");
    palette_ = chartdraw::LoadSchemePalette(ini_, 0);
    ASSERT_FALSE(palette_.empty());
    scheme_ = std::make_unique<chartdraw::SchemeScope>(ini_, 0);
    dict_ = std::make_unique<TCm93Dictionary>("", "");
    lib_ = std::make_unique<TPresLib>(dict_.get(), "INT1Pres", "");
    dict_->SetPresentation(lib_.get());
    db_ = std::make_unique<TCm93Db>(*dict_, (dir_ + "/charts").c_str(), 256ul << 20, "");
  }
  void TearDown() override {
    db_.reset();
    lib_.reset();
    dict_.reset();
    scheme_.reset();
    SetChartCacheFolder("");
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  QImage Compose(const chartdraw::PictureSpec& spec) {
    QImage image;
    chartdraw::ChartPicture(db_.get()).Compose(spec, &image);
    return image;
  }

  // Pixel of a position in a picture composed from spec (window origin at the centre, y up).
  static QPoint PixelOf(const chartdraw::PictureSpec& spec, double lon, double lat) {
    Map::Win view;
    const double mmW = spec.width * 1000.0 / spec.pixelsPerMetre, mmH = spec.height * 1000.0 / spec.pixelsPerMetre;
    std::unique_ptr<Map> map(newMap(PRJ_MERCATOR, static_cast<unsigned>(spec.displayScale),
                                    GeoPoint{deg2nrm(spec.lonDeg), deg2nrm(spec.latDeg)}, static_cast<int>(mmW) >> 1,
                                    static_cast<int>(mmH) >> 1, spec.pixelsPerMetre, spec.pixelsPerMetre, &view));
    Point w;
    map->Geo2Win(GeoPoint{deg2nrm(lon), deg2nrm(lat)}, &w);
    return QPoint((spec.width + 1) / 2 + w.x, (spec.height + 1) / 2 - w.y);
  }

  QRgb Colour(int entry) const {
    const ui::COLORREF c = palette_[_anSp57ColorsMap[entry]];
    return qRgb(ui::GetRValue(c), ui::GetGValue(c), ui::GetBValue(c)) & 0xFFFFFF;
  }

  static int CountOther(const QImage& img, QRgb c, QRect within) {
    within &= img.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != c;
    return n;
  }
  static int Count(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == c;
    return n;
  }

  const std::string ini_ = std::string(FEROLUND_SOURCE_DIR) + "/demo/VARUZARU.INI";
  std::string dir_;
  std::vector<ui::COLORREF> palette_;
  std::unique_ptr<chartdraw::SchemeScope> scheme_;
  std::unique_ptr<TCm93Dictionary> dict_;
  std::unique_ptr<TPresLib> lib_;
  std::unique_ptr<TCm93Db> db_;
};

chartdraw::PictureSpec Spec(double scale, double lon, double lat, int level, int width, int height) {
  chartdraw::PictureSpec s;
  s.displayScale = scale;
  s.lonDeg = lon;
  s.latDeg = lat;
  s.level = level;
  s.width = width;
  s.height = height;
  return s;
}

}  // namespace

TEST_F(CoastlinePicture, BinEdgesInsideLandAndLakesDoNotShow) {
  // Stretches of bin edge with the same land or lake on both sides, well away from any shore:
  // the strip along each must be that area's colour throughout.
  struct Case {
    const char* where;
    chartdraw::PictureSpec spec;
    double lon0, lat0, lon1, lat1;  // the edge stretch
    int fill;
  } cases[] = {
      // 30N in the crude 20-degree bins, across Libya and Egypt at the world band.
      {"Sahara at 30N", Spec(40000000, 26.5, 30.0, kWorldLevel, 200, 60), 21.0, 30.0, 31.5, 30.0, kCmLand},
      {"Sahara at 30N, shifted", Spec(40000000, 27.0, 30.3, kWorldLevel, 200, 60), 21.0, 30.0, 31.5, 30.0, kCmLand},
      // 50E and 40N in the 10-degree bins of band A, through the Caspian Sea.
      {"Caspian at 50E", Spec(2000000, 50.0, 41.5, 0, 200, 160), 50.0, 41.2, 50.0, 41.8, kCmVeryShallow},
      {"Caspian at 40N", Spec(2000000, 51.5, 40.0, 0, 200, 160), 51.0, 40.0, 52.0, 40.0, kCmVeryShallow},
  };
  for (const Case& c : cases) {
    const QImage img = Compose(c.spec);
    const QPoint a = PixelOf(c.spec, c.lon0, c.lat0), b = PixelOf(c.spec, c.lon1, c.lat1);
    const QRect strip = QRect(a, b).normalized().adjusted(-2, -2, 2, 2);
    ASSERT_TRUE(img.rect().contains(strip)) << c.where;
    EXPECT_EQ(CountOther(img, Colour(c.fill), strip), 0) << c.where;
  }
}

TEST_F(CoastlinePicture, LakeShoresAreDrawnAsShores) {
  // Vaenern whole in a band A picture: its shore is drawn in the coastline colour, and
  // nothing of the coastlines in plain black.
  const chartdraw::PictureSpec spec = Spec(3000000, 13.3, 58.9, 0, 240, 200);
  const QImage img = Compose(spec);
  EXPECT_GT(Count(img, Colour(kCmVeryShallow)), 1000);
  EXPECT_GT(Count(img, Colour(kCmCoastline)), 200);
  EXPECT_EQ(Count(img, Colour(kCmPlain)), 0);
}
