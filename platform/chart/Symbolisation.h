#pragma once
// The engine's own symbolisation procedures and the class rules that pick them.
#include "platform/chart/PresLib.h"

namespace chart {

class TGdbDictionary;

// Attribute codes the symbolisation reads, resolved through the dictionary by acronym.
struct SymbAttrs {
  int DRVAL1 = -1, DRVAL2 = -1, VALDCO = -1, VALSOU = -1, COLOUR = -1, COLPAT = -1, BOYSHP = -1,
      BCNSHP = -1, TOPSHP = -1, CATLMK = -1, CONVIS = -1, WATLEV = -1, CATWRK = -1, LITCHR = -1,
      SIGGRP = -1, SIGPER = -1, SECTR1 = -1, SECTR2 = -1, VALNMR = -1, ORIENT = -1, OBJNAM = -1,
      SCAMIN = -1, QUASOU = -1, TECSOU = -1, STATUS = -1, CATLIT = -1;
};
const SymbAttrs& Attrs();
void ResolveAttrs(const TGdbDictionary* dictionary);

// A class rule: the procedure for each geometry kind, and the colours and line style its
// procedure uses.
struct SymbClassRule {
  const char* acronym;
  int16_t point, line, area;
  int8_t fill;     // colour-map entry of an area fill, -1 none
  int8_t stroke;   // colour-map entry of lines and outlines, -1 none
  int8_t width;
  int8_t dash;     // 0 solid, else dash length in pixels (the gap is half of it, at least 3)
};
const SymbClassRule* FindClassRule(const char* acronym);
const SymbClassRule* ClassRules(int* count);

// The rule of an object's class, from the presentation library's table.
const SymbClassRule* RuleForClass(int classCode);

// Engine procedures by code (null for codes without one).
SymbProcedure EngineProcedure(int code);

}  // namespace chart
