/*
 * Stands in for the running application in tests. FakeAppHost installs itself as the global host
 * when constructed; model code then reaches it through the AppHost interface, and its calls are
 * recorded in public fields or answered from fields the test has set. FakeView does the same for a
 * single view. Views, documents and items are held as plain pointers, so the test owns them and
 * must keep them alive while they are used.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk::test {

// A view that records what it is told.
class FakeView : public AppView {
public:
  FakeView(int code, CVeskDoc* document, int number = 0, int plane = 0)
      : code_(code), document_(document), number_(number), plane_(plane) {}
  int ViewTypeCode() const override { return code_; }
  CVeskDoc* GetDocument() const override { return document_; }
  int WindowNumber() const override { return number_; }
  int GetPlane() const override { return plane_; }
  void SetRedrawSuppressed(bool suppressed) override { redrawSuppressed = suppressed; }
  void SetCaption(std::string_view text) override { caption = text; }

  bool redrawSuppressed = false;
  std::string caption;

private:
  int code_;
  CVeskDoc* document_;
  int number_;
  int plane_;
};

// An application host with scripted views and sheet answers, installed for
// its lifetime.
class FakeAppHost : public AppHost {
public:
  FakeAppHost() { SetAppHost(this); }
  // Installs null, not an earlier host, so keep only one of these alive at a time.
  ~FakeAppHost() override { SetAppHost(nullptr); }

  AppView* GetActiveView() const override { return activeView; }
  // Only moves the pointer: the view need not be in views, and that list stays as it is.
  void ActivateView(AppView* view) override { activeView = view; }
  // Matches documents by address and keeps the order of views, whose entries must not be null.
  std::vector<AppView*> GetViews(const CVeskDoc& document) const override {
    std::vector<AppView*> result;
    for (AppView* view : views)
      if (view->GetDocument() == &document) result.push_back(view);
    return result;
  }
  CVeskDoc* GetEmbeddedDrawingDocument() const override { return embeddedDocument; }
  void NotifyMainFrame(int wParam, int lParam) override {
    notifications.push_back({wParam, lParam});
  }
  void ShowStatusMessage(std::string_view text) override { statusMessages.emplace_back(text); }
  // Only the percentage is kept; the text is dropped.
  void SetProgress(double percent, std::string_view) override { progress.push_back(percent); }
  void StoreDefaultParameterFile() override { ++parameterFilesStored; }
  void Open3DProperties(int position) override { opened3D.push_back(position); }
  bool RunSettingsSheet() override {
    // Read while the sheet is "open", so a test can see a mode that the caller sets only around
    // this call. -1 means that no document was set, while the initial -2 means that the sheet
    // never ran.
    sheetActionMode = document ? document->GetActionMode() : -1;
    return acceptSheets;
  }
  bool RunItemPropertySheet(const std::vector<VeskItem*>& items, PlayGround* frame, int,
                            int) override {
    sheetItems = items;
    sheetFrame = frame;
    // The frame serves as the parameter block itself; without one the current document's block is
    // asked for. The unit is copied now, so later changes to the block don't alter the record.
    const ParameterBlock* block = frame ? frame : GetParameterBlock(GetCurrentDocument());
    sheetUnit = block ? block->lengthUnit : -1;
    return acceptSheets;
  }
  bool RunObjectSheet(VeskItem&) override {
    // Counted before answering, so a refused sheet counts as well.
    ++objectSheets;
    return acceptSheets;
  }
  bool RunObservationSheet(VeskItem&) override {
    ++observationSheets;
    return acceptSheets;
  }
  bool RunObservationDialog(int value, VeskItem* observation) override {
    observationDialogs.push_back({value, observation});
    return acceptSheets;
  }

  std::vector<AppView*> views;
  AppView* activeView = nullptr;
  CVeskDoc* embeddedDocument = nullptr;
  CVeskDoc* document = nullptr;  // whose action mode the settings sheet sees
  // One switch answers all the sheets and the observation dialog; set it to false to play a user
  // who cancels.
  bool acceptSheets = true;

  std::vector<std::pair<int, int>> notifications;
  std::vector<std::string> statusMessages;
  std::vector<double> progress;
  std::vector<int> opened3D;
  std::vector<VeskItem*> sheetItems;
  // The frame the item sheet was given and the unit of the block in force.
  PlayGround* sheetFrame = nullptr;
  int sheetUnit = -1;
  int sheetActionMode = -2;
  int parameterFilesStored = 0;
  int objectSheets = 0;
  int observationSheets = 0;
  std::vector<std::pair<int, VeskItem*>> observationDialogs;
};

}  // namespace vesk::test
