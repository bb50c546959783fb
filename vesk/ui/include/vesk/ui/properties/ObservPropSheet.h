#pragma once

#include <vector>

#include "vesk/ui/PropSheet.h"

namespace vesk {

class EllipsePage;
class Observation;
class VeskObjectPropPage;

// The properties of one observation: a page per component, in the order of
// its component list (a direction has "horizontal angle" and "vertical
// angle"), sharing one calculation switch; a relation has its "Relation"
// page and its relative error ellipse at the midpoint of its ends. It writes
// into the observation only when applied; "Pick..." moves it to another
// observation of the same type without closing.
class ObservPropSheet : public PropSheet {
public:
  explicit ObservPropSheet(Observation& observation, QWidget* parent = nullptr);

  // Every page shows the observation from now on.
  void SetItem(Observation& observation);
  // The sheet moves to the observation of the context (an Observation; null:
  // it stays), the title names the observation and the pages reload.
  void Refresh(void* context) override;
  int* LastPageIndex() override;
  // The pages apply, then every view of the document refreshes.
  bool OnApply() override;

  Observation& GetObservation() const { return *observation_; }
  // The pages that show the observation itself: one per component, or the
  // relation page.
  const std::vector<VeskObjectPropPage*>& ItemPages() const { return itemPages_; }
  // A relation's ellipse page; null for other observations.
  EllipsePage* Ellipse() const { return ellipse_; }

private:
  void AddItemPage(VeskObjectPropPage* page);
  // The switch is one for the whole observation: a click shows on every page.
  void ShareCalculation(bool on);

  Observation* observation_;
  std::vector<VeskObjectPropPage*> itemPages_;
  EllipsePage* ellipse_ = nullptr;
};

}  // namespace vesk
