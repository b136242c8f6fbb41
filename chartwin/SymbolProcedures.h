#pragma once
// The program's own symbolisation of depth contours, soundings, wrecks and plain lines,
// plugged into the presentation library for the time of one chart picture.
#include "chartwin/RenderRules.h"
#include "platform/chart/PresLib.h"

namespace chart { class TMapContext; class GdbObject; class MapObject; }

void SymbDepthContour(chart::TMapContext* context, chart::GdbObject* object, chart::MapObject* geometry);
void SymbSoundings(chart::TMapContext* context, chart::GdbObject* object, chart::MapObject* geometry);
void SymbWreck(chart::TMapContext* context, chart::GdbObject* object, chart::MapObject* geometry);
void SymbPlainLine(chart::TMapContext* context, chart::GdbObject* object, chart::MapObject* geometry);

namespace chartwin {

// Registers the planned procedures and puts the previous ones back when it ends, so that a
// picture that returns early never leaves the program's procedures behind.
class SymbProcedureSwap {
 public:
  explicit SymbProcedureSwap(const ProcedurePlan& plan);
  ~SymbProcedureSwap();
  SymbProcedureSwap(const SymbProcedureSwap&) = delete;
  SymbProcedureSwap& operator=(const SymbProcedureSwap&) = delete;

 private:
  struct Saved {
    int code;
    chart::SymbProcedure previous;
    bool replaced;
  };
  Saved saved_[4];
};

}  // namespace chartwin
