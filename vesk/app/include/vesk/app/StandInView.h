#pragma once

#include <memory>

#include <QWidget>

#include "vesk/model/AppHost.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/PlanViewObserver.h"

namespace vesk {

// The view of a document's window until the plan view is built: it shows
// what the network holds, answers as the document's 2-D view (code 0) and
// collects the results of the document's calculations.
class StandInView : public QWidget,
                    public AppView,
                    public PlanViewObserver,
                    public DocumentObserver {
public:
  StandInView(CVeskDoc& document, QWidget* parent);
  ~StandInView() override;
  StandInView(const StandInView&) = delete;
  StandInView& operator=(const StandInView&) = delete;

  // AppView
  int ViewTypeCode() const override { return view2D; }
  CVeskDoc* GetDocument() const override { return &document_; }
  int WindowNumber() const override { return windowNumber_; }
  void SetWindowNumber(int number) override { windowNumber_ = number; }
  void SetCaption(std::string_view text) override;

  // PlanViewObserver
  std::vector<VeskItem*> GetSelection() const override { return {}; }
  void SetSelection(const std::vector<VeskItem*>&) override {}
  void ReturnToSelectMode(bool modified) override;
  void InvalidateView() override { update(); }
  void SetPlane(int) override {}
  void ScrollToDevicePoint(DevicePoint) override {}
  bool IsFrameVisible() const override;
  void ShowFrame(bool show) override;
  void CloseFrame() override;
  void UpdateFrameTitle() override;
  void PostCalculationFinished(bool success) override;

  // DocumentObserver
  void OnUpdate(int hint, VeskObject* object) override;

  // What the view shows: the document's title and counts of its items.
  QString Summary() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* Frame() const;

  CVeskDoc& document_;
  int windowNumber_ = 0;
  // Cleared when the view goes; read by what a worker posted for it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vesk
