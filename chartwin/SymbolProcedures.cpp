/*
 * Draws depth contours, soundings, wrecks and plain lines in place of the presentation library's
 * own procedures. SymbProcedureSwap registers the planned ones and restores the old ones when it
 * is destroyed, so it must live as long as the picture is being drawn. In between, the library
 * calls the Symb functions by code; the depth ones read the object's attributes, convert them to
 * SymbolDepthUnits and draw into the given context. Soundings and wrecks are switched by the same
 * plan flag.
 */
#include "chartwin/SymbolProcedures.h"

#include <cmath>
#include <cstdio>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/DepthSymbols.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/Primitives.h"
#include "platform/chart/SymbolRules.h"

namespace {

chartwin::DepthUnits CurrentDepthUnits() { return SymbolDepthUnits; }

uint32_t ColourEntry(int entry) { return chart::_anSp57ColorsMap[entry]; }

void DrawSounding(chart::TMapContext* ctx, int x, int y, double v, int q, int t, int s) {
  chart::_DrawSoundValue(ctx, x, y, v, q, t, s, 0, 0);
}

}  // namespace

void SymbDepthContour(chart::TMapContext* ctx, chart::GdbObject* obj, chart::MapObject* geo) {
  double metres = 0;
  if (!chartwin::Number(obj, 113, &metres)) return;
  const auto v = chartwin::ContourDisplayDepth(metres, CurrentDepthUnits());
  if (!v) return;
  const chart::Rect box = chartwin::BoundingBox(geo);
  // Both sides must be within 30: a box of 30 by 30 gets the bare line, one of 30 by 31 may still
  // carry a label along it.
  const bool small = box.right - box.left <= 30 && box.bottom - box.top <= 30;
  if (small || (ctx->mode() & chart::kModeSimplified)) {
    chart::prSimpleLine(ctx, geo, ColourEntry(12), 1, 0);
    return;
  }
  char label[32];
  chart::TStyledLine style;
  // A failed label only drops the text; the contour line is still added and drawn.
  if (chart::ContourLabel(*v, label, sizeof label)) style.addText(chart::TStyledLine::kTextAlong, ColourEntry(12), label);
  style.addLine(ColourEntry(12), 400);
  chart::prComplexLine(ctx, geo, &style);
}

void SymbSoundings(chart::TMapContext* ctx, chart::GdbObject* obj, chart::MapObject* geo) {
  if (!chartwin::SoundingsVisibleAt(ctx->details())) return;
  const int quality = chartwin::ByteValue(obj, 69), technique = chartwin::ByteValue(obj, 92);
  // A negative result from the list lookup becomes 0 before it reaches the drawing call.
  const int status = std::max(0, chartwin::FirstListValue(obj, 111));
  const chartwin::DepthUnits units = CurrentDepthUnits();
  const int kind = chartwin::GeometryKind(geo);
  if (kind == chartwin::kGeometryPoint) {
    double d = 0;
    if (!chartwin::Number(obj, 116, &d)) return;
    chart::Point p;
    if (!chartwin::PointOf(geo, &p)) return;
    if (const auto v = chartwin::SoundingDisplayDepth(d, units)) DrawSounding(ctx, p.x, p.y, *v, quality, technique, status);
  } else if (kind == chartwin::kGeometryMultiPoint) {
    const int n = chartwin::MultiCount(geo);
    for (int i = 0; i < n; ++i) {
      const chart::Point p = chartwin::MultiPoint(geo, i);
      const double d = chartwin::DecodeMultipointDepth(chartwin::MultiDepth(geo, i));
      // Quality, technique and status belong to the object and are shared by all its points. A
      // depth with no display value skips just that point, not the rest.
      if (const auto v = chartwin::SoundingDisplayDepth(d, units)) DrawSounding(ctx, p.x, p.y, *v, quality, technique, status);
    }
  }
}

void SymbWreck(chart::TMapContext* ctx, chart::GdbObject* obj, chart::MapObject* geo) {
  if (!chartwin::SoundingsVisibleAt(ctx->details())) return;
  const int quality = chartwin::ByteValue(obj, 69), technique = chartwin::ByteValue(obj, 92);
  const int status = std::max(0, chartwin::FirstListValue(obj, 111));
  if (chartwin::GeometryKind(geo) != chartwin::kGeometryPoint) return;
  chart::Point p;
  if (!chartwin::PointOf(geo, &p)) return;
  double d = 0;
  // Unlike a sounding, a wreck without a depth is not dropped here: PlanWreck gets an empty
  // optional and decides what to draw, if anything.
  const bool hasDepth = chartwin::Number(obj, 116, &d);
  const auto plan = chartwin::PlanWreck(chartwin::ByteValue(obj, 124), hasDepth ? std::optional<double>(d) : std::nullopt,
                                        CurrentDepthUnits());
  if (!plan) return;
  // Number and glyph are independent, so a plan may draw either or both. Only the number is
  // shifted sideways; the glyph stays on the wreck's position.
  if (plan->Sounding) DrawSounding(ctx, p.x + plan->SoundingDx, p.y, *plan->Sounding, quality, technique, status);
  if (plan->Glyph) {
    chart::GD_SelFont(35);
    chart::GD_CharXY(ColourEntry(0), p.x, p.y, plan->Glyph);
  }
}

void SymbPlainLine(chart::TMapContext* ctx, chart::GdbObject*, chart::MapObject* geo) {
  chart::prSimpleLine(ctx, geo, ColourEntry(0), 1, 0);
}

namespace chartwin {

SymbProcedureSwap::SymbProcedureSwap(const ProcedurePlan& plan) {
  const struct {
    int code;
    chart::SymbProcedure proc;
    bool use;
  } wanted[4] = {{kProcDepthContour, SymbDepthContour, plan.DepthContour},
                 {kProcSoundings, SymbSoundings, plan.Soundings},
                 {kProcWreck, SymbWreck, plan.Soundings},
                 {kProcPlainLine, SymbPlainLine, plan.PlainLine}};
  chart::TPresLib* lib = PresentationLibrary();
  for (int i = 0; i < 4; ++i) {
    // Each entry starts as not replaced, so without a library, or for a procedure outside the
    // plan, the destructor leaves that code alone.
    saved_[i] = {wanted[i].code, nullptr, false};
    if (lib && wanted[i].use) {
      saved_[i].previous = lib->setSymbProcedure(wanted[i].code, wanted[i].proc);
      saved_[i].replaced = true;
    }
  }
}

SymbProcedureSwap::~SymbProcedureSwap() {
  chart::TPresLib* lib = PresentationLibrary();
  if (!lib) return;
  // The flag decides, not the pointer, so a previous procedure that was null is put back as null.
  // Nested swaps must end in reverse order, as each restores what it found.
  for (const auto& s : saved_)
    if (s.replaced) lib->setSymbProcedure(s.code, s.previous);
}

}  // namespace chartwin
