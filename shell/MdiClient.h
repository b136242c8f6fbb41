#pragma once
// The MDI client of the main frame: the chart-band and colour-scheme commands.
#include <memory>

#include "platform/ui/Frame.h"

class TMapWindow;

class KavlonMDIClient : public ui::MDIClient {
 public:
  KavlonMDIClient();
  ~KavlonMDIClient() override;
  void SetupWindow() override;
  void CmChartBand(int id);
  void CeChartBand(ui::CommandEnabler& ce);
  // A command id 102..105 or a bare scheme number 0..3 (the scheme key).
  void CmColourScheme(int id);
  void EvMDIDestroy(ui::Window* child) override;
  void CleanupWindow() override;

  TMapWindow* ChartWindow = nullptr;  // the chart window while it exists

 private:
  // The chart window object outlives its window until the client goes (its destructor saves
  // the settings and closes the user database) or a band command makes a new one.
  std::unique_ptr<TMapWindow> chartWindowObject_;
};

// The ten system colours of a scheme, in the order they are set.
extern const int kSchemeElements[10];
extern const ui::COLORREF kSchemeColours[4][10];
