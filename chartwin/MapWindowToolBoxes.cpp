#include "chartwin/MapWindow.h"

// The line and symbol boxes are opened from the stored-object dialogs as well as from the
// tool bar.
void TMapWindow::OpenLineToolBox() {}
void TMapWindow::OpenSymbolToolBox() {}
