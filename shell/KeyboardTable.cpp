/*
 * Translates virtual-key codes into KeyCommand values without reading or changing program state,
 * so each result depends on the arguments alone. The pre-dispatch hook asks ChooseKeyTable which
 * table applies, passes the key to PickListKey or ChartKey, and acts on what comes back. A key
 * with no entry yields a default KeyCommand, whose action is None, and the hook then does nothing
 * for it.
 */
#include "shell/Keyboard.h"

#include "platform/ui/Message.h"

namespace {

// The main-keyboard digits repeat the cursor block in a numeric-pad layout.
constexpr unsigned Digit(int d) { return 0x30u + static_cast<unsigned>(d); }
constexpr unsigned kQ = 'Q', kW = 'W';

KeyCommand Do(KeyAction a, int arg = 0) { return {a, arg, {}}; }
KeyCommand PanTo(int x, int y) { return {KeyAction::Pan, 0, {x, y}}; }

}  // namespace

KeyTable ChooseKeyTable(bool pickListOpen, bool chartHasFocus, bool indexBoxOpen) {
  // Tested before the focus: with the list open over a focused chart, Up must move the selection
  // and not pan the chart.
  if (pickListOpen) return KeyTable::PickList;
  if (chartHasFocus || indexBoxOpen) return KeyTable::Chart;
  return KeyTable::None;
}

KeyCommand PickListKey(unsigned vk) {
  switch (vk) {
    case ui::VK_UP: case Digit(8): return Do(KeyAction::PickPrevious);
    case ui::VK_DOWN: case Digit(2): return Do(KeyAction::PickNext);
    case ui::VK_RETURN: case Digit(6): return Do(KeyAction::PickTake);
    case ui::VK_LEFT: case Digit(4): return Do(KeyAction::PickTakeReverse);
    case ui::VK_BACK: case ui::VK_DELETE: case ui::VK_OEM_PERIOD: return Do(KeyAction::PickClose);
    default: return {};
  }
}

KeyCommand ChartKey(unsigned vk) {
  // Letter key codes equal the capital letters whatever Shift does, so 'D' gives band argument 3.
  // W lies outside this range and supplies 7 in the switch.
  if (vk >= 'A' && vk <= 'G') return Do(KeyAction::Band, static_cast<int>(vk - 'A'));
  switch (vk) {
    case ui::VK_RETURN: return Do(KeyAction::LeftClick);
    case ui::VK_BACK: case ui::VK_ESCAPE: case ui::VK_DELETE: case ui::VK_OEM_PERIOD:
      return Do(KeyAction::AlarmAcknowledge);
    case ui::VK_PRIOR: case Digit(9): return Do(KeyAction::ZoomOutAtCursor);
    case ui::VK_NEXT: case Digit(3): return Do(KeyAction::ZoomInAtCursor);
    case ui::VK_HOME: case Digit(5): case Digit(7): return Do(KeyAction::AutoOn);
    case ui::VK_LEFT: case Digit(4): return PanTo(-512, 0);
    // Up carries a positive y, so these points count y upwards, unlike screen coordinates.
    case ui::VK_UP: case Digit(8): return PanTo(0, 360);
    case ui::VK_RIGHT: case Digit(6): return PanTo(512, 0);
    case ui::VK_DOWN: case Digit(2): return PanTo(0, -360);
    case ui::VK_INSERT: return Do(KeyAction::GotoPosition);
    case ui::VK_END: case Digit(1): return Do(KeyAction::SelectRoute);
    case ui::VK_MULTIPLY: return Do(KeyAction::NextColourScheme);
    case kW: return Do(KeyAction::Band, 7);
    case ui::VK_ADD: return Do(KeyAction::ZoomKeyIn);
    case ui::VK_SUBTRACT: return Do(KeyAction::ZoomKeyOut);
    case ui::VK_F1: return Do(KeyAction::KeyHelp);
    case ui::VK_F1 + 1: return Do(KeyAction::Freeze);
    case ui::VK_F1 + 2: return Do(KeyAction::PlaceNames);
    case ui::VK_F1 + 3: return Do(KeyAction::TrackRecording);
    // The key code travels as the argument because StartStopMark compares it with 118: F7 also
    // starts recording, F6 just sets marks.
    case ui::VK_F1 + 5: case ui::VK_F1 + 6: return Do(KeyAction::StartStopMark, static_cast<int>(vk));
    // The code becomes SymbolIndex while the mark is placed, so Q places symbol 81 and F5 symbol
    // 116.
    case kQ: case ui::VK_F1 + 4: case ui::VK_F1 + 8: case ui::VK_F1 + 9: case ui::VK_F1 + 10: case ui::VK_F1 + 11:
      return Do(KeyAction::EventMarkUnderWay, static_cast<int>(vk));
    case ui::VK_DIVIDE: case ui::VK_F1 + 7: return Do(KeyAction::EventMarkCurrent);
    default: return {};
  }
}
