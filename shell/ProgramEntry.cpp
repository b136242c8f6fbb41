/*
 * Runs the program from start to exit: termination handling, settings, the helper process, the
 * application loop, then cleanup in a fixed order. Failed settings and a caught xmsg return -1,
 * other exceptions return 1, and a normal end returns the loop's result.
 */
#include "shell/ProgramEntry.h"

#include <cstdio>
#include <exception>

#include "platform/os/MessageBox.h"
#include "platform/os/Process.h"
#include "platform/os/Quit.h"
#include "platform/os/Signals.h"
#include "platform/os/Thread.h"
#include "platform/os/Xmsg.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/StartupSettings.h"
#include "shell/SwitchOff.h"

namespace {

// A 3D program still running after the loop gets half a second to end by itself.
void EndChildProgram(os::ProcessInfo& process) {
  // A process that has already ended costs no wait; two that are still running delay the exit by
  // about a second.
  if (os::ProcessExitCode(process) != os::kStillActive) return;
  os::Sleep(500);
  if (os::ProcessExitCode(process) == os::kStillActive) os::TerminateProcess(process, 1);
}

}  // namespace

int OwlMain(int, char**) {
  os::SetGuiThread();
  InstallTerminationHandling();
  // Comes before any process is started, so a failure here leaves nothing to end.
  if (!LoadStartupSettings()) return -1;

  os::StartProcess("Grelmo", GeneratorProcess);  // a missing generator changes nothing

  int result = 0;
  try {
    TheApp = new KavlonApp();
    result = TheApp->Run();
  } catch (const os::xmsg& e) {
    os::MessageBox(e.what(), "Exception", os::MB_TASKMODAL | os::MB_ICONSTOP | os::MB_OK);
    delete TheApp;
    TheApp = nullptr;
    return -1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ferolund: %s\n", e.what());
    return 1;
  } catch (...) {
    return 1;
  }

  EndChildProgram(GeneratorProcess);
  EndChildProgram(ViewerProcess);
  delete TheApp;
  TheApp = nullptr;
  // The handler stays installed until the application object is gone.
  os::RemoveTerminationHandler();
  return result;
}
