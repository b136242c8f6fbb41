#pragma once
// The quit request of the message loop and the hand-over of work to the GUI thread.
//
// PostQuit stands in for posting a quit message to the calling thread's queue: only the GUI
// thread's queue is read by a loop, so a request from any other thread is dropped (a fatal
// error on a serial thread shows its box and the program goes on). The loop takes the
// request with TakeQuitRequest; until then further requests keep the first exit code.
#include <functional>

namespace os {

void SetGuiThread();  // the calling thread is the GUI thread from now on
bool IsGuiThread();

// True when the request was taken (called on the GUI thread).
bool PostQuit(int exitCode);
bool QuitRequested();
bool TakeQuitRequest(int* exitCode);
// Called on the GUI thread by every accepted PostQuit, so the loop can wake up and end.
void SetQuitNotifier(std::function<void()> notifier);

// Runs task on the GUI thread: through the dispatcher the window layer installs (for Qt a
// queued call), or, until there is one, kept and handed to it when it comes.
using GuiDispatcher = std::function<void(std::function<void()> task)>;
void SetGuiDispatcher(GuiDispatcher dispatcher);
void PostToGuiThread(std::function<void()> task);
// Runs the kept tasks on the calling thread (a loop without a dispatcher calls this).
int RunPendingGuiTasks();

}  // namespace os
