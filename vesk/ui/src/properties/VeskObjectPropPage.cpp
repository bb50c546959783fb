/*
 * Base of the pages that show one network item: it supplies the calculation switch, the Pick
 * button and the steps of an apply. Derived pages name their item through Item and write it in
 * UpdateItem. The switch's state passes from the box through calculation_ to the item's flag.
 * Picking another item settles pending changes first and then hands the item to switchTo, which
 * the owning sheet sets.
 */
#include "vesk/ui/properties/VeskObjectPropPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/ui/ObjectDialogs.h"
#include "vesk_resources_strings.h"

namespace vesk {

VeskObjectPropPage::VeskObjectPropPage(const QString& caption, QWidget* parent)
    : PropPage(caption, parent),
      runPicker([](PickObjectDialog& picker) { return picker.exec() == QDialog::Accepted; }),
      calculationBox_(new QCheckBox(tr("&Calculation"), this)),
      pickButton_(new QPushButton(tr("Pick..."), this)) {
  calculationBox_->setWhatsThis(
      tr("Whether the item takes part in a calculation. An object takes part when this is on and "
         "an observation that takes part ends at it."));
  pickButton_->setWhatsThis(
      tr("Shows another item of the network on this sheet; changes not applied yet are offered "
         "first."));
  connect(calculationBox_, &QCheckBox::clicked, this, &PropPage::OnChange);
  connect(pickButton_, &QPushButton::clicked, this, [this] { OnPick(); });
}

QHBoxLayout* VeskObjectPropPage::SwitchesRow() {
  auto* row = new QHBoxLayout;
  row->addWidget(calculationBox_);
  row->addStretch();
  row->addWidget(pickButton_);
  return row;
}

// The pointer is cleared so that a second call does nothing and PlaceChild sees that there is no
// child.
void VeskObjectPropPage::DeleteChild() {
  delete child_;
  child_ = nullptr;
}

// Can be called repeatedly: the layout is made once, and a child already in it is not added again.
void VeskObjectPropPage::PlaceChild(QGroupBox* group, bool create) {
  if (create) CreateChild();
  if (!child_ || !group) return;
  if (!group->layout()) new QVBoxLayout(group);
  if (group->layout()->indexOf(child_) < 0) group->layout()->addWidget(child_);
  if (create) child_->show();
}

// The steps build on each other: a failure in the base class or in UpdateItem ends the apply
// before EndApply.
bool VeskObjectPropPage::OnApply() {
  if (!PropPage::OnApply()) return false;
  if (!UpdateItem()) return false;
  return EndApply(0);
}

void VeskObjectPropPage::DoDataExchange(Exchange direction) {
  if (direction == Exchange::toControls)
    calculationBox_->setChecked(calculation_);
  else
    calculation_ = calculationBox_->isChecked();
}

// Sets member and box together without marking the page as modified, because setChecked does not
// emit clicked.
void VeskObjectPropPage::SetCalculation(bool on) {
  calculation_ = on;
  calculationBox_->setChecked(on);
}

// Changes this one bit and leaves the item's other flags as they are.
void VeskObjectPropPage::WriteCalculation(VeskItem& item) const {
  if (calculation_)
    item.flags |= VeskItem::flagInCalculation;
  else
    item.flags &= ~VeskItem::flagInCalculation;
}

// A cancelled dialog, no item or the same item leaves the page and its pending changes alone.
void VeskObjectPropPage::OnPick() {
  VeskItem* current = Item();
  if (!current) return;
  PickObjectDialog picker(current, this);
  if (!runPicker(picker)) return;
  VeskItem* picked = picker.Item();
  if (!picked || picked == current) return;
  if (IsModified()) {
    const std::string question =
        FormatModelString(vesk_resources::IDS_APPLY_CHANGES_TO, {current->GetDisplayName(0)});
    const int answer = ui::service().messageBox(
        question, ModelString(vesk_resources::IDS_APP_TITLE), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
      // This path does not go through OnApply, so the controls must be read here before UpdateItem
      // writes the item. If that fails, the page stays on its item with the changes still pending.
      DoDataExchange(Exchange::fromControls);
      if (!UpdateItem()) return;
      if (CVeskDoc* document = GetCurrentDocument())
        document->UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
    }
  }
  // After No the changes are dropped, after Yes they are written; either way the next item must
  // not start out as modified.
  ClearModified();
  if (switchTo) switchTo(*picked);
}

}  // namespace vesk
