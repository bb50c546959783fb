#pragma once

#include <functional>

#include <QTabWidget>

#include "vesk/model/items/StdDevModel.h"

namespace vesk {

class StdDevTabbedPage;

// A small tabbed child window that edits one standard-deviation model, one
// tab per way of giving it: "Fixed", and unless the model is for a height
// difference "Ramp" and "Function" (of a distance or an angle), or for the
// weights record (kind -1) "Weights" alone. The tabs edit a copy of the
// model, its values rounded to what the tabs show (six decimals); FromSheet
// hands the copy back. The page holding the sheet hears of every edit.
class StdDevTabbedSheet : public QTabWidget {
public:
  // `componentKind` is the measurement kind the model belongs to (1 distance,
  // 2 and 3 angles, 4 height difference), which chooses the tabs; `model` is
  // borrowed and may be null (no tabs).
  StdDevTabbedSheet(int componentKind, StdDevModel* model, QWidget* parent = nullptr);

  // The copy goes back into the previous model, then the tabs are built anew
  // for the model, filled from it, and the tab of its kind is made current.
  // A kind the tabs do not offer leaves the first tab current and the kind
  // as it is.
  void SetModel(int componentKind, StdDevModel* model);
  // The model into the copy and the tabs.
  void ToSheet();
  // The copy into the model.
  void FromSheet();

  // Called after each edit on a tab, the copy already holding it.
  void SetEditedHandler(std::function<void()> handler) { edited_ = std::move(handler); }
  void ReportEdit();

  StdDevModel* Model() const { return model_; }
  StdDevModel& Copy() { return copy_; }
  bool IsRebuilding() const { return rebuilding_; }
  StdDevTabbedPage* Page(int index) const;
  // The current tab shows the copy again.
  void RefreshActivePage();

  // The first standard deviation of the model's kind that is negative, as
  // the tabs name it ("Value", "Constant1", ...); empty when none is.
  static QString NegativeStdDevField(const StdDevModel& model);
  // A copy that holds a negative standard deviation is refused: a message
  // names the field and its value, the tab of the copy's kind becomes
  // current and the field takes the focus. Whether it was refused.
  bool RefuseNegativeStdDev();

private:
  void RemovePages();
  void AddPages(int componentKind);
  int IndexOfKind(int kind) const;

  StdDevModel* model_ = nullptr;
  StdDevModel copy_;
  bool rebuilding_ = false;
  std::function<void()> edited_;
};

}  // namespace vesk
