#pragma once
// The dialogs' side of the chart window's dialog service: installs the dialogs, boxes and
// instrument bars as what the chart window opens. The application does this when it is made.
void InstallChartWindowDialogs();
