#pragma once
// SIGTERM and SIGINT (session logout, Ctrl-C) as a request to end in order. The signal
// handler only wakes a watcher thread; the watcher calls the installed handler once per
// signal received, on its own thread, and the shell hands the work to the GUI thread.
#include <functional>

namespace os {

// Installs the signal handlers and the watcher (once; later calls replace the handler).
void InstallTerminationHandler(std::function<void(int signal)> handler);
// Stops the watcher and restores the default dispositions.
void RemoveTerminationHandler();

}  // namespace os
