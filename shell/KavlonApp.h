#pragma once
// The application object: owns the Qt application and runs its message loop.
class QApplication;

class KavlonApp {
 public:
  KavlonApp();
  ~KavlonApp();
  int Run();

 private:
  QApplication* app_;
};
