#pragma once

#include "vesk/model/host/AppHost.h"

namespace vesk {

class CVeskApp;

// The application as model code sees it: the views of the documents'
// windows, the main frame's status bar, progress bar and refresh, and the
// sheets. The settings sheet, the item property sheet and the object sheet run
// over the main frame and the 3-D properties sheet shows modeless; the
// observation sheet is not built yet: it answers "cancelled" and says so in
// the trace.
class ApplicationHost : public AppHost {
public:
  explicit ApplicationHost(CVeskApp& app) : app_(app) {}

  AppView* GetActiveView() const override;
  void ActivateView(AppView* view) override;
  std::vector<AppView*> GetViews(const CVeskDoc& document) const override;
  CVeskDoc* GetEmbeddedDrawingDocument() const override;

  void NotifyMainFrame(int wParam, int lParam) override;
  void ShowStatusMessage(std::string_view text) override;
  void ShowCalculationStatus(const CVeskDoc* document, std::string_view text, std::string_view whole) override;
  bool SetPaneText(int paneId, std::string_view text) override;
  void SetProgress(double percent, std::string_view text) override;
  void StoreDefaultParameterFile() override;
  bool Position3DFrame(CVeskDoc* document) override;

  void Open3DProperties(int position) override;
  bool RunSettingsSheet() override;
  bool RunItemPropertySheet(const std::vector<VeskItem*>& items, PlayGround* frame, int option1,
                            int option2) override;
  bool RunObjectSheet(VeskItem& object) override;
  bool RunObservationSheet(VeskItem& observation) override;
  bool RunObservationDialog(int value, VeskItem* observation) override;

private:
  CVeskApp& app_;
};

}  // namespace vesk
