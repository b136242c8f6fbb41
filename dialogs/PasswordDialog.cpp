#include "dialogs/PasswordDialog.h"

#include <cstring>

#include "dialogs/TextHelpers.h"
#include "userdata/Backup.h"

// 13 characters and the terminating zero.
TPassDlg::TPassDlg(TMapWindow* mapWindow, int resourceId) : TMapDialog(mapWindow, resourceId), PasswordEdit(this, 2802, 14) {}

TPassDlg::~TPassDlg() { ReleaseDialogCursor(); }

bool TPassDlg::CanClose() {
  // The copy's files are single-byte text: the password is kept as such, within the field.
  const std::string bytes = Utf8ToCp1252(PasswordEdit.GetText());
  const size_t n = std::min(bytes.size(), sizeof ZipPassword - 1);
  std::memset(ZipPassword, 0, sizeof ZipPassword);
  std::memcpy(ZipPassword, bytes.data(), n);
  return true;
}
