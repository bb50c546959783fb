#pragma once

#include <functional>

#include "vesk/ui/PropPage.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;

namespace vesk {

class PickObjectDialog;
class VeskItem;

// The base of the pages that show one object or observation: the item's
// calculation switch, a child sheet the page owns and places in one of its
// group boxes, and "Pick..." to move the sheet to another item of the same
// kind. The caption is the page's tab text.
class VeskObjectPropPage : public PropPage {
public:
  explicit VeskObjectPropPage(const QString& caption, QWidget* parent = nullptr);

  // Destroys the child, when there is one.
  virtual void DeleteChild();
  // Builds the child; the base has none.
  virtual void CreateChild() {}
  // With `create` the child is built first; the child goes into the group
  // and is shown.
  virtual void PlaceChild(QGroupBox* group, bool create);
  // The page takes another item; the base keeps none.
  virtual void SetObject(VeskItem* /*item*/) {}
  // Fills the members from the item and then the controls.
  virtual bool ToPage() { return true; }
  // The item shown; null for none.
  virtual VeskItem* Item() const { return nullptr; }
  // Writes a changed page into the item: true when there was nothing to
  // write or it was written; false, with a message, when the item refused.
  virtual bool UpdateItem() { return true; }
  // Reads the controls of a changed page, then UpdateItem; false when the
  // item refused (the page stays changed).
  bool OnApply() override;

  // "Pick...": the picker on the item. When the user picked another item
  // and the page is changed, the user is asked whether to apply the changes
  // first; Yes reads the controls and runs UpdateItem (its refusal ends the
  // pick) and the views refresh. Then the page counts as unchanged and the
  // sheet moves to the picked item (switchTo).
  void OnPick();

  // The calculation switch shows `on`, as the member the page applies,
  // without counting as a change of this page.
  void SetCalculation(bool on);

  QWidget* Child() const { return child_; }
  QCheckBox* CalculationBox() const { return calculationBox_; }
  QPushButton* PickButton() const { return pickButton_; }

  // How "Pick..." runs the picker; modally unless a test replaces it. True
  // for OK.
  std::function<bool(PickObjectDialog&)> runPicker;
  // Set by the sheet: all its pages show the item from now on.
  std::function<void(VeskItem&)> switchTo;

protected:
  // The calculation switch and "Pick..." in one row, for the page's layout.
  QHBoxLayout* SwitchesRow();
  // The page owns the child (null: none).
  void SetChild(QWidget* child) { child_ = child; }
  // The calculation switch.
  void DoDataExchange(Exchange direction) override;
  // The item takes part in the calculation as the switch says.
  void WriteCalculation(VeskItem& item) const;
  bool calculation_ = false;

private:
  QCheckBox* calculationBox_;
  QPushButton* pickButton_;
  QWidget* child_ = nullptr;
};

}  // namespace vesk
