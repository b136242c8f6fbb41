#pragma once
// The user-data layer of the chart window: the stored tracks, lines, zones, symbols and the
// route drawn over the chart in their fixed order (after the own track). GUI thread.
namespace ui { class DC; }

// Draws the layer into the chart window's DC or its memory picture (only while the main
// window is visible). The rows of a loaded route get their client points first.
void DrawUserData(ui::DC& dc);

// Lets the other layers draw a stored object and a label through the walk.
void InstallStoredObjectHooks();
