#pragma once
// The password of a zipped data copy (template 28): what OK closes with is left in
// ZipPassword for the copy; any other way out leaves ZipPassword as it was.
#include "dialogs/MapDialog.h"

class TPassDlg : public TMapDialog {
 public:
  TPassDlg(TMapWindow* mapWindow, int resourceId = 28);
  ~TPassDlg() override;
  bool CanClose() override;

  ui::Edit PasswordEdit;
};
