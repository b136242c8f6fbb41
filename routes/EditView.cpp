/*
 * Holds the shared pointer to the edited view, null at start.
 */
#include "routes/EditView.h"

TEditView* TheEditView = nullptr;
