/*
 * Keeps the table that turns an object class and geometry kind into a procedure code, and a second
 * table that turns the code into the function to call. Libraries made from a dictionary join a
 * mutex-guarded list, and drawing looks up the last one still in it. When the list is empty, a
 * default built on first use stands in; it has engine procedures but no class rules.
 */
#include "platform/chart/PresLib.h"

#include <algorithm>
#include <mutex>

#include "platform/chart/MapContext.h"
#include "platform/chart/Symbolisation.h"
#include "platform/chart/SymbolisationAccess.h"

namespace chart {
namespace {

std::mutex libsMutex;
std::vector<TPresLib*>& Alive() {
  static std::vector<TPresLib*> alive;
  return alive;
}

// Classes without a rule of their own that the dictionary puts among the texts: their names.
const SymbClassRule kNameRule{"", kSymbNameText, kSymbNone, kSymbNameText, -1, 0, 0, 0};
constexpr int kTextCategory = 1;

}  // namespace

TPresLib::TPresLib() {
  for (int i = 0; i < kSymbProcedureCount; ++i) procedures_[i] = EngineProcedure(i);
}

TPresLib::TPresLib(TGdbDictionary* dictionary, const char* name, const char* folder)
    : dictionary_(dictionary), name_(name ? name : "") {
  (void)folder;
  // Each slot starts with the engine's procedure, so a code nobody replaces still resolves through
  // it.
  for (int i = 0; i < kSymbProcedureCount; ++i) procedures_[i] = EngineProcedure(i);
  BuildClassTable();
  ResolveAttrs(dictionary_);
  std::lock_guard lock(libsMutex);
  Alive().push_back(this);
}

TPresLib::~TPresLib() {
  std::lock_guard lock(libsMutex);
  auto& alive = Alive();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

TPresLib* TPresLib::current() {
  {
    // The lock covers the list alone, not the use of the returned pointer: a library has to
    // outlive any drawing that picked it up here.
    std::lock_guard lock(libsMutex);
    if (!Alive().empty()) return Alive().back();
  }
  static TPresLib builtIn;
  return &builtIn;
}

void TPresLib::BuildClassTable() {
  rules_.clear();
  if (!dictionary_) return;
  const int limit = symb::ClassCodeLimit(dictionary_);
  if (limit <= 0) return;
  rules_.assign(limit, nullptr);
  // The name rule goes in first and the specific rules below overwrite it, so a text class with
  // its own rule keeps that one. Swapping the two loops would lose those rules.
  for (int c = 0; c < limit; ++c)
    if (symb::ClassCategory(dictionary_, c) == kTextCategory) rules_[c] = &kNameRule;
  int n = 0;
  const SymbClassRule* rules = ClassRules(&n);
  for (int i = 0; i < n; ++i) {
    const int code = symb::ClassCode(dictionary_, rules[i].acronym);
    if (code >= 0 && code < limit) rules_[code] = &rules[i];
  }
}

SymbProcedure TPresLib::setSymbProcedure(int code, SymbProcedure procedure) {
  if (code < 0 || code >= kSymbProcedureCount) return nullptr;
  SymbProcedure previous = procedures_[code];
  procedures_[code] = procedure ? procedure : EngineProcedure(code);
  return previous;
}

SymbProcedure TPresLib::symbProcedure(int code) const {
  return code >= 0 && code < kSymbProcedureCount ? procedures_[code] : nullptr;
}

SymbProcedure TPresLib::engineProcedure(int code) { return EngineProcedure(code); }

const SymbClassRule* TPresLib::ruleFor(int classCode) const {
  return classCode >= 0 && classCode < static_cast<int>(rules_.size()) ? rules_[classCode] : nullptr;
}

// A class without a rule still draws points as a mark and lines as a plain line, but its areas
// give kSymbNone.
int TPresLib::procedureFor(int classCode, int geometryType) const {
  const SymbClassRule* r = ruleFor(classCode);
  switch (geometryType) {
    case symb::kGeomPoint:
    case symb::kGeomMultiPoint: return r ? r->point : int(kSymbPointMark);
    case symb::kGeomLine: return r ? r->line : int(kSymbPlainLine);
    case symb::kGeomArea: return r ? r->area : int(kSymbNone);
    default: return kSymbNone;
  }
}

int TPresLib::Draw(TMapContext* context, GdbObject* object) { return context ? context->Draw(object) : 0; }

const SymbClassRule* RuleForClass(int classCode) { return TPresLib::current()->ruleFor(classCode); }

}  // namespace chart
