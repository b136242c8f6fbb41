/*
 * Passes status messages, notices and main-window requests to handlers that are installed at run
 * time, so callers need not know the window. Handlers are copied under servicesMutex and called
 * after it is released, which lets a handler call back into these functions without deadlock.
 * Notices, unlike plain messages, are queued until a sink exists and ShowStatusNotices has run.
 */
#include "shell/GlobalServices.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "shell/Globals.h"

namespace {

std::mutex servicesMutex;
std::function<void(const char*)> statusSink;
std::vector<std::string> pendingNotices;   // arrived before the sink
constexpr size_t kPendingNoticesMax = 16;
bool noticesShown = false;
std::function<void(MainWindowShow)> showHandler;

void ShowMainWindow(MainWindowShow how) {
  std::function<void(MainWindowShow)> handler;
  {
    std::lock_guard<std::mutex> lock(servicesMutex);
    handler = showHandler;
  }
  if (handler) handler(how);
}

}  // namespace

void StatusMessage(const char* format, ...) {
  std::function<void(const char*)> sink;
  {
    std::lock_guard<std::mutex> lock(servicesMutex);
    sink = statusSink;
  }
  // Without a sink the message is dropped, not queued.
  if (!sink || !format) return;
  char text[1000];
  va_list args;
  va_start(args, format);
  // Longer texts are cut to 999 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sink(text);
}

void SetStatusMessageSink(std::function<void(const char*)> sink) {
  std::lock_guard<std::mutex> lock(servicesMutex);
  statusSink = std::move(sink);
}

void StatusNotice(const std::string& text) {
  // Written before any queueing, so a notice that finds the queue full still reaches stderr.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::function<void(const char*)> sink;
  {
    std::lock_guard<std::mutex> lock(servicesMutex);
    sink = statusSink;
    // Test and queueing share one lock, so a notice cannot slip in behind the flush in
    // ShowStatusNotices and be stranded.
    if (!sink || !noticesShown) {
      if (pendingNotices.size() < kPendingNoticesMax) pendingNotices.push_back(text);
      return;
    }
  }
  sink(text.c_str());
}

void ShowStatusNotices() {
  std::function<void(const char*)> sink;
  std::string pending;
  {
    std::lock_guard<std::mutex> lock(servicesMutex);
    sink = statusSink;
    // Leaves noticesShown unset and the queue intact; the call must be repeated once a sink is
    // installed.
    if (!sink) return;
    noticesShown = true;
    // Joined into one message, as in "a; b", so that a later notice does not replace an earlier
    // one.
    for (const std::string& n : pendingNotices) pending += (pending.empty() ? "" : "; ") + n;
    pendingNotices.clear();
  }
  if (!pending.empty()) sink(pending.c_str());
}

void MinimizeMainWindow() { ShowMainWindow(MainWindowShow::Minimized); }
void MaximizeMainWindow() { ShowMainWindow(MainWindowShow::Maximized); }

void SetMainWindowShowHandler(std::function<void(MainWindowShow)> handler) {
  std::lock_guard<std::mutex> lock(servicesMutex);
  showHandler = std::move(handler);
}

void FatalError(const char* text) {
  // The message box comes first; the quit is posted once it returns.
  os::MessageBox(text ? text : "", "ERROR !!", os::MB_TASKMODAL | os::MB_ICONSTOP | os::MB_SETFOREGROUND | os::MB_OK);
  // A fatal error is not a normal end: whoever started the plotter must be able to tell.
  os::PostQuit(kFatalErrorExitCode);
}
