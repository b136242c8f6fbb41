#include "shell/KavlonApp.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include "platform/os/Library.h"
#include "platform/os/Quit.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"

namespace {
int argcStore = 1;
char argv0[] = "ferolund";
char* argvStore[] = {argv0, nullptr};
}  // namespace

// The plain application and loop the program runs until the window layer's application
// object takes this place.
KavlonApp::KavlonApp() : app_(new QApplication(argcStore, argvStore)) {
  os::SetGuiDispatcher([app = app_](std::function<void()> task) {
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  });
  os::SetQuitNotifier([app = app_] {
    QMetaObject::invokeMethod(app, [] {
      int code = 0;
      if (os::TakeQuitRequest(&code)) QApplication::exit(code);
    }, Qt::QueuedConnection);
  });
}

KavlonApp::~KavlonApp() {
  // The reader threads call the station link: stop them before it goes.
  CloseSerialPorts();
  LinkPresent.store(0);
  _BLPutRx.store(nullptr);
  _DLGetRx = nullptr;
  os::FreeLibrary(LinkLibrary);
  os::SetQuitNotifier(nullptr);
  os::SetGuiDispatcher(nullptr);
  delete app_;
}

int KavlonApp::Run() {
  QWidget frame;
  frame.setWindowTitle(QString::fromLatin1(WindowTitle));
  frame.resize(800, 600);
  frame.show();
  // A quit asked for before the loop (a port that failed at start) ends it at once.
  QTimer::singleShot(0, app_, [] {
    int code = 0;
    if (os::TakeQuitRequest(&code)) QApplication::exit(code);
  });
  return QApplication::exec();
}
