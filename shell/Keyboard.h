#pragma once
// The program's keyboard: no menus and no accelerators; the application's pre-dispatch hook
// turns every key the navigator uses into a chart action. The key tables are pure functions so
// that what a key does can be read (and tested) apart from the window that acts on it.
#include "platform/chart/GeoTypes.h"

enum class KeyAction {
  None,
  // The pick list of stored objects
  PickPrevious, PickNext, PickTake, PickTakeReverse, PickClose,
  // The chart
  LeftClick,          // a click at the pointer, only while a click-driven action is under way
  AlarmAcknowledge,
  ZoomOutAtCursor, ZoomInAtCursor,
  AutoOn,
  Pan,                // centre on the window point `pan`
  GotoPosition,
  SelectRoute,
  NextColourScheme,
  Band,               // LevelRequest := arg (0..6 the bands A..G, 7 the world)
  ZoomKeyIn, ZoomKeyOut,
  KeyHelp,
  Freeze,
  PlaceNames,
  TrackRecording,
  StartStopMark,      // arg: the key (F6 117, F7 118)
  EventMarkUnderWay,  // arg: the event key placed as the symbol; only with the ship making way
  EventMarkCurrent,   // the current symbol, whatever the speed
};

struct KeyCommand {
  KeyAction action = KeyAction::None;
  int arg = 0;
  chart::Point pan{};
};

// Which table a key-down goes to: the pick list takes every key while it is open; otherwise
// the chart keys act with the focus on the chart window or while the index-line box is open.
enum class KeyTable { None, PickList, Chart };
KeyTable ChooseKeyTable(bool pickListOpen, bool chartHasFocus, bool indexBoxOpen);

KeyCommand PickListKey(unsigned virtualKey);
KeyCommand ChartKey(unsigned virtualKey);

// Back to the start of a run for the F6/F7 start and stop marks (tests call it between cases).
void ResetStartStopMarks();
