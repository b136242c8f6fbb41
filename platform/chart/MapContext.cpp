/*
 * Draws chart objects one at a time by fetching each object's window geometry and passing it to
 * the procedure the presentation library names for its class and geometry kind. Procedures find
 * their context through a per-thread pointer, which contexts stack and restore. Sounding figures
 * and names are collected during drawing and reach the device only when the context is destroyed,
 * so the device context must outlive it.
 */
#include "platform/chart/MapContext.h"

#include "platform/chart/PresLib.h"
#include "platform/chart/SymbolPainter.h"
#include "platform/chart/SymbolRules.h"
#include "platform/chart/Symbolisation.h"
#include "platform/chart/SymbolisationAccess.h"

namespace chart {
namespace {
thread_local TMapContext* activeContext = nullptr;
}

TMapContext::TMapContext(ui::DC* dc, Map* map, const GeoRect& selectRect, int details, int eDetails, int presMode)
    : dc_(dc), map_(map), selectRect_(selectRect), details_(details), eDetails_(eDetails), presMode_(presMode) {
  // Far beyond the data's own scale the engine draws plainly: the detail would be noise.
  mode_ = ((presMode & kPresSimplified) || details < -1) ? kModeSimplified : 0;
  // Remembering the outer context lets a nested one hand the thread back when it ends.
  previous_ = activeContext;
  activeContext = this;
}

TMapContext::~TMapContext() {
  // Figures go first and names over them. Both need the painter or device context, so this comes
  // before the painter is released.
  digits_.Paint(dc_);
  for (const LateText& t : lateTexts_) painter().Text(t.x, t.y, t.text, t.colour, t.height);
  painter_.reset();  // puts the DC's own objects back
  if (geometry_) symb::FreeGeometry(geometry_);
  if (activeContext == this) activeContext = previous_;
}

void TMapContext::setContours(const double contours[4]) {
  if (!contours) return;
  for (int i = 0; i < 4; ++i) contours_[i] = contours[i];
}

void TMapContext::deferText(int x, int y, const std::string& text, uint32_t colour, int height) {
  if (!text.empty()) lateTexts_.push_back({x, y, text, colour, height});
}

SymbolPainter& TMapContext::painter() {
  if (!painter_) painter_ = std::make_unique<SymbolPainter>(dc_);
  return *painter_;
}

TMapContext* TMapContext::active() { return activeContext; }

double TMapContext::displayScale() const { return map_ ? symb::DisplayScale(map_) : 0.0; }

bool TMapContext::toWindow(const GeoPoint& g, Point* w) const { return map_ && symb::ToWindow(map_, g, w); }

int TMapContext::Draw(GdbObject* object) {
  if (!object || !map_ || !dc_) return 0;
  TPresLib* lib = TPresLib::current();
  if (!ScaminAllows(displayScale(), symb::Scamin(object))) return 0;
  if (!geometry_) geometry_ = symb::NewGeometry();
  if (!geometry_ || !symb::Fetch(object, map_, selectRect_, geometry_)) return 0;
  // The procedure depends on the kind of geometry fetched, so the fetch has to come first.
  const int code = lib->procedureFor(symb::ClassOf(object), symb::Kind(geometry_));
  SymbProcedure procedure = lib->symbProcedure(code);
  if (!procedure) return 0;
  // Another context may have become active since this one was made, so Draw installs itself and
  // then restores what it found.
  TMapContext* outer = activeContext;
  activeContext = this;
  procedure(this, object, geometry_);
  activeContext = outer;
  return 1;
}

}  // namespace chart
