#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/items/Object.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {

// The application as the views see it: the views of the test and the status
// panes they write.
class ViewHost : public AppHost {
public:
  AppView* GetActiveView() const override { return active; }
  void ActivateView(AppView* view) override { active = view; }
  std::vector<AppView*> GetViews(const CVeskDoc& document) const override;
  void NotifyMainFrame(int, int) override {}
  void ShowStatusMessage(std::string_view) override {}
  bool SetPaneText(int paneId, std::string_view text) override {
    panes[paneId] = std::string(text);
    return true;
  }
  void Open3DProperties(int) override {}
  bool RunSettingsSheet() override { return false; }
  bool RunItemPropertySheet(const std::vector<VeskItem*>& items, PlayGround*, int, int) override {
    return itemSheet && itemSheet(items);
  }
  bool RunObjectSheet(VeskItem& object) override {
    objectSheets.push_back(&object);
    return false;
  }
  bool RunObservationSheet(VeskItem&) override { return false; }
  bool RunObservationDialog(int value, VeskItem* source) override {
    observationDialogs.emplace_back(value, source);
    return false;
  }

  AppView* active = nullptr;
  std::vector<AppView*> views;
  std::map<int, std::string> panes;
  // The sheets and dialogs asked for, in order.
  std::vector<VeskItem*> objectSheets;
  std::vector<std::pair<int, VeskItem*>> observationDialogs;
  // Plays the item property sheet on the items: its answer; none cancels.
  std::function<bool(const std::vector<VeskItem*>&)> itemSheet;
};

// A document whose frame spans 0..100 on every axis, shown in a plan view
// of 400 x 300 client pixels with the host installed.
class ViewTest : public ::testing::Test {
protected:
  ViewTest();
  ~ViewTest() override;

  // A named object of the class at (x, y, z), added to the network.
  template <class Kind>
  Object* Add(const std::string& name, double x, double y, double z = 0.0);
  // A view of the document, shown and sized like the first one.
  std::unique_ptr<CVeskView> NewView();
  // Where the object's position lies in the view's picture.
  QPoint ClientPointOf(const CVeskView& view, const VeskItem& item) const;

  ViewHost host;
  CVeskDoc document;
  std::unique_ptr<CVeskView> view;
};

// The document file as a save would write it.
std::vector<std::uint8_t> SavedBytes(CVeskDoc& document);
// Pixels of the colour within the rectangle (clipped to the image).
int CountColour(const QImage& image, const QRect& area, QRgb colour);
// Pixels in which two pictures of one size differ.
int DifferingPixels(const QImage& a, const QImage& b);

}  // namespace vesk::test
