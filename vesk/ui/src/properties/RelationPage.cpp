/*
 * Shows a relation's two end names, its calculation switch and the standard deviation of the
 * relative position on three axes. SetObject only chooses the relation; ToPage then reads the
 * names and the flag into members, fills the grid and loads the controls from those members. The
 * calculation switch is the one value that UpdateItem writes back.
 */
#include "vesk/ui/properties/RelationPage.h"

#include <cstdio>

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/ui/FieldHelp.h"
#include "vesk/ui/GridCtrl.h"

namespace vesk {
namespace {

// Left-aligned in 15 places with six decimals: 0.0125 gives 0.012500 followed by seven blanks.
constexpr const char* stdDevFormat = "%-15.6lf";

}  // namespace

RelationPage::RelationPage(Relation& relation, QWidget* parent)
    : VeskObjectPropPage(tr("Relation"), parent),
      relation_(&relation),
      sourceEdit_(new QLineEdit(this)),
      targetEdit_(new QLineEdit(this)),
      grid_(new GridCtrl(this)) {
  sourceEdit_->setReadOnly(true);
  targetEdit_->setReadOnly(true);
  grid_->setMinimumHeight(100);
  sourceEdit_->setWhatsThis(field_help::SourceObject());
  targetEdit_->setWhatsThis(field_help::TargetObject());
  grid_->setWhatsThis(
      tr("The standard deviation of the relative position of the two objects on each axis, from "
         "the last calculation."));
  auto* ends = new QFormLayout;
  ends->addRow(tr("Source"), sourceEdit_);
  ends->addRow(tr("Target"), targetEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ends);
  layout->addWidget(grid_, 1);
  layout->addLayout(SwitchesRow());
  SetObject(&relation);
}

// An item that is null or no relation leaves the page without one; ToPage then returns false and
// leaves the controls as they are. The names are emptied so that those of the former relation do
// not stay behind.
void RelationPage::SetObject(VeskItem* item) {
  relation_ = item && item->IsRelation() ? static_cast<Relation*>(item) : nullptr;
  source_.clear();
  target_.clear();
}

VeskItem* RelationPage::Item() const { return relation_; }

bool RelationPage::ToPage() {
  if (!relation_) return false;
  const VeskItem* source = relation_->GetSource();
  const VeskItem* target = relation_->GetTarget();
  source_ = source ? source->GetName(0) : std::string();
  target_ = target ? target->GetName(0) : std::string();
  calculation_ = relation_->IsInCalculation();
  FillGrid();
  LoadControls();
  return true;
}

void RelationPage::FillGrid() {
  grid_->Setup(GridCtrl::elementDouble, 3, 1, stdDevFormat);
  std::vector<std::string> axes;
  for (int axis = 0; axis < 3; ++axis) axes.push_back(AxisLabel(axis, false));
  grid_->Fill({"std"}, axes, 1100, 650);
  for (int axis = 0; axis < 3; ++axis) {
    char text[64];
    // snprintf cuts a text that does not fit the 64 bytes and still ends it with a null.
    std::snprintf(text, sizeof text, stdDevFormat, relation_->relativeEllipse.sx[axis]);
    // Data rows count from 1, so axis 0 goes into row 1.
    grid_->SetRowTexts(axis + 1, {text});
  }
}

void RelationPage::DoDataExchange(Exchange direction) {
  VeskObjectPropPage::DoDataExchange(direction);
  // The names are read-only, so on the way back from the controls the base class has already read
  // all there is.
  if (direction != Exchange::toControls) return;
  sourceEdit_->setText(QString::fromStdString(source_));
  targetEdit_->setText(QString::fromStdString(target_));
}

// An unchanged page counts as success, so it does not hold up an apply. The document is told of
// the change before the flag is written, while the relation still has its old state.
bool RelationPage::UpdateItem() {
  if (!IsModified()) return true;
  if (!relation_) return false;
  if (CVeskDoc* document = GetCurrentDocument()) document->ModifyWithUndo(relation_, false);
  WriteCalculation(*relation_);
  return true;
}

}  // namespace vesk
