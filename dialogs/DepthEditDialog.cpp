#include "dialogs/DepthEditDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/ui/Cursor.h"
#include "shell/Globals.h"
#include "userdata/SeabedGrid.h"

TDepthEditDlg::TDepthEditDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId), depth_(this, kDepth, 7), spin_(this, kDepthSpin) {}

void TDepthEditDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  ui::GetCursorPos(saved_);
  const ui::Rect own = GetWindowRect();
  const int chartW = ChartWindowRect.right - ChartWindowRect.left;
  const int chartH = ChartWindowRect.bottom - ChartWindowRect.top;
  // Near the right or bottom edge the dialog moves in far enough to stay wholly inside the
  // chart window, however large the font makes it.
  const int x = std::min(saved_.x + 4, chartW - std::max(60, own.Width()));
  const int y = std::min(saved_.y + 34, chartH - std::max(13, own.Height()));
  SetWindowPos(x, y, own.Width(), own.Height(), ui::SWP_NOSIZE | ui::SWP_NOZORDER);
  depth_.SetText(std::to_string(EditedDepth));
  spin_.SetRange(0, 2000);
  spin_.SetBuddy(&depth_);
  ParkCursorOnButton(*this, 1, 7, 5, true);
}

bool TDepthEditDlg::CanClose() {
  const std::string text = depth_.GetText().substr(0, 6);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Text that holds no number leaves the sounding as it was: read as 0 it would delete it.
  if (end != text.c_str() && std::isfinite(value))
    EditedDepth = static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
  MouseMode = 0;
  ui::ClipCursor(nullptr);
  ui::SetCursorPos(saved_.x, saved_.y);
  return true;
}

void TDepthEditDlg::CmDelete() {
  EditedDepth = -1;
  EndDialog(2);
  ui::ClipCursor(nullptr);
  // The dialog is gone: the chart's mouse must leave dialog mode too.
  MouseMode = 0;
}

void TDepthEditDlg::EvCommand(int id, int notifyCode) {
  if (id == kDelete && notifyCode == ui::BN_CLICKED) {
    CmDelete();
    return;
  }
  if (id == 2 && notifyCode == ui::BN_CLICKED) {
    // Escape keeps the sounding but must not leave the pointer held or the mouse in dialog mode.
    ui::ClipCursor(nullptr);
    MouseMode = 0;
  }
  TMapDialog::EvCommand(id, notifyCode);
}

void RunDepthEditDialog(TMapWindow* mapWindow) {
  TDepthEditDlg dialog(mapWindow);
  dialog.Execute();
}
