/*
 * Shows one observation: a relation gets a relation page and an ellipse page, while another
 * observation gets one measurement page for each of its components. The item pages all edit the
 * same observation, so their calculation boxes are kept equal and a switch to another item goes to
 * all of them. Refresh is the way in for such a switch: it calls SetItem if the observation
 * differs, then reloads the pages and the title.
 */
#include "vesk/ui/properties/ObservPropSheet.h"

#include <QCheckBox>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/ui/properties/EllipsePage.h"
#include "vesk/ui/properties/MeasurementPage.h"
#include "vesk/ui/properties/RelationPage.h"

namespace vesk {

ObservPropSheet::ObservPropSheet(Observation& observation, QWidget* parent)
    : PropSheet(parent), observation_(&observation) {
  if (observation.IsRelation()) {
    AddItemPage(new RelationPage(static_cast<Relation&>(observation)));
    ellipse_ = new EllipsePage;
    AddPage(ellipse_);
  } else {
    for (const auto& component : observation.GetComponentList())
      AddItemPage(new MeasurementPage(component->kind, observation));
  }
  SetItem(observation);
}

void ObservPropSheet::AddItemPage(VeskObjectPropPage* page) {
  AddPage(page);
  itemPages_.push_back(page);
  // The item is cast to Observation first because Refresh takes a void* and casts it back to
  // exactly that type.
  page->switchTo = [this](VeskItem& item) {
    if (item.IsObservation()) Refresh(&static_cast<Observation&>(item));
  };
  // QCheckBox emits clicked for the user's clicks but not for setChecked, so sharing the state
  // with the other pages does not come back here.
  connect(page->CalculationBox(), &QCheckBox::clicked, this,
          [this](bool on) { ShareCalculation(on); });
}

void ObservPropSheet::ShareCalculation(bool on) {
  for (VeskObjectPropPage* page : itemPages_) page->SetCalculation(on);
}

void ObservPropSheet::SetItem(Observation& observation) {
  observation_ = &observation;
  SetContext(observation_);
  // What was changed on a page belonged to the observation shown before.
  for (VeskObjectPropPage* page : itemPages_) {
    page->ClearModified();
    page->SetObject(observation_);
  }
  // Only a sheet built for a relation has an ellipse page, and the cast below needs the new item
  // to be a relation too.
  if (ellipse_ && observation.IsRelation())
    ellipse_->SetData(static_cast<Relation&>(observation).relativeEllipse,
                      observation.GetMidLocation(), CurrentParameterBlock().relEllipseColour);
}

void ObservPropSheet::Refresh(void* context) {
  if (context && context != observation_) SetItem(*static_cast<Observation*>(context));
  for (VeskObjectPropPage* page : itemPages_) page->ToPage();
  const Observation& observation = *observation_;
  setWindowTitle(tr("Properties for %1 %2")
                     .arg(QString::fromStdString(ItemDescription(observation)),
                          QString::fromStdString(observation.GetDisplayName(0))));
}

int* ObservPropSheet::LastPageIndex() {
  static int last = -1;
  return &last;
}

bool ObservPropSheet::OnApply() {
  const bool all = PropSheet::OnApply();
  if (CVeskDoc* document = GetCurrentDocument())
    document->UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
  return all;
}

}  // namespace vesk
