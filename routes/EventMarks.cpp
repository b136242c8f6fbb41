/*
 * Builds a symbol record at CursorPosition in the shared ObjectBuffer, adds it to the object file
 * and may then open the information dialog on it. The overload without a depth reads the live one
 * and passes it on. Drawing is separate: DrawSymbolBitmap copies one cell of a strip and touches
 * no record.
 */
#include "routes/EventMarks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "navio/NavRecords.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "shell/Globals.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

namespace {

// The fraction is cut toward zero. The largest int32 input gives about 108 million, so the cast
// cannot overflow.
int32_t ChartToStore(int32_t units) {
  return static_cast<int32_t>(std::trunc(units * 8.381903171539305e-8 * 600000.0));
}

// The event mark raised by the external event input leaves this count behind.
constexpr int kExternalEventCount = 25;

}  // namespace

void DrawSymbolBitmap(const ui::Bitmap* strip, ui::DC* dc, int x, int y, int symbol, int colour) {
  if (strip == nullptr || dc == nullptr || symbol < 0 || symbol >= kSymbolCount) return;
  if (colour < 1 || colour > 6) colour = 1;
  ui::MemoryDC memory(*dc);
  ui::GdiObject* old = memory.SelectObject(const_cast<ui::Bitmap*>(strip));
  // Row 0 of the strip holds the masks and rows 1 to 6 the colours: symbol 3 in colour 2 is read
  // at (51, 0), then at (51, 34). The AND must come first, or the colour would mix with the
  // background.
  dc->BitBlt(x - 8, y - 8, kSymbolCell, kSymbolCell, memory, symbol * kSymbolCell, 0, ui::SRCAND);
  dc->BitBlt(x - 8, y - 8, kSymbolCell, kSymbolCell, memory, symbol * kSymbolCell, colour * kSymbolCell,
             ui::SRCPAINT);
  // The strip must leave the memory DC before that DC is destroyed.
  memory.SelectObject(old);
}

void AddSymbolMark(TEditView* window, int key, int colour) {
  double depth;
  {
    // The block ends the lock before the record is stored and a dialog may open.
    NavDataLock lock(NavDataMutex);
    depth = NavRecord.depth;
  }
  AddSymbolMark(window, key, colour, depth);
}

void AddSymbolMark(TEditView* /*window*/, int key, int colour, double depth) {
  if (TheDatabase == nullptr) return;
  // Clears what an earlier object left. The name is copied without its terminator and relies on
  // these zeros.
  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = kSymbol;
  ObjectBuffer.Id = TheDatabase->NewObjectId();
  ObjectBuffer.Lat = ChartToStore(CursorPosition.y);
  ObjectBuffer.Lon = ChartToStore(CursorPosition.x);
  ObjectBuffer.Time = static_cast<int32_t>(NowTime);

  int symbol = key;
  char name[32] = "";
  // One decimal after an at sign: 12.34 becomes @12.3.
  auto depthName = [&] {
    CNumericLocale c;
    std::snprintf(name, sizeof name, "@%.1f", depth);
  };
  // Event keys are replaced by a strip column, and some also force the colour or the name. Codes
  // from the tool box fall to the default and stay as they are.
  switch (key) {
    case kDepthMarkKey: symbol = 0, colour = SymbolColour, depthName(); break;
    case kDepthMarkF5: symbol = 0, colour = 6, depthName(); break;
    case kStartFlagKey: symbol = 15; break;
    case kStopFlagKey: symbol = 16; break;
    case kEventMarkF9: symbol = 1; break;
    case kEventMarkF10: symbol = 3; break;
    case kEventMarkF11: symbol = 8; break;
    case kManOverboardKey: symbol = 10, colour = 1, std::strcpy(name, "M.O.B."); break;
    default: break;
  }
  std::memcpy(ObjectBuffer.Name, name, std::strlen(name) < sizeof ObjectBuffer.Name ? std::strlen(name)
                                                                                      : sizeof ObjectBuffer.Name);
  ObjectBuffer.Colour = static_cast<uint16_t>(colour);
  // The field is unsigned: a depth the sounder cannot give is no depth, not 6500 m.
  const double decimetres = std::trunc(depth * 10.0);
  // Tenths of a metre: 12.34 is stored as 123, and 7000 is held at 65535.
  ObjectBuffer.Length = static_cast<uint16_t>(decimetres < 0.0 ? 0.0 : decimetres > 65535.0 ? 65535.0 : decimetres);
  ObjectBuffer.Count = static_cast<uint16_t>(symbol);

  if (isam::ADDREC(kIdFile, &ObjectBuffer) != isam::kOk) return;

  // A hand-placed symbol is named at once when a keyboard is there to type the name.
  if (NewObjectInfoOn && key < kDepthMarkKey && EventMarkCountdown != kExternalEventCount &&
      StoredObjectInfoDialog != nullptr) {
    ui::Point at;
    ui::GetCursorPos(at);
    // The dialog call carries only a position, so the record reaches it through SelectedObject.
    // The cursor is put back afterwards where it was.
    SelectedObject = ObjectBuffer;
    StoredObjectInfoDialog(at.x, at.y);
    ui::SetCursorPos(at.x, at.y);
  }
}
