// The plotter exactly as the program entry starts it, with one watcher: when the first paint
// of a window has been handled, a byte goes to the file descriptor named by
// FEROLUND_FIRST_FRAME_FD and the process ends at once.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <unistd.h>

#include "shell/ProgramEntry.h"

namespace {

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && qobject_cast<QWidget*>(watched)) {
      seen_ = true;
      // Runs once the paint (and the paints queued with it) are done.
      QTimer::singleShot(0, [] {
        if (const char* fd = std::getenv("FEROLUND_FIRST_FRAME_FD")) {
          const char done = 1;
          (void)!::write(std::atoi(fd), &done, 1);
        }
        ::_exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

void InstallWatcher() { QCoreApplication::instance()->installEventFilter(new FirstPaint); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWatcher)

int main(int argc, char** argv) { return OwlMain(argc, argv); }
