#pragma once
// The wait cursor for the time of a view change or a composition; the previous cursor comes
// back when it ends.
#include "platform/ui/Cursor.h"

namespace chartwin {

class WaitCursor {
 public:
  WaitCursor() { ui::Cursor().SetWaitCursor(true); }
  ~WaitCursor() { ui::Cursor().SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace chartwin
