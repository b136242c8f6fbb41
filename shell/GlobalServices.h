#pragma once
// The small shell services that many parts of the program call: the status-bar message
// line, minimising and maximising the main window and the one fatal-error path. Each sends to
// what the application installed, so this unit needs nothing of the subsystems that call it
// (switching off, which does, is in shell/SwitchOff.h).
#include <functional>
#include <string>

// Formats like printf into at most 999 characters and shows the text in the message area of
// the status bar. Dropped while the frame has not installed its sink.
void StatusMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The frame installs where the text goes (empty: dropped again).
void SetStatusMessageSink(std::function<void(const char* text)> sink);
// A message the navigator must see even when it arises before the chart is on the screen
// (the start-up settings, the chart folder): kept until ShowStatusNotices, shown at once
// after it. Also written to standard error, for a headless start.
void StatusNotice(const std::string& text);
// Shows the notices kept so far in the status line, one after the other in one text, and
// from then on every notice at once. The chart timer calls it when the liability warning has
// been answered, when the navigator first looks at the chart.
void ShowStatusNotices();

enum class MainWindowShow { Minimized, Maximized };
void MinimizeMainWindow();
void MaximizeMainWindow();
// The application installs how its main window is shown (empty: the calls do nothing).
void SetMainWindowShowHandler(std::function<void(MainWindowShow)> handler);

// Shows text in a box captioned "ERROR !!" and asks the message loop to end with exit
// status 1. Returns to the caller, which goes on. Called on a thread other than the GUI
// thread it only shows the box: no loop reads that thread's quit request.
void FatalError(const char* text);
inline constexpr int kFatalErrorExitCode = 1;
